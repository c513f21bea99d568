/*
 * Turns screens into console text through one Renderer, whose frames build on what it last drew,
 * so the returned texts must be written in call order. Invalidating it makes the next frame a full
 * one, and noticeShown_ tells whether the notice stands in place of a frame.
 */
#include "platform/win/console_vt.h"

namespace kx73 {

namespace {
constexpr std::u16string_view enterText = u"\x1b[?7l";
constexpr std::u16string_view leaveText = u"\x1b[0m\x1b[?25h\x1b[?7h";
}  // namespace

VtConsoleOutput::VtConsoleOutput(int columns, int rows) : renderer_(false), columns_(columns), rows_(rows) {}

std::u16string VtConsoleOutput::enter() {
  renderer_.invalidate();
  noticeShown_ = false;
  return std::u16string(enterText);
}

std::u16string VtConsoleOutput::present(const Screen& screen) {
  if (!fits()) {
    renderer_.hold(screen);  // for the repaint once it fits
    if (noticeShown_) return {};
    noticeShown_ = true;
    return utf16FromUtf8(renderer_.tooSmallNotice(columns_, rows_));
  }
  // The notice has overwritten the window, so a frame of mere changes would leave parts of it
  // standing.
  if (noticeShown_) renderer_.invalidate();
  noticeShown_ = false;
  return utf16FromUtf8(renderer_.frame(screen));
}

std::u16string VtConsoleOutput::resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  return repaint();
}

std::u16string VtConsoleOutput::repaint() {
  renderer_.invalidate();
  // Were this left set, present() would return nothing in a window still too small.
  noticeShown_ = false;
  const Screen* last = renderer_.lastScreen();
  if (last == nullptr) return {};
  const Screen screen = *last;  // the renderer's copy changes as it draws
  return present(screen);
}

std::u16string VtConsoleOutput::leave() { return std::u16string(leaveText); }

std::u16string utf16FromUtf8(std::string_view utf8) {
  std::u16string out;
  // Enough for any input: one to three bytes become one unit, four become two.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (i + length > utf8.size()) break;  // a cut character: the renderer writes none
    char32_t cp = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    // Six bits per further byte: E3 81 82 goes 0x3, 0xC1, 0x3042.
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, giving the pair 0xD83D 0xDE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += length;
  }
  return out;
}

}  // namespace kx73
