// The console: the pages' operations applied to the Screen model, which a
// Terminal backend presents. Nothing here does I/O of its own.
#include "platform/console.h"

namespace kx73 {

Console::Console(Terminal& terminal) : terminal_(terminal) {}

namespace {

// The pages' rows, and the rows of the screen the program started on.
constexpr int pageRows = 24;
constexpr int rowsAfterRun = 25;

}  // namespace

void Console::takeScreen() {
  screen_.setRows(pageRows);
  if (active_) return;
  terminal_.enter();
  active_ = true;
}

void Console::giveScreenBack() {
  screen_.setRows(rowsAfterRun);
  giveTerminalBack();
}

void Console::giveTerminalBack() {
  if (!active_) return;
  terminal_.leave();
  active_ = false;
}

void Console::clearScreen() { screen_.clear(); }

void Console::placeCursor(std::optional<int> row, std::optional<int> column, std::optional<bool> visible) {
  screen_.placeCursor(row, column, visible);
}

void Console::setColour(Colour foreground, std::optional<Colour> background) {
  screen_.setColour(static_cast<int>(foreground),
                    background ? std::optional<int>(static_cast<int>(*background)) : std::nullopt);
}

void Console::printText(std::string_view text) { screen_.print(text); }

void Console::moveToColumn(int n) { screen_.moveToColumn(n); }

KeyText Console::pollKey() { return terminal_.readKey(false).value_or(KeyText{}); }

// Shows what was drawn before blocking, unless another key is already
// there: then its result is what gets shown. A backend that wakes without
// a key (a resize, say) is asked again.
KeyText Console::waitKey() {
  for (;;) {
    if (!terminal_.keyWaiting()) present();
    if (auto key = terminal_.readKey(true)) return *key;
  }
}

void Console::present() { terminal_.present(screen_); }

}  // namespace kx73
