// A terminal that the renderer's bytes are replayed into, to check what a
// user would see rather than which bytes were sent. It is libvterm, a real
// terminal emulator, in one of three kinds:
//
//   Utf8Narrow  UTF-8, ambiguous-width characters (→ ○ α ─ ★) one cell wide,
//               as libvterm and tmux draw them;
//   Utf8Wide    UTF-8, every character beyond ASCII two cells wide but the
//               half-width forms, as a terminal set to "ambiguous: wide" with
//               a Japanese font draws them;
//   ShiftJis    CP932 bytes, every double-byte character two cells wide.
//
// libvterm has one width table of its own, so the two last kinds are made by
// a rule on top of it: each character that must be wide reaches libvterm as
// a stand-in code point of plane 2 (always two cells), and is read back as
// the character it stands for. CP932 characters are all in plane 0, so the
// stand-ins never meet a real character.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/screen.h"

struct VTerm;

namespace kx73::test {

enum class TerminalKind { Utf8Narrow, Utf8Wide, ShiftJis };

// For test names and failure messages.
const char* kindName(TerminalKind kind);

// What one cell of the terminal shows.
struct ShownCell {
  char32_t character = ' ';  // 0 for the second cell of a two-cell character
  int width = 1;             // 2 for the first cell of a two-cell character, 0 for its second
  int foreground = -1;       // ANSI colour number 0..7; -1 for the terminal's default
  int background = -1;
  bool reverse = false;
  bool operator==(const ShownCell&) const = default;
};

class TerminalModel {
 public:
  explicit TerminalModel(TerminalKind kind, int rows = 25, int columns = Screen::columns);
  ~TerminalModel();
  TerminalModel(const TerminalModel&) = delete;
  TerminalModel& operator=(const TerminalModel&) = delete;

  TerminalKind kind() const { return kind_; }
  // Bytes as the terminal receives them; a character may be cut between two calls.
  void feed(std::string_view bytes);

  // Rows and columns count from 1.
  ShownCell cell(int row, int column) const;
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const { return cursorVisible_; }

  // Empty when the terminal shows exactly `screen`: every cell's character,
  // colours and reverse video (a placeholder "?" in reverse for a byte that is
  // no character), a double-byte character over its two cells (in a kind that
  // may draw it one cell wide, either two cells or one and a blank), and the
  // cursor where the screen has it, or hidden. Otherwise the first
  // differences, readably.
  std::string differences(const Screen& screen) const;
  // Every row as UTF-8, for failure messages.
  std::string text(int rows) const;
  // One row as UTF-8 without its trailing blanks.
  std::string rowText(int row) const;

 private:
  friend struct ModelCallbacks;
  void send(std::string_view bytes);

  TerminalKind kind_;
  int rows_;
  int columns_;
  VTerm* vt_;
  bool cursorVisible_ = true;
  std::string pending_;  // the start of a character cut between two feeds
};

}  // namespace kx73::test
