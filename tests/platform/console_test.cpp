// The console over a scripted terminal: taking and giving back the terminal,
// the key poll and the key wait, what reaches the terminal and when.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "support/scripted_terminal.h"
#include "support/screen_text.h"

namespace kx73 {
namespace {

using test::rowColours;
using test::rowUtf8;

TEST(ConsoleScreenSize, TakesTheTerminalAt24RowsAndGivesItBackAt25) {
  ScriptedTerminal terminal;
  Console console(terminal);
  EXPECT_FALSE(console.active());
  console.takeScreen();
  EXPECT_TRUE(terminal.entered());
  EXPECT_TRUE(console.active());
  EXPECT_EQ(console.screen().rows(), 24);
  console.takeScreen();  // already taken: not taken twice
  EXPECT_EQ(terminal.enterCount(), 1);
  console.giveScreenBack();
  EXPECT_FALSE(terminal.entered());
  EXPECT_FALSE(console.active());
  EXPECT_EQ(console.screen().rows(), 25);
  console.giveScreenBack();
  EXPECT_EQ(terminal.leaveCount(), 1);
}

// Every way a run ends gives the terminal back once, through the one call.
TEST(ConsoleScreenSize, GivingTheTerminalBackHappensOnce) {
  ScriptedTerminal terminal;
  Console console(terminal);
  console.giveTerminalBack();  // never taken: nothing to give back
  EXPECT_EQ(terminal.leaveCount(), 0);
  console.takeScreen();
  console.giveTerminalBack();
  EXPECT_FALSE(terminal.entered());
  EXPECT_FALSE(console.active());
  console.giveScreenBack();
  console.giveTerminalBack();
  EXPECT_EQ(terminal.leaveCount(), 1);
  console.takeScreen();  // taken again only by the page's own call
  EXPECT_EQ(terminal.enterCount(), 2);
}

TEST(ConsoleOperations, DrawOnTheScreen) {
  ScriptedTerminal terminal;
  Console console(terminal);
  console.takeScreen();
  console.clearScreen();
  console.setColour(Colour::Cyan);
  console.placeCursor(2, 5);
  console.printText(test::cp932("ページ"));
  console.moveToColumn(20);
  console.setColour(Colour::White);
  console.printText("ok");
  console.placeCursor(std::nullopt, std::nullopt, false);
  const Screen& screen = console.screen();
  EXPECT_EQ(rowUtf8(screen, 2).substr(0, 4), "    ");
  EXPECT_EQ(test::cellsUtf8(screen, 2, 5, 17), "ページ         ok");
  EXPECT_EQ(rowColours(screen, 2).substr(0, 22), "7777333333333333333777");
  EXPECT_FALSE(screen.cursorVisible());
  EXPECT_EQ(screen.printRow(), 2);
  EXPECT_EQ(screen.printColumn(), 22);
}

TEST(ConsoleKeys, PollReturnsAtOnceEmptyWhenNoKeyWaits) {
  ScriptedTerminal terminal({keys::up, "7"});
  Console console(terminal);
  EXPECT_EQ(console.pollKey(), keys::up);
  EXPECT_EQ(console.pollKey(), "7");
  EXPECT_EQ(console.pollKey(), "");
  EXPECT_EQ(terminal.presentCount(), 0);  // polling does not present
}

TEST(ConsoleKeys, WaitPresentsWhatWasDrawnThenReadsAKey) {
  ScriptedTerminal terminal({keys::esc, "\x82\xa0"});
  Console console(terminal);
  console.takeScreen();
  console.printText("first");
  EXPECT_EQ(console.waitKey(), keys::esc);
  console.printText(" second");
  EXPECT_EQ(console.waitKey(), "\x82\xa0");
  ASSERT_EQ(terminal.frames().size(), 2u);
  EXPECT_EQ(rowUtf8(terminal.frames()[0], 1).substr(0, 13), "first        ");
  EXPECT_EQ(rowUtf8(terminal.frames()[1], 1).substr(0, 13), "first second ");
  EXPECT_EQ(terminal.lastFrame().rowText(1), terminal.frames()[1].rowText(1));
  EXPECT_THROW(console.waitKey(), ScriptExhausted);
}

// A terminal whose keys came in one burst, all but the last already there.
class BurstTerminal : public Terminal {
 public:
  explicit BurstTerminal(std::vector<KeyText> keys) : keys_(std::move(keys)) {}
  void enter() override {}
  void leave() override {}
  void present(const Screen& screen) override { frames.push_back(rowUtf8(screen, 1).substr(0, 8)); }
  std::optional<KeyText> readKey(bool) override {
    if (keys_.empty()) throw ScriptExhausted();
    KeyText key = keys_.front();
    keys_.erase(keys_.begin());
    return key;
  }
  bool keyWaiting() override { return keys_.size() > 1; }

  std::vector<std::string> frames;

 private:
  std::vector<KeyText> keys_;
};

// While keys wait, the wait draws nothing; the last state is drawn once.
TEST(ConsoleKeys, WaitDrawsOnlyWhenNoKeyIsWaiting) {
  BurstTerminal terminal({"a", "b", "c"});
  Console console(terminal);
  console.takeScreen();
  for (int i = 0; i < 3; ++i) console.printText(console.waitKey());
  EXPECT_EQ(terminal.frames, std::vector<std::string>{"ab      "});
}

// A program that polls for keys the test never gave fails instead of hanging.
TEST(ScriptedTerminalScript, EndlessPollingThrows) {
  ScriptedTerminal terminal({"a"});
  Console console(terminal);
  EXPECT_THROW(
      {
        for (;;) console.pollKey();
      },
      ScriptExhausted);
}

TEST(ScriptedTerminalScript, AddedKeysFollowAndFramesCanBeLeftUnrecorded) {
  ScriptedTerminal terminal({"a"}, false);
  terminal.addKeys({"b", keys::pageDown});
  EXPECT_EQ(terminal.keysLeft(), 3u);
  Console console(terminal);
  console.printText("x");
  EXPECT_EQ(console.waitKey(), "a");
  EXPECT_EQ(console.waitKey(), "b");
  EXPECT_EQ(console.waitKey(), keys::pageDown);
  EXPECT_TRUE(terminal.frames().empty());
  EXPECT_EQ(terminal.presentCount(), 3);
  EXPECT_EQ(rowUtf8(terminal.lastFrame(), 1).substr(0, 2), "x ");
}

}  // namespace
}  // namespace kx73
