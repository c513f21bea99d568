// The console the pages draw on and read keys from: the console operations
// on a Screen model, presented through a Terminal backend.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/screen.h"
#include "platform/terminal.h"

namespace kx73 {

// The console's eight text colours.
enum class Colour : std::uint8_t { Black, Blue, Green, Cyan, Red, Magenta, Yellow, White };

class Console {
 public:
  explicit Console(Terminal& terminal);

  // The pages' screen, 80 x 24 and cleared, with the terminal taken (only
  // once: while it is taken, it is not taken again).
  void takeScreen();
  // The end of a run: the screen back to the 25 rows it had before, and the
  // terminal given back as it was.
  void giveScreenBack();
  // Gives the terminal back as it was, if taken: the end of a run, whatever
  // way it ends. Taken again only by takeScreen().
  void giveTerminalBack();
  void clearScreen();
  void placeCursor(std::optional<int> row = std::nullopt, std::optional<int> column = std::nullopt,
                   std::optional<bool> visible = std::nullopt);
  void setColour(Colour foreground, std::optional<Colour> background = std::nullopt);
  void printText(std::string_view text);
  void moveToColumn(int n);

  // At once: the next key text, or an empty text when no key waits.
  KeyText pollKey();
  // Blocks until a key arrives; presents the screen first unless the
  // terminal already holds a key (the last screen of a burst is drawn once).
  KeyText waitKey();
  // Drops the keys typed so far: the next key is one pressed from now on.
  void discardTypedAhead() { terminal_.discardTypedAhead(); }
  // Sends the screen as it now is to the terminal.
  void present();

  const Screen& screen() const { return screen_; }
  // True between takeScreen() and giving the terminal back.
  bool active() const { return active_; }

 private:
  Terminal& terminal_;
  Screen screen_;
  bool active_ = false;
};

}  // namespace kx73
