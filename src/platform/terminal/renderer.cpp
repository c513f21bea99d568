// Frame rendering: each row is compared cell by cell with the last frame,
// changed cells are redrawn (a double-byte character always whole), and the
// cursor is put where the screen says. Positions and attributes the
// terminal already has are not sent again.
#include "platform/terminal/renderer.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "platform/encoding.h"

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
  last_.reset();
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

std::string Renderer::frame(const Screen& screen) {
  std::string out;
  bool full = !last_ || last_->rows() != screen.rows();
  if (full) {
    // Cleared in the terminal's own colours; every cell of ours is then painted.
    out += "\x1b[?25l\x1b[0m\x1b[2J";
    cursorState_ = 0;
    attributes_ = -1;
    row_ = column_ = -1;
  }
  auto hideCursor = [&] {
    if (cursorState_ != 0) {
      out += "\x1b[?25l";
      cursorState_ = 0;
    }
  };
  if (full) out.reserve(fullFrameBytes);
  // dirty[c]: column c is redrawn; the ends are for a double's neighbours.
  std::array<bool, Screen::columns + 2> dirty{};
  if (full) dirty.fill(true);
  for (int row = 1; row <= screen.rows(); ++row) {
    std::span<const Cell, Screen::columns> cells = screen.rowCells(row);
    if (!full) {
      std::span<const Cell, Screen::columns> before = last_->rowCells(row);
      bool any = false;
      for (int column = 1; column <= Screen::columns; ++column) {
        dirty[column] = cells[column - 1] != before[column - 1];
        any = any || dirty[column];
      }
      if (!any) continue;
      // A double-byte character is drawn whole when either half changed.
      for (int column = 1; column <= Screen::columns; ++column) {
        if (!dirty[column]) continue;
        CellKind kind = cells[column - 1].kind;
        if (kind == CellKind::DoubleSecond && column > 1) dirty[column - 1] = true;
        if (kind == CellKind::DoubleFirst && column < Screen::columns) dirty[column + 1] = true;
      }
    }
    for (int column = 1; column <= Screen::columns;) {
      const Cell& cell = cells[column - 1];
      if (!dirty[column] || cell.kind == CellKind::DoubleSecond) {
        ++column;
        continue;
      }
      int width = cell.kind == CellKind::DoubleFirst && column < Screen::columns ? 2 : 1;
      const Glyph& g = width == 2 ? glyph(cell) : glyph(cell.kind == CellKind::DoubleFirst ? Cell{} : cell);
      hideCursor();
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
  if (screen.cursorVisible()) {
    int row = std::clamp(screen.printRow(), 1, screen.rows());
    int column = std::clamp(screen.printColumn(), 1, Screen::columns);
    if (row != row_ || column != column_) {
      moveTo(out, row, column);
    }
    if (cursorState_ != 1) {
      out += "\x1b[?25h";
      cursorState_ = 1;
    }
  } else {
    hideCursor();
  }
  last_ = screen;
  return out;
}

std::string Renderer::tooSmallNotice() {
  invalidate();
  // 端末を80桁×24行以上にしてください
  static const std::string text{
      "\x92\x5b\x96\x96\x82\xf0\x38\x30\x8c\x85\x81\x7e\x32\x34\x8d\x73\x88\xc8\x8f\xe3\x82\xc9\x82\xb5"
      "\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2"};
  return "\x1b[?25l\x1b[0m\x1b[2J\x1b[H" + (shiftJis_ ? text : cp932ToUtf8(text));
}

}  // namespace kx73
