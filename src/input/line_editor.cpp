// The one-line field editor. The working copy is a CP932 text; the cursor
// counts whole characters in front of it, while the field's width, the
// screen column and the blanks of a redraw count bytes (one byte, one cell).
//
// A text can arrive longer than its field (from the settings file, or a
// directory that filled its field and then got its trailing backslash). It is
// never cut: the field shows its first width bytes, ending on a whole
// character; typing is refused until what it gives fits the width again; and
// the screen cursor goes no further than the cell just after the field.
#include "input/line_editor.h"

#include <algorithm>

#include "platform/keys.h"
#include "platform/text.h"

namespace kx73 {

namespace {

// "　", the full-width blank, 0x81 0x40.
const std::string_view fullWidthBlank{"\x81\x40"};

// The keys that end an edit.
bool leaves(std::string_view key) {
  return key == keys::up || key == keys::down || key == keys::enter || key == keys::pageUp || key == keys::pageDown ||
         key == keys::esc;
}

// True for a key text that may be inserted: one character at or above the
// blank, but not the full-width blank nor a double quote (the settings file
// cannot hold one in a text). A lone lead byte or DEL is refused too: either
// would break the text's characters or put a control byte into it.
bool insertable(std::string_view key) {
  if (compareText(key, " ") < 0 || key == fullWidthBlank || key == "\"") return false;
  auto first = static_cast<unsigned char>(key[0]);
  if (key.size() == 1) return !isLeadByte(first) && first != 0x7f;
  if (key.size() != 2 || !isLeadByte(first)) return false;
  // A trail byte outside 0x40..0xFC (or 0x7F) makes no character: a NUL or
  // control byte would reach the file and not load back.
  return isTrailByte(static_cast<unsigned char>(key[1]));
}

}  // namespace

LineEdit editLine(Console& console, std::string_view text, int row, int column, int width) {
  Text t = trimRight(text);
  int c = charCount(t);
  // Cells the field may cover: its width, but never past column 80.
  const int cells = std::clamp(width, 0, std::max(0, Screen::columns + 1 - column));

  // Bytes in front of the cursor; worked out again only when a key changed something.
  int offset = static_cast<int>(midChars(t, 1, c).size());
  for (;;) {
    console.placeCursor(row, column + std::min(offset, cells), true);

    KeyText key = console.waitKey();
    if (key.empty()) continue;
    if (leaves(key)) {
      console.placeCursor(std::nullopt, std::nullopt, false);
      return {std::move(t), std::move(key)};
    }

    if (key == keys::left) {
      c = std::max(0, c - 1);
    } else if (key == keys::right) {
      c = std::min(charCount(t), c + 1);
    } else if (key == keys::home) {
      c = 0;
    } else if (key == keys::end) {
      c = charCount(t);
    } else if (key == keys::del) {
      t = midChars(t, 1, c) + midChars(t, c + 2);
    } else if (key == keys::backspace) {
      if (c >= 1) {
        t = midChars(t, 1, c - 1) + midChars(t, c + 1);
        --c;
      }
    } else if (insertable(key)) {
      // A character that does not fit changes nothing, and the field on the
      // screen is already right: the rest of a long paste costs no redraw.
      if (static_cast<int>(t.size() + key.size()) > width) continue;
      t = midChars(t, 1, c) + key + midChars(t, c + 1);
      ++c;
    }

    // Redraw the whole field, exactly its cells: the text's first cells, then blanks.
    console.placeCursor(std::nullopt, std::nullopt, false);
    console.placeCursor(row, column);
    std::string_view shown = fittingPrefix(t, static_cast<std::size_t>(cells));
    console.printText(shown);
    console.printText(Text(static_cast<std::size_t>(cells) - shown.size(), ' '));
    console.placeCursor(std::nullopt, std::nullopt, true);
    offset = static_cast<int>(midChars(t, 1, c).size());
  }
}

}  // namespace kx73
