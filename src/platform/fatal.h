// Failures of the file layer end the program with a fatal report: the
// failure's Japanese text, then "何かキーを押してください", one key, exit
// status 255, nothing saved.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/encoding.h"
#include "platform/text.h"

namespace kx73 {

class Console;

// The failure texts, CP932.
namespace fatalText {
// ファイルにもうデータがありません
inline constexpr std::string_view noMoreData{"\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xc9\x82\xe0\x82\xa4\x83\x66\x81\x5b\x83\x5e\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"};
// 添字が有効範囲にありません
inline constexpr std::string_view subscriptOutOfRange{"\x93\x59\x8e\x9a\x82\xaa\x97\x4c\x8c\xf8\x94\xcd\x88\xcd\x82\xc9\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"};
// ディスクの空き容量が不足です
inline constexpr std::string_view diskFull{"\x83\x66\x83\x42\x83\x58\x83\x4e\x82\xcc\x8b\xf3\x82\xab\x97\x65\x97\xca\x82\xaa\x95\x73\x91\xab\x82\xc5\x82\xb7"};
// ファイルを読み込めません
inline constexpr std::string_view cannotRead{"\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1"};
// ファイルに書き込めません
inline constexpr std::string_view cannotWrite{"\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1"};
// 何かキーを押してください
inline constexpr std::string_view pressAnyKey{"\x89\xbd\x82\xa9\x83\x4c\x81\x5b\x82\xf0\x89\x9f\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2"};
}  // namespace fatalText

// Thrown by the file layer; caught once, by the program's main sequence,
// which reports it.
struct FatalError {
  explicit FatalError(std::string_view message, Text note = {}, std::string noteOnStderr = {})
      : message(message), note(std::move(note)), noteOnStderr(std::move(noteOnStderr)) {}
  Text message;  // CP932
  // A line below the two (where the edits went instead): CP932 for the
  // screen, and in the terminal's encoding for stderr. Empty for none.
  Text note{};
  std::string noteOnStderr{};
};

[[noreturn]] void fail(std::string_view message);

// Shows the report on the console (when it is active) and waits for one key,
// gives the terminal back, then writes the failure and the note on stderr
// in the terminal's encoding, without the key prompt. Returns the exit
// status, 255.
int reportFatal(Console* console, const FatalError& error, TerminalEncoding encoding);

}  // namespace kx73
