// What the Windows console's VT path writes, as UTF-16 text: the same
// Renderer frames as a POSIX terminal gets, on the editor's own screen
// buffer. Pure and portable, so that its tests run on every build; the
// console backend only writes the text it returns (WriteConsoleW).
//
// The buffer is the editor's own, so there is no alternate screen to take:
// entering turns off the wrap at the last column, leaving resets colours,
// shows the cursor and turns the wrap on again before the buffer goes.
#pragma once

#include <string>
#include <string_view>

#include "platform/screen.h"
#include "platform/terminal/renderer.h"

namespace kx73 {

class VtConsoleOutput {
 public:
  // The console's window is columns x rows.
  VtConsoleOutput(int columns, int rows);

  std::u16string enter();
  // The change to `screen`, or the notice while the window is smaller than
  // 80 x 24 (once, until a resize); empty when nothing changed.
  std::u16string present(const Screen& screen);
  // The window is now columns x rows: all of the last screen (or the
  // notice) again.
  std::u16string resize(int columns, int rows);
  // Everything again, at the same size (after a repaint request).
  std::u16string repaint();
  std::u16string leave();

  bool fits() const { return columns_ >= Screen::columns && rows_ >= 24; }

 private:
  Renderer renderer_;
  int columns_;
  int rows_;
  bool noticeShown_ = false;
};

// The renderer's UTF-8 as the console's UTF-16.
std::u16string utf16FromUtf8(std::string_view utf8);

}  // namespace kx73
