// Ctrl-L under every screen: the backend forgets what the terminal shows and
// the screen presented last is drawn again whole, as it now is; the key
// itself reaches nobody above.
#include "platform/redraw_key.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "support/scripted_terminal.h"
#include "support/screen_text.h"

namespace kx73 {
namespace {

using test::rowUtf8;

Screen screenSaying(const char* text) {
  Screen screen;
  screen.placeCursor(5, 10);
  screen.print(text);
  screen.placeCursor(5, 12, true);
  return screen;
}

TEST(RedrawKey, CtrlLDrawsTheLastScreenAgainAsItNowIsAndIsNoKey) {
  ScriptedTerminal backend({keys::ctrlL, "a", keys::ctrlL, keys::ctrlL, keys::down});
  RedrawKeyTerminal terminal(backend);
  Screen screen = screenSaying("before");
  terminal.present(screen);
  EXPECT_EQ(terminal.readKey(true), "a");
  EXPECT_EQ(backend.forgetCount(), 1);
  ASSERT_EQ(backend.presentCount(), 2);
  EXPECT_EQ(rowUtf8(backend.lastFrame(), 5).substr(9, 6), "before");

  // Changed without a present (a key was already waiting): drawn as it is now.
  screen.placeCursor(5, 10);
  screen.print("after!");
  EXPECT_EQ(terminal.readKey(true), keys::down);
  EXPECT_EQ(backend.forgetCount(), 3);
  ASSERT_EQ(backend.presentCount(), 4);
  EXPECT_EQ(rowUtf8(backend.lastFrame(), 5).substr(9, 6), "after!");
  EXPECT_EQ(backend.lastFrame().printColumn(), 16);
}

TEST(RedrawKey, APollAnsweredByCtrlLAloneGivesNoKey) {
  ScriptedTerminal backend({keys::ctrlL});
  RedrawKeyTerminal terminal(backend);
  const Screen screen = screenSaying("page");
  terminal.present(screen);
  EXPECT_EQ(terminal.readKey(false), std::nullopt);
  EXPECT_EQ(backend.forgetCount(), 1);
  EXPECT_EQ(backend.presentCount(), 2);
}

// Before anything was presented, or once the terminal was given back, there
// is no screen to draw: the backend only forgets.
TEST(RedrawKey, WithoutAScreenShownNothingIsPresented) {
  ScriptedTerminal backend({keys::ctrlL, "x", keys::ctrlL, "y"});
  RedrawKeyTerminal terminal(backend);
  terminal.enter();
  EXPECT_EQ(terminal.readKey(true), "x");
  const Screen screen = screenSaying("page");
  terminal.present(screen);
  terminal.leave();
  EXPECT_EQ(terminal.readKey(true), "y");
  EXPECT_EQ(backend.forgetCount(), 2);
  EXPECT_EQ(backend.presentCount(), 1);
}

}  // namespace
}  // namespace kx73
