// What the Windows console's VT path writes: the POSIX renderer's frames in
// UTF-16 (a diff after the first), the notice while the window is too
// small and everything again when it fits, and the way out.
#include "platform/win/console_vt.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_text.h"

namespace kx73 {
namespace {

using test::cp932;

// ASCII and a few CP932 characters, one of them (→) drawn over two blanks.
Screen page(std::string_view title) {
  Screen screen;
  screen.setColour(3, 0);
  screen.placeCursor(1, 1);
  screen.print(title);
  screen.placeCursor(5, 10);
  screen.setColour(6);
  screen.print(cp932("→設定ソ表ｶﾅ"));
  return screen;
}

std::u16string expected(Renderer& renderer, const Screen& screen) { return utf16FromUtf8(renderer.frame(screen)); }

TEST(VtConsoleOutput, FramesAreTheRenderersInUtf16) {
  VtConsoleOutput vt(80, 24);
  Renderer posix;
  vt.enter();
  const Screen first = page("SAVE & QUIT");
  const std::u16string drawn = vt.present(first);
  EXPECT_EQ(drawn, expected(posix, first));
  // The characters arrive as themselves, not as their UTF-8 bytes.
  EXPECT_NE(drawn.find(u"設定ソ表"), std::u16string::npos);
  EXPECT_NE(drawn.find(u"ｶﾅ"), std::u16string::npos);
  EXPECT_EQ(vt.present(first), u"") << "an unchanged screen writes nothing";
  const Screen second = page("SAVE & QUIt");
  const std::u16string change = vt.present(second);
  EXPECT_EQ(change, expected(posix, second));
  EXPECT_LT(change.size(), drawn.size() / 4) << "a change is written as a change";
}

TEST(VtConsoleOutput, ATooSmallWindowShowsTheNoticeOnceThenThePageAgain) {
  VtConsoleOutput vt(80, 24);
  Renderer posix;
  vt.enter();
  const Screen shown = page("A");
  vt.present(shown);

  EXPECT_EQ(vt.resize(60, 20), utf16FromUtf8(Renderer().tooSmallNotice(60, 20)));
  EXPECT_FALSE(vt.fits());
  const Screen edited = page("B");
  EXPECT_EQ(vt.present(edited), u"") << "the notice stays; nothing is drawn under it";

  // Back at 80 x 24: the last screen given, whole, as on a cleared console.
  EXPECT_EQ(vt.resize(100, 30), expected(posix, edited));
  EXPECT_TRUE(vt.fits());
  EXPECT_EQ(vt.present(edited), u"");
}

TEST(VtConsoleOutput, ARepaintDrawsEverythingAgain) {
  VtConsoleOutput vt(80, 24);
  EXPECT_EQ(vt.repaint(), u"") << "nothing to draw before the first screen";
  const Screen shown = page("A");
  const std::u16string first = vt.present(shown);
  EXPECT_EQ(vt.repaint(), first);
}

// In: no wrap at the last column (a double-byte character in column 80 must
// not push the screen up). Out: colours reset, the cursor shown, wrap on.
TEST(VtConsoleOutput, TheWayInAndOut) {
  VtConsoleOutput vt(80, 24);
  EXPECT_EQ(vt.enter(), u"\x1b[?7l");
  vt.present(page("A"));
  EXPECT_EQ(vt.leave(), u"\x1b[0m\x1b[?25h\x1b[?7h");
  // Entered again, the first frame is whole.
  vt.enter();
  Renderer posix;
  const Screen again = page("A");
  EXPECT_EQ(vt.present(again), expected(posix, again));
}

TEST(Utf16FromUtf8, EveryLengthOfCharacter) {
  EXPECT_EQ(utf16FromUtf8("a\x1b["), u"a\x1b[");
  EXPECT_EQ(utf16FromUtf8("é→ｶ"), u"é→ｶ");
  EXPECT_EQ(utf16FromUtf8("\xF0\x9F\x98\x80"), std::u16string({0xD83D, 0xDE00}));
  EXPECT_EQ(utf16FromUtf8("\xF4\x8F\xBF\xBF"), std::u16string({0xDBFF, 0xDFFF}));
  EXPECT_EQ(utf16FromUtf8("ab\xE3\x81"), u"ab") << "a cut character at the end is left out";
}

}  // namespace
}  // namespace kx73
