// Frame rendering: a row whose stamp changed is compared cell by cell with
// what the terminal shows, changed cells are redrawn (a double-byte
// character always whole), and the cursor is put where the screen says.
// Positions and attributes the terminal already has are not sent again.
#include "platform/terminal/renderer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/cp932_table.h"
#include "platform/encoding.h"
#include "platform/text.h"

namespace kx73 {

namespace {

// Palette number to the ANSI colour digit: 0 black, 1 blue, 2 green, 3 cyan,
// 4 red, 5 magenta, 6 yellow, 7 white.
constexpr std::array<char, 8> ansiDigit = {'0', '4', '2', '6', '1', '5', '3', '7'};

// Hides the cursor, resets the attributes to the terminal's own and clears it.
constexpr std::string_view clearSequence = "\x1b[?25l\x1b[0m\x1b[2J";

// The most one cell can take: a placement, the attributes from unknown
// ones, two blanks and the placement back, a glyph. A frame is at most the
// clear, every cell of the largest screen, and the cursor shown at its place.
constexpr std::size_t cellBytes = sizeof "\x1b[25;80H" - 1 + sizeof "\x1b[0;37;40;7m" - 1 + 2 + sizeof "\x1b[80G" - 1 + 4;
constexpr std::size_t largestFrame =
    clearSequence.size() + 25 * Screen::columns * cellBytes + sizeof "\x1b[?25l\x1b[25;80H\x1b[?25h";

// Writes 1..999 in decimal.
char* putNumber(char* out, int n) {
  if (n >= 100) *out++ = static_cast<char>('0' + n / 100);
  if (n >= 10) *out++ = static_cast<char>('0' + n / 10 % 10);
  *out++ = static_cast<char>('0' + n % 10);
  return out;
}

// All of a cell but its byte (trail byte, colours, kind) as one number, so
// that the cells of an ASCII run are told apart from others at one compare.
static_assert(sizeof(Cell) == 5 && offsetof(Cell, lead) == 0, "a cell is its byte and four more");
inline std::uint32_t besidesByte(const Cell& cell) {
  std::uint32_t rest;
  std::memcpy(&rest, reinterpret_cast<const unsigned char*>(&cell) + 1, sizeof rest);
  return rest;
}
// A cell's colour and background as one number.
inline std::uint16_t coloursOf(const Cell& cell) {
  static_assert(offsetof(Cell, background) == offsetof(Cell, colour) + 1, "the colours are side by side");
  std::uint16_t colours;
  std::memcpy(&colours, &cell.colour, sizeof colours);
  return colours;
}

// True for the code points every terminal draws two cells wide (East Asian
// Wide and Fullwidth).
constexpr bool wideCodePoint(char32_t cp) {
  struct Range {
    char32_t first, last;
  };
  constexpr Range wide[] = {
      {0x4e00, 0x9fff}, {0x3041, 0x33ff}, {0xff00, 0xff60}, {0x2e80, 0x303e}, {0x1100, 0x115f},
      {0x3400, 0x4dbf}, {0xa000, 0xa4cf}, {0xac00, 0xd7a3}, {0xf900, 0xfaff}, {0xfe30, 0xfe4f},
      {0xffe0, 0xffe6}, {0x20000, 0x2fffd}, {0x30000, 0x3fffd},
  };
  for (const Range& r : wide) {
    if (cp >= r.first && cp <= r.last) return true;
  }
  return false;
}

// A glyph: what to send for one character, UTF-8 or CP932 (every CP932
// character lies within U+FFFF, so three bytes at most), and how it is
// drawn. Four bytes in all, so that it is copied in one move.
struct Glyph {
  std::array<char, 3> code{};
  std::uint8_t form = 0;  // the bytes in code, and the flags below
};
static_assert(sizeof(Glyph) == 4, "a glyph is copied as four bytes");
constexpr std::uint8_t glyphSize = 3;
constexpr std::uint8_t placeholder = 4;  // not a character: "?" per cell, in reverse video
constexpr std::uint8_t mayBeNarrow = 8;  // a double-byte character a terminal may draw one cell wide

constexpr Glyph glyphOf(std::initializer_list<char> code, std::uint8_t flags = 0) {
  Glyph g;
  std::uint8_t n = 0;
  for (char c : code) g.code[n++] = c;
  g.form = static_cast<std::uint8_t>(n | flags);
  return g;
}

constexpr Glyph noCharacter = glyphOf({'?', '?'}, placeholder);

// The UTF-8 form of a code point of the BMP.
constexpr Glyph utf8Glyph(char32_t cp, std::uint8_t flags = 0) {
  if (cp < 0x80) return glyphOf({static_cast<char>(cp)}, flags);
  if (cp < 0x800) return glyphOf({static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))}, flags);
  return glyphOf({static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
                  static_cast<char>(0x80 | (cp & 0x3F))},
                 flags);
}

// The glyph of every single byte: ASCII and the half-width katakana, one
// cell each, as themselves (a Shift-JIS terminal) or in UTF-8; anything
// else (controls, DEL, 0x80, 0xA0, a lone lead byte, 0xFD..0xFF) a
// placeholder.
constexpr std::array<Glyph, 256> singleGlyphs(bool shiftJis) {
  std::array<Glyph, 256> glyphs{};
  for (unsigned b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    if (b >= 0x20 && b <= 0x7E) {
      glyphs[b] = glyphOf({byte});
    } else if (b >= 0xA1 && b <= 0xDF) {
      glyphs[b] = shiftJis ? glyphOf({byte}) : utf8Glyph(0xFF61 + (b - 0xA1));
    } else {
      glyphs[b] = glyphOf({'?'}, placeholder);
    }
  }
  return glyphs;
}
constexpr std::array<Glyph, 256> utf8Singles = singleGlyphs(false);
constexpr std::array<Glyph, 256> shiftJisSingles = singleGlyphs(true);

// The UTF-8 glyph of every lead byte and any byte after it, made from the
// character set's table at compile time: one look-up per double-byte
// character a frame writes. A pair that is no character shows as "??":
// every trail byte outside 0x40..0xFC, and the last row, which all bytes
// that are no lead byte look up.
constexpr int pairRows = cp932::kLeadBytes + 1;
using PairGlyphs = std::array<std::array<Glyph, 256>, pairRows>;
constexpr PairGlyphs pairGlyphs() {
  PairGlyphs glyphs{};
  for (auto& row : glyphs) row.fill(noCharacter);
  for (int row = 0; row < cp932::kLeadBytes; ++row) {
    for (int column = 0; column < cp932::kTrailBytes; ++column) {
      const char32_t cp = cp932::kDoubleByte[row][column];
      // The character set has none: a control would reach the terminal as it is.
      if (cp != 0 && cp < 0xA0) throw "a double-byte character that is a control";
      if (cp != 0) glyphs[row][0x40 + column] = utf8Glyph(cp, wideCodePoint(cp) ? 0 : mayBeNarrow);
    }
  }
  return glyphs;
}
constexpr PairGlyphs utf8Pairs = pairGlyphs();

// The row of each lead byte: 0x81..0x9F and 0xE0..0xFC in order, any other
// byte the row of no characters.
constexpr std::array<std::uint8_t, 256> leadRows = [] {
  std::array<std::uint8_t, 256> rows{};
  for (unsigned b = 0; b < 256; ++b) {
    rows[b] = b >= 0x81 && b <= 0x9F ? static_cast<std::uint8_t>(b - 0x81)
              : b >= 0xE0 && b <= 0xFC ? static_cast<std::uint8_t>(b - 0xE0 + 31)
                                        : std::uint8_t{cp932::kLeadBytes};
  }
  return rows;
}();

inline const Glyph& pairGlyph(unsigned char lead, unsigned char trail) { return utf8Pairs[leadRows[lead]][trail]; }

}  // namespace


bool isWideCodePoint(char32_t cp) { return wideCodePoint(cp); }

Renderer::Renderer(bool shiftJis) : shiftJis_(shiftJis) {}

void Renderer::invalidate() {
  known_ = false;
  terminal_ = TerminalState{};
}

void Renderer::setTerminalSize(int columns, int rows) {
  terminalColumns_ = columns;
  terminalRows_ = rows;
}

// The shortest placement that is sure to land: from where the cursor is
// known to be, left or right (CUB, CUF) or the column alone (CHA), after
// up or down (CUU, CUD) when the row differs; else the row and the column
// (CUP, the column left out when it is 1). Only sequences: no control
// byte (BS, CR, LF) that output processing or a data check could mistake.
char* Renderer::writeMove(char* out, int fromRow, int fromColumn, int row, int column) {
  auto absolute = [&] {
    *out++ = '\x1b';
    *out++ = '[';
    out = putNumber(out, row);
    if (column > 1) {
      *out++ = ';';
      out = putNumber(out, column);
    }
    *out++ = 'H';
    return out;
  };
  if (fromRow < 1) return absolute();  // from anywhere: a full frame's every row
  auto digits = [](int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; };
  // ESC [ n final, n left out when it is 1 (the default).
  auto relative = [&](int n, char final) {
    *out++ = '\x1b';
    *out++ = '[';
    if (n != 1) out = putNumber(out, n);
    *out++ = final;
  };
  auto relativeBytes = [&](int n) { return 3 + (n != 1 ? digits(n) : 0); };
  const int columns = column > fromColumn ? column - fromColumn : fromColumn - column;
  const bool byColumns = fromColumn > 0 && relativeBytes(columns) < 3 + digits(column);
  const int across = column == fromColumn ? 0 : byColumns ? relativeBytes(columns) : 3 + digits(column);
  const int rows = row > fromRow ? row - fromRow : fromRow - row;
  const int vertical = row == fromRow ? 0 : relativeBytes(rows);
  if (vertical + across > 3 + digits(row) + (column > 1 ? 1 + digits(column) : 0)) return absolute();
  if (row != fromRow) relative(rows, row > fromRow ? 'B' : 'A');
  if (column != fromColumn && byColumns) {
    relative(columns, column > fromColumn ? 'C' : 'D');
  } else if (column != fromColumn) {
    *out++ = '\x1b';
    *out++ = '[';
    out = putNumber(out, column);
    *out++ = 'G';
  }
  return out;
}

// Most changes are of the colour alone, on the black the editor paints:
// those are ready-made.
constexpr std::array<std::array<char, 5>, 8> colourOnly = [] {
  std::array<std::array<char, 5>, 8> sequences{};
  for (std::size_t c = 0; c < 8; ++c) sequences[c] = {'\x1b', '[', '3', ansiDigit[c], 'm'};
  return sequences;
}();

// Only what changed: once the terminal's attributes are known, a colour, a
// background or reverse video alone; from unknown ones, a reset first.
char* Renderer::writeAttributes(char* out, int from, int attributes) {
  const int colour = attributes & 7;
  const int background = attributes >> 3 & 7;
  const bool reverse = attributes & 64;
  *out++ = '\x1b';
  *out++ = '[';
  if (from < 0) {
    const char all[] = {'0', ';', '3', ansiDigit[colour], ';', '4', ansiDigit[background], ';', '7'};
    std::memcpy(out, all, sizeof all);
    out += reverse ? sizeof all : sizeof all - 2;
  } else {
    const int changed = from ^ attributes;
    char* const first = out;
    if (changed & 7) {
      *out++ = '3';
      *out++ = ansiDigit[colour];
    }
    if (changed & 7 << 3) {
      if (out != first) *out++ = ';';
      *out++ = '4';
      *out++ = ansiDigit[background];
    }
    if (changed & 64) {
      if (out != first) *out++ = ';';
      if (!reverse) *out++ = '2';
      *out++ = '7';
    }
  }
  *out++ = 'm';
  return out;
}

inline char* Renderer::setAttributes(char* out, TerminalState& t, int attributes) {
  if (attributes == t.attributes) return out;
  if (t.attributes >= 0 && ((t.attributes ^ attributes) & ~7) == 0) {
    std::memcpy(out, colourOnly[static_cast<std::size_t>(attributes & 7)].data(), 5);
    out += 5;
  } else {
    out = writeAttributes(out, t.attributes, attributes);
  }
  t.attributes = attributes;
  return out;
}

char* Renderer::clearTerminal(char* out) {
  out = put(out, clearSequence);
  terminal_ = TerminalState{};
  terminal_.cursor = 0;
  return out;
}

std::string Renderer::frame(const Screen& screen) {
  std::string out;
  appendFrame(out, screen);
  return out;
}

void Renderer::appendFrame(std::string& bytes, const Screen& screen) {
  const int rows = screen.rows();
  const bool full = !known_ || last_.rows() != rows;
  const bool self = &screen == &last_;  // a repaint of the screen held
  if (!buffer_) buffer_.reset(new char[largestFrame]);
  char* const start = buffer_.get();
  char* out = start;
  if (full) {
    // Every cell of ours is then painted: a clear is needed only for the
    // cells beyond them.
    const bool covered = terminalColumns_ == Screen::columns && terminalRows_ == rows;
    if (covered) {
      invalidate();
    } else {
      out = clearTerminal(out);
    }
    const ColumnMarks unread{};
    for (int row = 1; row <= rows; ++row) out = writeCells<true>(out, row, screen.rowCells(row), unread);
    // Every row is the screen's now: taken whole, cursor and all.
    if (!self) last_.copyFrom(screen);
  } else {
    out = writeChangedRows(out, screen);
  }
  takeCursor(screen);
  out = placeCursor(out, screen);
  known_ = true;
  bytes.append(start, static_cast<std::size_t>(out - start));
}

// The rows that changed, in an order that saves attribute changes: after
// each row, the first row left whose first changed cell has the attributes
// the terminal is in now, else the first of those whose attributes fewest
// rows left share. (A page-1 Down changes the old marker's row and the
// help line in one colour and the new marker's row in another between
// them: the new marker goes first, and the terminal is left in the help
// line's colour, which the next value drawn has too.)
char* Renderer::writeChangedRows(char* out, const Screen& screen) {
  struct Changed {
    int row;
    int attributes;  // of the first changed cell
    ColumnMarks marks;
  };
  std::array<Changed, 25> changed;
  int count = 0;
  for (int row = 1; row <= screen.rows() && count < static_cast<int>(changed.size()); ++row) {
    if (screen.rowStamp(row) == last_.rowStamp(row)) continue;
    std::span<const Cell, Screen::columns> cells = screen.rowCells(row);
    Changed& c = changed[static_cast<std::size_t>(count)];
    if (markChanged(cells, last_.rowCells(row), c.marks)) {
      int first = 1;
      while (!c.marks[first] || cells[first - 1].kind == CellKind::DoubleSecond) ++first;
      c.row = row;
      c.attributes = cells[first - 1].colour | cells[first - 1].background << 3;
      ++count;
    }
    last_.copyRow(screen, row);
  }
  // How many rows left start in the same attributes as row k.
  auto alike = [&](int k, int left) {
    int n = 0;
    for (int j = 0; j < left; ++j)
      n += changed[static_cast<std::size_t>(j)].attributes == changed[static_cast<std::size_t>(k)].attributes;
    return n;
  };
  for (int left = count; left > 0; --left) {
    int next = -1;
    for (int k = 0; k < left && next < 0; ++k)
      if (changed[static_cast<std::size_t>(k)].attributes == terminal_.attributes) next = k;
    // None in the terminal's attributes: the rarest first, so that the
    // frame ends in the attributes most of its rows have, which the next
    // change most likely has too.
    if (next < 0) {
      next = 0;
      for (int k = 1; k < left; ++k)
        if (alike(k, left) < alike(next, left)) next = k;
    }
    const Changed& c = changed[static_cast<std::size_t>(next)];
    out = writeCells<false>(out, c.row, screen.rowCells(c.row), c.marks);
    // The rest keep their order.
    std::move(changed.begin() + next + 1, changed.begin() + left, changed.begin() + next);
  }
  return out;
}

void Renderer::hold(const Screen& screen) {
  if (&screen != &last_) {
    if (last_.rows() != screen.rows()) {
      last_.copyFrom(screen);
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

// The cursor, when shown, stays shown while cells are written where it
// stands (a character typed at the caret); it is hidden before the first
// placement that would show it elsewhere.
// EveryColumn: the whole row is written (a full frame), marks unread.
template <bool EveryColumn>
char* Renderer::writeCells(char* out, int row, std::span<const Cell, Screen::columns> cells, const ColumnMarks& marks) {
  const std::array<Glyph, 256>& singles = shiftJis_ ? shiftJisSingles : utf8Singles;
  const bool shiftJis = shiftJis_;
  TerminalState t = terminal_;
  // A glyph of sure width leaves the cursor behind it, in column 81 after
  // the last one; that is set right once the row is done.
  for (int column = 1; column <= Screen::columns;) {
    const Cell& cell = cells[column - 1];
    const CellKind kind = cell.kind;
    if ((!EveryColumn && !marks[column]) || kind == CellKind::DoubleSecond) {
      ++column;
      continue;
    }
    if (column != t.column || row != t.row) {
      out = hideCursor(out, t);
      out = moveTo(out, t, row, column);
    }
    const int attributes = cell.colour | cell.background << 3;
    // Printable ASCII is its own glyph: a run of it in one set of
    // attributes goes out byte by byte. A cell continues the run when all
    // but its byte equal the first cell's, and its byte is printable too.
    if (kind == CellKind::Single && static_cast<unsigned char>(cell.lead - 0x20) < 0x7f - 0x20) {
      out = setAttributes(out, t, attributes);
      const std::uint32_t rest = besidesByte(cell);
      const Cell* c = &cell;
      const Cell* const rowEnd = cells.data() + Screen::columns;
      unsigned char byte = c->lead;
      do {
        *out++ = static_cast<char>(byte);
        if (++c == rowEnd || (!EveryColumn && !marks[c - cells.data() + 1]) || besidesByte(*c) != rest) break;
        byte = c->lead;
      } while (static_cast<unsigned char>(byte - 0x20) < 0x7f - 0x20);
      column = static_cast<int>(c - cells.data()) + 1;
      t.column = column;
      continue;
    }
    // A double-byte character: its glyph from the table of pairs, or in a
    // Shift-JIS terminal its own two bytes. One cut by column 80 shows as a
    // blank.
    if (kind == CellKind::DoubleFirst && column < Screen::columns) {
      const Glyph* run = &pairGlyph(cell.lead, cell.trail);
      // Characters every terminal draws wide go out as a run, like ASCII:
      // each next one continues it when it is a character of that kind in
      // the same colours, not cut by column 80.
      if (!shiftJis && !(run->form & (placeholder | mayBeNarrow))) {
        out = setAttributes(out, t, attributes);
        const std::uint16_t colours = coloursOf(cell);
        const Cell* c = &cell;
        const Cell* const lastFirst = cells.data() + Screen::columns - 2;  // column 79
        do {
          std::memcpy(out, run, sizeof *run);
          out += run->form & glyphSize;
          c += 2;
          if (c > lastFirst || (!EveryColumn && !marks[c - cells.data() + 1]) || c->kind != CellKind::DoubleFirst ||
              coloursOf(*c) != colours)
            break;
          run = &pairGlyph(c->lead, c->trail);
        } while (!(run->form & (placeholder | mayBeNarrow)));
        column = static_cast<int>(c - cells.data()) + 1;
        t.column = column;
        continue;
      }
      const Glyph& g = *run;
      const bool character = !(g.form & placeholder);
      out = setAttributes(out, t, character ? attributes : attributes | 64);
      if (shiftJis && character) {
        *out++ = static_cast<char>(cell.lead);
        *out++ = static_cast<char>(cell.trail);
        t.column = column + 2;
      } else if (g.form & mayBeNarrow) {
        out = hideCursor(out, t);
        *out++ = ' ';
        *out++ = ' ';
        cursorAfter(t, column, 2, false);
        out = moveTo(out, t, row, column);
        std::memcpy(out, &g, sizeof g);  // the frame's bound has room for all four
        out += g.form & glyphSize;
        cursorAfter(t, column, 2, true);
      } else {
        std::memcpy(out, &g, sizeof g);
        out += g.form & glyphSize;
        t.column = column + 2;
      }
      column += 2;
      continue;
    }
    const Glyph& g = singles[kind == CellKind::DoubleFirst ? ' ' : cell.lead];
    out = setAttributes(out, t, g.form & placeholder ? attributes | 64 : attributes);
    std::memcpy(out, &g, sizeof g);
    out += g.form & glyphSize;
    t.column = ++column;
  }
  if (t.column > Screen::columns) t.row = t.column = -1;
  terminal_ = t;
  return out;
}

char* Renderer::placeCursor(char* out, const Screen& screen) {
  if (!screen.cursorVisible()) return hideCursor(out, terminal_);
  out = moveTo(out, terminal_, std::clamp(screen.printRow(), 1, screen.rows()),
               std::clamp(screen.printColumn(), 1, Screen::columns));
  if (terminal_.cursor != 1) {
    out = put(out, "\x1b[?25h");
    terminal_.cursor = 1;
  }
  return out;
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
