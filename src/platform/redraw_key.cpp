#include "platform/redraw_key.h"

#include "platform/keys.h"

namespace kx73 {

void RedrawKeyTerminal::leave() {
  shown_ = nullptr;  // whoever presented may be gone when the terminal is taken again
  terminal_.leave();
}

void RedrawKeyTerminal::present(const Screen& screen) {
  shown_ = &screen;
  terminal_.present(screen);
}

std::optional<KeyText> RedrawKeyTerminal::readKey(bool wait) {
  for (;;) {
    std::optional<KeyText> key = terminal_.readKey(wait);
    if (!key || *key != keys::ctrlL) return key;
    terminal_.forgetShown();
    if (shown_) terminal_.present(*shown_);
  }
}

}  // namespace kx73
