// Frame rendering: a row whose stamp changed is compared cell by cell with
// what the terminal shows, changed cells are redrawn (a double-byte
// character always whole), and the cursor is put where the screen says.
// Positions and attributes the terminal already has are not sent again.
#include "platform/terminal/renderer.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "platform/encoding.h"
#include "platform/text.h"

namespace kx73 {

namespace {

// Palette number to the ANSI colour digit: 0 black, 1 blue, 2 green, 3 cyan,
// 4 red, 5 magenta, 6 yellow, 7 white.
constexpr std::array<char, 8> ansiDigit = {'0', '4', '2', '6', '1', '5', '3', '7'};

// A glyph that sends `bytes` (one character, at most four bytes).
Renderer::Glyph glyphOf(std::string_view bytes, bool placeholder = false, bool overBlanks = false) {
  Renderer::Glyph g;
  g.size = static_cast<std::uint8_t>(std::min(bytes.size(), g.code.size()));
  std::copy_n(bytes.begin(), g.size, g.code.begin());
  g.placeholder = placeholder;
  g.overBlanks = overBlanks;
  return g;
}

// Bytes a full frame of 80 x 25 cells fits in when most of it is text:
// reserved once, so the frame is built without growing.
constexpr std::size_t fullFrameBytes = 8192;

// Hides the cursor, resets the attributes to the terminal's own and clears it.
constexpr std::string_view clearSequence = "\x1b[?25l\x1b[0m\x1b[2J";

// A code point safe to send as a glyph: no C0 or C1 control, no DEL.
bool printable(char32_t cp) { return cp >= 0x20 && !(cp >= 0x7f && cp < 0xa0); }

}  // namespace


bool isWideCodePoint(char32_t cp) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range wide[] = {
      {0x1100, 0x115f}, {0x2e80, 0x303e}, {0x3041, 0x33ff}, {0x3400, 0x4dbf}, {0x4e00, 0x9fff},
      {0xa000, 0xa4cf}, {0xac00, 0xd7a3}, {0xf900, 0xfaff}, {0xfe30, 0xfe4f}, {0xff00, 0xff60},
      {0xffe0, 0xffe6}, {0x20000, 0x2fffd}, {0x30000, 0x3fffd},
  };
  for (const Range& r : wide) {
    if (cp >= r.first && cp <= r.last) return true;
  }
  return false;
}

Renderer::Renderer(bool shiftJis) : shiftJis_(shiftJis) {}

void Renderer::invalidate() {
  known_ = false;
  row_ = column_ = -1;
  attributes_ = -1;
  cursorState_ = -1;
}

// Only characters are sent: ASCII, the half-width katakana (one cell each)
// and the double-byte characters; anything else is a placeholder.
Renderer::Glyph Renderer::makeGlyph(const Cell& cell) const {
  bool pair = cell.kind == CellKind::DoubleFirst;
  const char bytes[] = {static_cast<char>(cell.lead), static_cast<char>(cell.trail)};
  std::string_view character(bytes, pair ? 2 : 1);
  char32_t cp = cp932CodePoint(character);
  if (cp == 0) return glyphOf(pair ? "??" : "?", true);
  if (shiftJis_) return glyphOf(character);
  if (!printable(cp)) return glyphOf("??", true);  // only a pair maps to a control
  std::string utf8;
  appendUtf8(utf8, cp);
  return glyphOf(utf8, false, pair && !isWideCodePoint(cp));
}

void Renderer::writeMove(std::string& out, int row, int column) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
  row_ = row;
  column_ = column;
}

void Renderer::writeAttributes(std::string& out, int attributes) {
  out += "\x1b[0;3";
  out += ansiDigit[attributes & 7];
  out += ";4";
  out += ansiDigit[attributes >> 3 & 7];
  if (attributes & 64) out += ";7";
  out += 'm';
  attributes_ = attributes;
}

void Renderer::clearTerminal(std::string& out) {
  out += clearSequence;
  cursorState_ = 0;
  attributes_ = -1;
  row_ = column_ = -1;
}

std::string Renderer::frame(const Screen& screen) {
  std::string out;
  const int rows = screen.rows();
  const bool full = !known_ || last_.rows() != rows;
  const bool self = &screen == &last_;  // a repaint of the screen held
  ColumnMarks marks{};
  if (full) {
    // Every cell of ours is then painted.
    clearTerminal(out);
    out.reserve(fullFrameBytes);
    if (last_.rows() != rows) last_.setRows(rows);
    marks.fill(true);
  }
  for (int row = 1; row <= rows; ++row) {
    if (!full && screen.rowStamp(row) == last_.rowStamp(row)) continue;
    std::span<const Cell, Screen::columns> cells = screen.rowCells(row);
    if (full || markChanged(cells, last_.rowCells(row), marks)) writeCells(out, row, cells, marks);
    if (!self) last_.copyRow(screen, row);
  }
  takeCursor(screen);
  placeCursor(out, screen);
  known_ = true;
  return out;
}

void Renderer::hold(const Screen& screen) {
  if (&screen != &last_) {
    if (last_.rows() != screen.rows()) {
      last_ = screen;
    } else {
      for (int row = 1; row <= screen.rows(); ++row)
        if (screen.rowStamp(row) != last_.rowStamp(row)) last_.copyRow(screen, row);
      takeCursor(screen);
    }
  }
  held_ = true;
  invalidate();
}

// The cursor goes with the copy, so that a repaint puts it back.
void Renderer::takeCursor(const Screen& screen) {
  held_ = true;
  if (&screen == &last_) return;
  last_.placeCursor(screen.printRow(), screen.printColumn(), screen.cursorVisible());
}

// marks[c]: column c differs from what the terminal shows, or is the other
// half of a double-byte character that does. False when nothing differs.
bool Renderer::markChanged(std::span<const Cell, Screen::columns> cells, std::span<const Cell, Screen::columns> shown,
                           ColumnMarks& marks) {
  bool any = false;
  for (int column = 1; column <= Screen::columns; ++column) {
    marks[column] = cells[column - 1] != shown[column - 1];
    any = any || marks[column];
  }
  if (!any) return false;
  // A double-byte character is drawn whole when either half changed.
  for (int column = 1; column <= Screen::columns; ++column) {
    if (!marks[column]) continue;
    CellKind kind = cells[column - 1].kind;
    if (kind == CellKind::DoubleSecond && column > 1) marks[column - 1] = true;
    if (kind == CellKind::DoubleFirst && column < Screen::columns) marks[column + 1] = true;
  }
  return true;
}

void Renderer::writeCells(std::string& out, int row, std::span<const Cell, Screen::columns> cells,
                          const ColumnMarks& marks) {
  for (int column = 1; column <= Screen::columns;) {
    const Cell& cell = cells[column - 1];
    if (!marks[column] || cell.kind == CellKind::DoubleSecond) {
      ++column;
      continue;
    }
    // A double-byte character cut by column 80 shows as a blank.
    int width = cell.kind == CellKind::DoubleFirst && column < Screen::columns ? 2 : 1;
    const Glyph& g = width == 2 ? glyph(cell) : glyph(cell.kind == CellKind::DoubleFirst ? Cell{} : cell);
    hideCursor(out);
    moveTo(out, row, column);
    setAttributes(out, cell.colour, cell.background, g.placeholder);
    if (g.overBlanks) {
      out += "  ";
      column_ = -1;
      moveTo(out, row, column);
    }
    if (g.size == 1) {
      out += g.code[0];
    } else {
      out += g.bytes();
    }
    // After the last column, or after a glyph of unsure width, the
    // terminal's cursor is not known.
    column_ = g.overBlanks || column + width > Screen::columns ? -1 : column + width;
    column += width;
  }
}

void Renderer::placeCursor(std::string& out, const Screen& screen) {
  if (!screen.cursorVisible()) {
    hideCursor(out);
    return;
  }
  moveTo(out, std::clamp(screen.printRow(), 1, screen.rows()), std::clamp(screen.printColumn(), 1, Screen::columns));
  if (cursorState_ != 1) {
    out += "\x1b[?25h";
    cursorState_ = 1;
  }
}

namespace {

// Lines of at most `width` cells (a double-byte character two); a number is
// kept on one line when it fits on one; a character wider than the line
// still gets a line of its own.
std::vector<std::string> wrapToCells(std::string_view text, int width) {
  std::vector<std::string> lines(1);
  int used = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // The next piece that stays whole: a double-byte character, or a run of digits.
    std::size_t end = i + 1;
    if (isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
      end = i + 2;
    } else {
      auto digit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
      if (digit(i)) {
        while (digit(end)) ++end;
      }
    }
    int cells = static_cast<int>(end - i);
    if (used + cells > width && used > 0) {
      lines.emplace_back();
      used = 0;
    }
    if (cells > width && end - i > 1 && !isLeadByte(static_cast<unsigned char>(text[i]))) end = i + 1;  // a long number
    lines.back().append(text.substr(i, end - i));
    used += static_cast<int>(end - i);
    i = end;
  }
  return lines;
}

// The notice's lines, CP932, for a terminal of `columns` x `rows`: the long
// form, wrapped to the width, when it fits, else the short one (five lines
// of at most ten cells: a 10 x 5 window shows it whole).
std::vector<std::string> noticeLines(int columns, int rows) {
  const std::string size = std::to_string(columns);
  const std::string height = std::to_string(rows);
  // 端末を80桁×24行以上にしてください / 現在はC桁×R行です / Ctrl-Cで保存せずに終了します
  const std::string longForm[] = {
      "\x92\x5b\x96\x96\x82\xf0\x38\x30\x8c\x85\x81\x7e\x32\x34\x8d\x73\x88\xc8\x8f\xe3\x82\xc9\x82\xb5\x82\xc4\x82\xad"
      "\x82\xbe\x82\xb3\x82\xa2",
      "\x8c\xbb\x8d\xdd\x82\xcd" + size + "\x8c\x85\x81\x7e" + height + "\x8d\x73\x82\xc5\x82\xb7",
      "\x43\x74\x72\x6c\x2d\x43\x82\xc5\x95\xdb\x91\xb6\x82\xb9\x82\xb8\x82\xc9\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7",
  };
  // 80×24以上 / 現在C×R / Ctrl-Cで / 保存せずに / 終了
  const std::string shortForm[] = {
      "\x38\x30\x81\x7e\x32\x34\x88\xc8\x8f\xe3",
      "\x8c\xbb\x8d\xdd" + size + "\x81\x7e" + height,
      "\x43\x74\x72\x6c\x2d\x43\x82\xc5",
      "\x95\xdb\x91\xb6\x82\xb9\x82\xb8\x82\xc9",
      "\x8f\x49\x97\xb9",
  };
  auto wrapped = [&](std::span<const std::string> texts) {
    std::vector<std::string> lines;
    for (const std::string& text : texts) {
      for (const std::string& line : wrapToCells(text, columns)) lines.push_back(line);
    }
    return lines;
  };
  std::vector<std::string> lines = wrapped(longForm);
  if (static_cast<int>(lines.size()) > rows) lines = wrapped(shortForm);
  return lines;
}

}  // namespace

std::string Renderer::tooSmallNotice(int columns, int rows) {
  invalidate();
  std::string out(clearSequence);
  int row = 1;
  for (const std::string& line : noticeLines(columns, rows)) {
    if (row > rows) break;
    out += "\x1b[" + std::to_string(row++) + ";1H";
    out += shiftJis_ ? line : cp932ToUtf8(line);
  }
  return out;
}

}  // namespace kx73
