// The Windows console: the editor's own screen buffer, keys from the
// console's input records. One at a time may be entered: the console
// control handler serves the one that is.
//
// Output goes as VT sequences (the terminal renderer's frames) where the
// console takes ENABLE_VIRTUAL_TERMINAL_PROCESSING, else as cells and
// attributes through WriteConsoleOutputW. readKey blocks in
// WaitForMultipleObjects on the input handle and an interruption event,
// and throws Interrupted after giving the console back when Ctrl-C or
// Ctrl-Break was pressed (status 130, as SIGINT) or the console is being
// closed or the system shuts down (status 129, as SIGHUP); a logoff is
// ignored. A window smaller than 80 x 24 shows a notice, and keys typed
// then are dropped.
#pragma once

#include <memory>
#include <string_view>

#include "platform/terminal.h"

namespace kx73 {

// How the editor draws: VT sequences where the console takes them (not
// under wine, whose console garbles longer ones), else cells; KX73_CONSOLE=vt
// or =cells forces one (for support, and for the tests under wine).
enum class ConsoleOutput { automatic, vt, cells };
ConsoleOutput consoleOutputNamed(std::wstring_view name);  // "vt", "cells", any case
ConsoleOutput consoleOutputFromEnvironment();               // KX73_CONSOLE

class WinConsoleTerminal : public Terminal {
 public:
  explicit WinConsoleTerminal(ConsoleOutput output = consoleOutputFromEnvironment());
  ~WinConsoleTerminal() override;

  void enter() override;
  void leave() override;
  void present(const Screen& screen) override;
  std::optional<KeyText> readKey(bool wait) override;
  void forgetShown() override;

  // True while output goes as VT sequences (after enter()).
  bool usesVirtualTerminal() const;

  struct State;

 private:
  void readInput();
  void readSize();
  void repaint();
  void checkInterrupted();

  std::unique_ptr<State> state_;
};

// True when standard input and output are both a Windows console.
bool haveConsole();

}  // namespace kx73
