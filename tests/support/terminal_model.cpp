// The terminal model: libvterm behind a small front that gives it the
// widths of the wide kinds, and a check of what it shows against a Screen.
#include "support/terminal_model.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "platform/encoding.h"
#include "platform/text.h"

namespace kx73::test {

namespace {

// Plane 2 is drawn two cells wide by every terminal, libvterm included.
constexpr char32_t standInBase = 0x20000;

// Palette number to the ANSI colour number a terminal shows it with.
constexpr std::array<int, 8> ansiColour = {0, 4, 2, 6, 1, 5, 3, 7};

// The half-width forms stay one cell in every kind.
bool halfWidthForm(char32_t cp) { return (cp >= 0xff61 && cp <= 0xffdc) || (cp >= 0xffe8 && cp <= 0xffee); }

// Moves a character into plane 2 so that libvterm gives it two cells; cell() moves it back. U+2192
// becomes U+22192. ASCII and the half-width forms stay as they are, and so does everything from
// U+FFFE up, since the highest one moved, U+FFFD, already gives U+2FFFD.
char32_t standInFor(char32_t cp) {
  if (cp < 0x80 || halfWidthForm(cp) || cp >= 0xfffe) return cp;
  return standInBase + cp;
}

// False for the control characters, DEL, the range 0x80 to 0x9f, and the 0 that stands for bytes
// that are no character.
bool printable(char32_t cp) { return cp >= 0x20 && !(cp >= 0x7f && cp < 0xa0); }

// What a cell of the screen must show.
struct Expected {
  char32_t character;
  // True when the cell must show a "?" in reverse video in place of its character.
  bool placeholder;
};

Expected expectedOf(const Cell& cell) {
  if (cell.kind == CellKind::DoubleSecond) return {' ', false};
  const char bytes[] = {static_cast<char>(cell.lead), static_cast<char>(cell.trail)};
  // The trail byte counts only for a first half; for other cells the view ends after one byte.
  char32_t cp = cp932CodePoint(std::string_view(bytes, cell.kind == CellKind::DoubleFirst ? 2 : 1));
  if (!printable(cp)) return {'?', true};
  return {cp, false};
}

std::string describe(const ShownCell& c) {
  std::string out = "'";
  // cell() uses 0 for the second cell of a wide character, so there is nothing to encode.
  if (c.character == 0) {
    out += "(second half)";
  } else {
    appendUtf8(out, c.character);
  }
  out += "' width " + std::to_string(c.width) + " colours " + std::to_string(c.foreground) + "/" +
         std::to_string(c.background) + (c.reverse ? " reverse" : "");
  return out;
}

}  // namespace

// Called by libvterm from within vterm_input_write and the reset. `user` is the model passed when
// the callbacks were set, and this is how the model learns whether the cursor is shown.
struct ModelCallbacks {
  static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<TerminalModel*>(user)->cursorVisible_ = value->boolean;
    return 1;
  }
};

const char* kindName(TerminalKind kind) {
  switch (kind) {
    case TerminalKind::Utf8Narrow: return "Utf8Narrow";
    case TerminalKind::Utf8Wide: return "Utf8Wide";
    case TerminalKind::ShiftJis: return "ShiftJis";
  }
  return "?";
}

TerminalModel::TerminalModel(TerminalKind kind, int rows, int columns)
    : kind_(kind), rows_(rows), columns_(columns), vt_(vterm_new(rows, columns)) {
  if (vt_ == nullptr) throw std::runtime_error("vterm_new failed");
  vterm_set_utf8(vt_, 1);
  VTermScreen* screen = vterm_obtain_screen(vt_);
  // libvterm keeps the pointer and does not copy the table, so it must outlive every model, hence
  // static. The callbacks left null are not called.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = &ModelCallbacks::setTermProp;
    return c;
  }();
  // Must come before the reset, so that the cursor state the reset reports already reaches the
  // model.
  vterm_screen_set_callbacks(screen, &callbacks, this);
  vterm_screen_reset(screen, 1);
}

TerminalModel::~TerminalModel() { vterm_free(vt_); }

void TerminalModel::send(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

void TerminalModel::feed(std::string_view bytes) {
  std::string input = pending_ + std::string(bytes);
  pending_.clear();
  if (kind_ == TerminalKind::Utf8Narrow) {
    // libvterm's own widths and UTF-8 decoder; but it takes a character cut
    // after its second byte for a malformed one, so a cut character waits
    // for the rest here, as it would in a terminal's input buffer.
    std::size_t start = input.size();
    // A cut character lacks at least one of its four possible bytes, so three bytes back are
    // enough. For input ending in E2 86, the step back over 86 finds E2, which needs 3 bytes but
    // has 2, so both wait.
    for (std::size_t back = 1; back <= 3 && back <= input.size(); ++back) {
      auto b = static_cast<unsigned char>(input[input.size() - back]);
      if ((b & 0xc0) == 0x80) continue;
      std::size_t length = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
      if (length > back) start = input.size() - back;
      break;
    }
    pending_ = input.substr(start);
    send(std::string_view(input).substr(0, start));
    return;
  }
  std::string out;
  std::size_t i = 0;
  while (i < input.size()) {
    auto b = static_cast<unsigned char>(input[i]);
    if (b < 0x80) {
      out += input[i++];
      continue;
    }
    if (kind_ == TerminalKind::ShiftJis) {
      std::size_t length = isLeadByte(b) ? 2 : 1;
      // A lead byte without its trail byte stays for the next call.
      if (i + length > input.size()) break;
      char32_t cp = cp932CodePoint(std::string_view(input).substr(i, length));
      // Code point 0 means that the bytes are no character; the replacement mark goes in without
      // being moved to plane 2.
      appendUtf8(out, cp == 0 ? U'\uFFFD' : standInFor(cp));
      i += length;
      continue;
    }
    // UTF-8: whole sequences are widened, anything malformed goes to libvterm as it is.
    std::size_t length = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
    if (i + length > input.size()) break;
    // Keeps the payload bits of the first byte: for length 3 the mask is 0x0f, so E2 86 92 gives
    // 0x2, 0x86 and then 0x2192. A length of 1 here is a stray continuation byte, which is passed
    // on unchanged.
    char32_t cp = length == 1 ? 0 : b & (0xff >> (length + 1));
    bool wellFormed = length > 1;
    for (std::size_t k = 1; k < length; ++k) {
      auto c = static_cast<unsigned char>(input[i + k]);
      wellFormed = wellFormed && (c & 0xc0) == 0x80;
      cp = cp << 6 | (c & 0x3f);
    }
    if (wellFormed) {
      appendUtf8(out, standInFor(cp));
    } else {
      out.append(input, i, length);
    }
    i += length;
  }
  // Holds what a break above left unread, and is empty when the loop ran to the end.
  pending_ = input.substr(i);
  send(out);
}

// What the terminal shows at a place counted from 1, while libvterm counts from 0.
ShownCell TerminalModel::cell(int row, int column) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(vterm_obtain_screen(vt_), VTermPos{row - 1, column - 1}, &c);
  ShownCell shown;
  // libvterm marks the second cell of a wide character with all bits set. The colours are taken
  // from the cell to its left, then character and width are set to 0 to tell the half apart from a
  // blank.
  if (c.chars[0] == static_cast<std::uint32_t>(-1) && column > 1) {
    // The second cell of a two-cell character keeps no colours of its own.
    shown = cell(row, column - 1);
    shown.character = 0;
    shown.width = 0;
    return shown;
  } else {
    // libvterm gives 0 for a cell that was never written. It must read as a blank, since 0 here
    // means a second half.
    shown.character = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
    if (kind_ != TerminalKind::Utf8Narrow && shown.character >= standInBase && shown.character < standInBase + 0x10000)
      shown.character -= standInBase;
    shown.width = c.width;
  }
  auto colour = [](const VTermColor& col, bool isDefault) {
    // -1 is a default colour and -2 one that is not from the palette. Neither is in ansiColour, so
    // differences() reports a cell drawn without its colour being set.
    if (isDefault) return -1;
    return VTERM_COLOR_IS_INDEXED(&col) ? static_cast<int>(col.indexed.idx) : -2;
  };
  shown.foreground = colour(c.fg, VTERM_COLOR_IS_DEFAULT_FG(&c.fg));
  shown.background = colour(c.bg, VTERM_COLOR_IS_DEFAULT_BG(&c.bg));
  shown.reverse = c.attrs.reverse;
  return shown;
}

int TerminalModel::cursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int TerminalModel::cursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

// Compares the terminal with the Screen cell by cell, then the cursor. An empty result means that
// they agree; otherwise up to 8 mismatches are spelled out and the rest only counted.
std::string TerminalModel::differences(const Screen& screen) const {
  std::string out;
  int found = 0;
  auto report = [&](int row, int column, const std::string& what) {
    if (++found <= 8) out += "row " + std::to_string(row) + " column " + std::to_string(column) + ": " + what + "\n";
  };
  auto expectCell = [&](int row, int column, const ShownCell& want) {
    ShownCell got = cell(row, column);
    if (got != want) report(row, column, "wants " + describe(want) + ", shows " + describe(got));
  };
  // Rows that only one of the two has are not compared.
  for (int row = 1; row <= std::min(screen.rows(), rows_); ++row) {
    for (int column = 1; column <= Screen::columns; ++column) {
      const Cell& c = screen.cell(row, column);
      ShownCell want;
      want.foreground = ansiColour[c.colour & 7];
      want.background = ansiColour[c.background & 7];
      // A first half in the last column has no room for its partner, so it is no pair and a blank
      // is wanted.
      bool pair = c.kind == CellKind::DoubleFirst && column < Screen::columns;
      // A second half whose first half is gone must show as a blank as well.
      bool orphanHalf = c.kind == CellKind::DoubleSecond &&
                        (column == 1 || screen.cell(row, column - 1).kind != CellKind::DoubleFirst);
      if (c.kind == CellKind::DoubleSecond && !orphanHalf) continue;  // checked with its first half
      Expected e = (c.kind == CellKind::DoubleFirst && !pair) || orphanHalf ? Expected{' ', false} : expectedOf(c);
      want.character = e.character;
      want.reverse = e.placeholder;
      if (!pair) {
        expectCell(row, column, want);
        continue;
      }
      if (e.placeholder) {  // "??", one per cell
        expectCell(row, column, want);
        expectCell(row, column + 1, want);
        // Steps over the second half, which has just been checked.
        ++column;
        continue;
      }
      ShownCell got = cell(row, column);
      // The width the terminal reports decides what is wanted. Only Utf8Narrow may draw a pair in
      // one cell; in the other kinds a width of 1 goes to the branch below and is reported.
      if (got.width == 1 && kind_ == TerminalKind::Utf8Narrow) {
        // Drawn one cell wide: the second cell must be a blank of the same colours.
        expectCell(row, column, want);
        ShownCell blank = want;
        blank.character = ' ';
        expectCell(row, column + 1, blank);
      } else {
        want.width = 2;
        expectCell(row, column, want);
        ShownCell second = want;
        second.character = 0;
        second.width = 0;
        expectCell(row, column + 1, second);
      }
      ++column;
    }
  }
  if (screen.cursorVisible()) {
    // The print position can stand outside the screen, for instance past the last column, where a
    // terminal's cursor cannot be; it is compared at the nearest cell.
    int row = std::clamp(screen.printRow(), 1, screen.rows());
    int column = std::clamp(screen.printColumn(), 1, Screen::columns);
    if (!cursorVisible_ || cursorRow() != row || cursorColumn() != column)
      report(row, column,
             "wants the cursor shown here, it is " + std::string(cursorVisible_ ? "shown" : "hidden") + " at " +
                 std::to_string(cursorRow()) + ";" + std::to_string(cursorColumn()));
  } else if (cursorVisible_) {
    report(cursorRow(), cursorColumn(), "wants the cursor hidden, it is shown here");
  }
  // With 11 mismatches, 8 are listed and this line says "... 3 more".
  if (found > 8) out += "... " + std::to_string(found - 8) + " more\n";
  return out;
}

std::string TerminalModel::text(int rows) const {
  std::string out;
  for (int row = 1; row <= std::min(rows, rows_); ++row) out += rowText(row) + "\n";
  return out;
}

std::string TerminalModel::rowText(int row) const {
  std::string out;
  for (int column = 1; column <= columns_; ++column) {
    ShownCell c = cell(row, column);
    // Second halves are skipped, so a wide character appears once.
    if (c.character != 0) appendUtf8(out, printable(c.character) ? c.character : U'\uFFFD');
  }
  // In a row of blanks nothing is found, and npos + 1 wraps to 0, which gives an empty text.
  return out.substr(0, out.find_last_not_of(' ') + 1);
}

}  // namespace kx73::test
