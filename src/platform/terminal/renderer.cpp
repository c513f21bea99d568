// Frame rendering: each row is compared cell by cell with the last frame,
// changed cells are redrawn (a double-byte character always whole), and the
// cursor is put where the screen says. Positions and attributes the
// terminal already has are not sent again.
#include "platform/terminal/renderer.h"

#include <algorithm>
#include <array>

#include "platform/encoding.h"

namespace kx73 {

namespace {

// Palette number to the ANSI colour digit: 0 black, 1 blue, 2 green, 3 cyan,
// 4 red, 5 magenta, 6 yellow, 7 white.
constexpr std::array<char, 8> ansiDigit = {'0', '4', '2', '6', '1', '5', '3', '7'};

// The code points of a UTF-8 text; empty when it is not well formed.
std::vector<char32_t> codePoints(const std::string& s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b & 0xe0) == 0xc0 ? 2 : (b & 0xf0) == 0xe0 ? 3 : (b & 0xf8) == 0xf0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return {};
    char32_t cp = n == 1 ? b : b & (0x7f >> n);
    for (std::size_t k = 1; k < n; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xc0) != 0x80) return {};
      cp = (cp << 6) | (c & 0x3f);
    }
    out.push_back(cp);
    i += n;
  }
  return out;
}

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

const Renderer::Glyph& Renderer::glyph(const Cell& cell) {
  if (cell.kind == CellKind::DoubleFirst) {
    auto key = static_cast<std::uint16_t>(cell.lead << 8 | cell.trail);
    auto it = doubles_.find(key);
    if (it == doubles_.end()) it = doubles_.emplace(key, makeGlyph(cell)).first;
    return it->second;
  }
  auto it = singles_.find(cell.lead);
  if (it == singles_.end()) it = singles_.emplace(cell.lead, makeGlyph(cell)).first;
  return it->second;
}

Renderer::Glyph Renderer::makeGlyph(const Cell& cell) const {
  bool pair = cell.kind == CellKind::DoubleFirst;
  Glyph placeholder{pair ? "??" : "?", true, false};
  unsigned char b = cell.lead;
  if (!pair) {
    // One cell: ASCII and the half-width katakana, nothing else.
    if (b >= 0x20 && b < 0x7f) return Glyph{std::string(1, static_cast<char>(b))};
    if (b < 0xa1 || b > 0xdf) return placeholder;
    if (shiftJis_) return Glyph{std::string(1, static_cast<char>(b))};
    auto utf8 = cp932CharToUtf8(std::string(1, static_cast<char>(b)));
    if (!utf8) return placeholder;
    auto cps = codePoints(*utf8);
    if (cps.size() != 1 || cps[0] < 0xff61 || cps[0] > 0xff9f) return placeholder;
    return Glyph{*utf8};
  }
  std::string bytes{static_cast<char>(cell.lead), static_cast<char>(cell.trail)};
  auto utf8 = cp932CharToUtf8(bytes);
  if (!utf8) return placeholder;
  if (shiftJis_) return Glyph{bytes};
  auto cps = codePoints(*utf8);
  if (cps.size() != 1 || !printable(cps[0])) return placeholder;
  return Glyph{*utf8, false, !isWideCodePoint(cps[0])};
}

void Renderer::moveTo(std::string& out, int row, int column) {
  if (row == row_ && column == column_) return;
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
  row_ = row;
  column_ = column;
}

void Renderer::setAttributes(std::string& out, int colour, int background, bool reverse) {
  int attributes = colour | background << 3 | (reverse ? 64 : 0);
  if (attributes == attributes_) return;
  out += "\x1b[0;3";
  out += ansiDigit[colour & 7];
  out += ";4";
  out += ansiDigit[background & 7];
  if (reverse) out += ";7";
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
  std::array<bool, Screen::columns + 2> dirty{};
  for (int row = 1; row <= screen.rows(); ++row) {
    bool any = false;
    for (int column = 1; column <= Screen::columns; ++column) {
      dirty[column] = full || screen.cell(row, column) != last_->cell(row, column);
      any = any || dirty[column];
    }
    if (!any) continue;
    // A double-byte character is drawn whole when either half changed.
    for (int column = 1; column <= Screen::columns; ++column) {
      if (!dirty[column]) continue;
      CellKind kind = screen.cell(row, column).kind;
      if (kind == CellKind::DoubleSecond && column > 1) dirty[column - 1] = true;
      if (kind == CellKind::DoubleFirst && column < Screen::columns) dirty[column + 1] = true;
    }
    for (int column = 1; column <= Screen::columns;) {
      const Cell& cell = screen.cell(row, column);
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
      out += g.bytes;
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
