// The console the pages draw on and read keys from: the console operations
// on a Screen model, presented through a Terminal backend.
#pragma once

#include <optional>
#include <string_view>

#include "platform/screen.h"
#include "platform/terminal.h"

namespace kx73 {

class Console {
 public:
  explicit Console(Terminal& terminal);

  // (80, 24) takes the terminal; (80, 25) gives it back as it was.
  void setScreenSize(int columns, int rows);
  // Gives the terminal back as it was, if taken: the end of a run, whatever
  // way it ends. Taken again only by setScreenSize(80, 24).
  void giveTerminalBack();
  void clearScreen();
  void placeCursor(std::optional<int> row = std::nullopt, std::optional<int> column = std::nullopt,
                   std::optional<bool> visible = std::nullopt);
  void setColour(int foreground, std::optional<int> background = std::nullopt);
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
  // True between setScreenSize(80, 24) and giving the terminal back.
  bool active() const { return active_; }

 private:
  Terminal& terminal_;
  Screen screen_;
  bool active_ = false;
};

}  // namespace kx73
