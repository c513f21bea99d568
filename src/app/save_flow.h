// The save as the user meets it: a notice before page 1 when the settings
// file cannot be saved, the question when KX73SP.DTF changed on disk since it
// was loaded, and the rescue copy that keeps the edits when the file cannot
// take them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/encoding.h"
#include "platform/fatal.h"
#include "settings/settings_file.h"
#include "settings/settings_store.h"

namespace kx73 {

// The save's screen texts, CP932.
namespace saveText {
// ファイルが他のプログラムで変更されています
inline const Text changedOnDisk{"\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x91\xbc\x82\xcc\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x82\xc5\x95\xcf\x8d\x58\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7"};
// Y: 上書き  その他のキー: 上書きしない
inline const Text overwriteQuestion{"\x59\x3a\x20\x8f\xe3\x8f\x91\x82\xab\x20\x20\x82\xbb\x82\xcc\x91\xbc\x82\xcc\x83\x4c\x81\x5b\x3a\x20\x8f\xe3\x8f\x91\x82\xab\x82\xb5\x82\xc8\x82\xa2"};
// 編集内容を保存しました: (followed by the rescue copy's path)
inline const Text rescueWritten{"\x95\xd2\x8f\x57\x93\xe0\x97\x65\x82\xf0\x95\xdb\x91\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x3a\x20"};
// 編集内容の控えも書き込めません
inline const Text rescueFailed{"\x95\xd2\x8f\x57\x93\xe0\x97\x65\x82\xcc\x8d\x54\x82\xa6\x82\xe0\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1"};
// ファイルに書き込めません。編集内容は終了時に別のファイルへ保存されます
inline const Text unsavableNotice{"\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x81\x42\x95\xd2\x8f\x57\x93\xe0\x97\x65\x82\xcd\x8f\x49\x97\xb9\x8e\x9e\x82\xc9\x95\xca\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xd6\x95\xdb\x91\xb6\x82\xb3\x82\xea\x82\xdc\x82\xb7"};
}  // namespace saveText

// Where the save of loaded settings goes and where its rescue copy may go.
struct SavePlan {
  SettingsOrigin origin;
  std::vector<std::string> rescueDirectories;
  TerminalEncoding encoding = TerminalEncoding::Utf8;  // of host names and of stderr
};

// Before page 1: when a save could not succeed, says so and waits for a key;
// the user may go on editing, and the save then writes the rescue copy.
void noticeWhenUnsavable(Console& console, const SavePlan& plan);

// At ESC: writes the edits to KX73SP.DTF. When the file is not the one that
// was loaded (changed on disk, replaced, a link planted), asks first: Y
// overwrites it; any other key leaves it as it is. Edits that do not reach
// the file go to a rescue copy, and a FatalError names it. Returns the host
// path written.
std::string saveEdits(Console& console, SettingsStore& store, const SavePlan& plan);

// The line that names the rescue copy's path (or says there is none), for
// the screen (CP932) and for stderr.
FatalError withRescueNote(FatalError error, const std::optional<std::string>& rescuePath, TerminalEncoding encoding);

}  // namespace kx73
