// What the Windows process gives the editor: the KX73 directory and the
// encoding of the console's code page, read once at start.
#pragma once

#include <string>

#include "platform/encoding.h"
#include "platform/win/win_console_state.h"

namespace kx73 {

// While it lives, the console's output code page is 65001, so that the
// lines the program prints (UTF-8, as Windows host paths are) show as
// written whatever the console was set to; it is set back at the end.
class ConsoleOutputInUtf8 {
 public:
  ConsoleOutputInUtf8();
  ~ConsoleOutputInUtf8();
  ConsoleOutputInUtf8(const ConsoleOutputInUtf8&) = delete;
  ConsoleOutputInUtf8& operator=(const ConsoleOutputInUtf8&) = delete;

 private:
  ConsoleHold hold_;  // a crash while it lives gives the code page back too
  unsigned saved_;
};

// Shift-JIS when the console's output code page is 932 (a console that
// could not be switched to 65001), else UTF-8. It decides what the printed
// lines are written in; keys and screen go through the console's UTF-16
// calls whatever it is.
TerminalEncoding consoleEncoding();

// The value of KX73 in that encoding (characters it cannot hold as "?"),
// an empty text when unset; `set`, when given, tells whether it was.
std::string environmentValue(const wchar_t* name, TerminalEncoding encoding, bool* set = nullptr);

}  // namespace kx73
