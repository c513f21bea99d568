// Screen frames to terminal bytes. Pure: keeps one copy of the last screen
// (kept up to date row by row, by the rows' stamps) and returns, for the
// next Screen, the bytes that change what the terminal shows into it (the
// whole screen after invalidate()). The screen's cell (1, 1) is the
// terminal's top left.
//
// Cells are exact whatever width the terminal gives a character: widths
// come from the CP932 bytes, and a double-byte character the terminal may
// draw one cell wide is written over two blanks and followed by an absolute
// cursor placement. Data bytes never reach the terminal as they are: a
// control byte or a byte pair that is no character shows as a placeholder
// ("?" in reverse video, one per cell); only this code emits sequences.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace kx73 {

class Renderer {
 public:
  // shiftJis: the terminal takes CP932 bytes, and draws every double-byte
  // character two cells wide.
  explicit Renderer(bool shiftJis = false);

  // The bytes from the last frame to `screen`; empty when nothing changed.
  // A row whose stamp is the one drawn last is not looked at.
  std::string frame(const Screen& screen);
  // The same bytes, added to `out` (behind what a backend sends first).
  void appendFrame(std::string& out, const Screen& screen);
  // Forget what the terminal shows: the next frame draws all.
  void invalidate();
  // The terminal's size, once known. A full frame paints every cell of the
  // screen, so it clears the terminal first only where the terminal has
  // cells beyond the screen's (or its size is not known): what stands there
  // would stay otherwise. 0 x 0: not known.
  void setTerminalSize(int columns, int rows);
  // Takes `screen` as the last one without sending anything, for a terminal
  // that cannot show it now (too small, or given back); the next frame is a
  // full one.
  void hold(const Screen& screen);
  // The screen last given to frame() or hold(), for a repaint; nullptr before
  // the first. It is the renderer's own copy: the next frame or hold changes it.
  const Screen* lastScreen() const { return held_ ? &last_ : nullptr; }
  // A cleared terminal of `columns` x `rows` with the request to make it at
  // least 80 x 24, its size now, and that Ctrl-C quits without saving.
  std::string tooSmallNotice(int columns, int rows);

 private:
  // Which columns of a row are redrawn; the ends are for a double's neighbours.
  using ColumnMarks = std::array<bool, Screen::columns + 2>;

  // What the terminal is known to be in; -1 when unknown. A frame works on
  // a copy of its own, which the bytes it writes cannot alias.
  struct TerminalState {
    int row = -1;
    int column = -1;
    int attributes = -1;  // colour | background << 3 | 64 for reverse video
    int cursor = -1;      // 0 hidden, 1 shown
  };

  // The three steps of a frame: which cells of a row changed since it was
  // drawn, writing them, and leaving the cursor where the screen has it.
  // Writing goes through a pointer into buffer_, which holds the largest
  // frame there can be.
  static bool markChanged(std::span<const Cell, Screen::columns> cells, std::span<const Cell, Screen::columns> shown,
                          ColumnMarks& marks);
  template <bool EveryColumn>
  char* writeCells(char* out, int row, std::span<const Cell, Screen::columns> cells, const ColumnMarks& marks);
  char* writeChangedRows(char* out, const Screen& screen);
  char* placeCursor(char* out, const Screen& screen);
  // Clears the terminal, in its own colours, and forgets its state.
  char* clearTerminal(char* out);
  // The cursor of `screen` taken into last_.
  void takeCursor(const Screen& screen);

  // Each sends only what the terminal does not have already, and notes it in `t`.
  static char* hideCursor(char* out, TerminalState& t) {
    if (t.cursor != 0) {
      out = put(out, "\x1b[?25l");
      t.cursor = 0;
    }
    return out;
  }
  static char* moveTo(char* out, TerminalState& t, int row, int column) {
    if (row != t.row || column != t.column) {
      out = writeMove(out, t.row, t.column, row, column);
      t.row = row;
      t.column = column;
    }
    return out;
  }
  static char* setAttributes(char* out, TerminalState& t, int attributes);
  // Where the terminal's cursor is after `width` cells written from
  // `column`: behind them, but not known after a glyph of unsure width, and
  // after column 80 not even its row (a terminal may have wrapped).
  static void cursorAfter(TerminalState& t, int column, int width, bool unsure) {
    if (column + width > Screen::columns) {
      t.row = t.column = -1;
    } else {
      t.column = unsure ? -1 : column + width;
    }
  }
  // The placement from (fromRow, fromColumn), -1 where not known, to (row, column).
  static char* writeMove(char* out, int fromRow, int fromColumn, int row, int column);
  // The attributes `to` from `from` (-1: not known).
  static char* writeAttributes(char* out, int from, int to);
  static char* put(char* out, std::string_view bytes) {
    for (char c : bytes) *out++ = c;
    return out;
  }

  bool shiftJis_;
  // The last screen, which the terminal shows while known_.
  Screen last_;
  bool held_ = false;
  bool known_ = false;
  // Whether a full frame must clear first: the terminal's size is not known
  // or it has cells beyond the screen's.
  int terminalColumns_ = 0;
  int terminalRows_ = 0;
  std::unique_ptr<char[]> buffer_;  // made at the first frame
  TerminalState terminal_;
};

// True for the code points every terminal draws two cells wide (East Asian
// Wide and Fullwidth); for any other, a terminal may draw one cell.
bool isWideCodePoint(char32_t cp);

}  // namespace kx73
