// The console as the program found it, given back on every way out.
//
// What changes the console (HostProcess, ConsoleOutputInUtf8, the editor's
// WinConsoleTerminal) holds it through a ConsoleHold. The first hold
// records the console as found: both code pages, the input mode, the active
// screen buffer and its mode. Each holder gives back its own changes on the
// ordinary ways out; the ways out that skip them give back what was found,
// here: an unhandled exception (the crash filter), abort() and
// std::terminate (through SIGABRT), exit() from anywhere, and a close or
// Ctrl-C while no editor serves the console. A logoff is ignored all the
// while: the system sends it to every console process of a service session
// when any user logs off, whoever it was.
#pragma once

namespace kx73 {

class ConsoleHold {
 public:
  ConsoleHold();
  ~ConsoleHold();
  ConsoleHold(const ConsoleHold&) = delete;
  ConsoleHold& operator=(const ConsoleHold&) = delete;
};

// Gives the console back as the first hold found it, while any hold lives.
// Only console calls: safe in the crash filter and a signal handler.
void giveConsoleBack();

// What a console control event does to the program.
enum class ControlAction {
  ignore,     // logoff: another user's, as often as not
  interrupt,  // Ctrl-C, Ctrl-Break: as SIGINT
  hangUp,     // close, shutdown: as SIGHUP
};
ControlAction controlAction(unsigned long event);

}  // namespace kx73
