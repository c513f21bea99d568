// A program running in a detached tmux session of its own (own server
// socket, no configuration file, UTF-8), for tests that need a real
// terminal emulator: type with send-keys, read cells with capture-pane.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kx73::test {

class TmuxSession {
 public:
  // True when a tmux binary can be run.
  static bool available();

  // Starts `command` (a shell command line) in a columns x rows pane, with
  // LANG and LC_ALL set to C.UTF-8. The pane stays after the program ends,
  // so its exit status and last screen can be read.
  explicit TmuxSession(const std::string& command, int columns = 80, int rows = 24);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The pane's rows as UTF-8 (trailing blanks dropped); with escapes, with
  // tmux's SGR sequences for colours and attributes.
  std::vector<std::string> rows(bool escapes = false) const;
  // The rows joined, each ended by "\n".
  std::string text() const;
  // tmux key names ("Up", "PPage", "BSpace", "Escape", "C-c").
  void sendKeys(const std::vector<std::string>& names) const;
  // Text typed as it is (UTF-8).
  void sendText(const std::string& utf8) const;
  // Text pasted as bracketed paste when the program asked for it.
  void paste(const std::string& utf8) const;
  void resize(int columns, int rows) const;
  // A tmux format of the pane: "#{pane_title}", "#{cursor_x}", "#{pane_dead_status}".
  std::string format(const std::string& format) const;
  bool dead() const { return format("#{pane_dead}") == "1"; }

  // Polls `ready` every 20 ms until it holds or `limit` has passed.
  // True once a row of the pane holds `utf8` (within waitUntil's while).
  bool showsSoon(const std::string& utf8) const;
  static bool waitUntil(const std::function<bool()>& ready,
                        std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

  // Runs tmux with the session's socket and the given arguments (already
  // quoted for the shell); returns its standard output.
  std::string tmux(const std::string& arguments) const;

 private:
  std::string socket_;
};

// A command line for a session that runs `command` under a shell that,
// once it ends, prints "status=N" and what `stty -a` says, then waits. A
// typed Ctrl-C reaches the program; the shell stays.
std::string thenStatusAndModes(const std::string& command);
// Ends the program of such a session (process `pid`): with Ctrl-C typed when
// `fromKeyboard`, else by sending `signal`. Returns the pane once the modes show.
std::string endAndWaitForModes(const TmuxSession& session, int pid, int signal, bool fromKeyboard);

// The terminal of `session` is as it was before the program ran: `modes`
// (what `stty -a` printed in it afterwards) has line editing, echo and the
// CR-to-NL mapping on, the alternate screen is left, and `programMark` (a
// text of the program's screen) shows nowhere on the pane.
void expectTerminalRestored(const TmuxSession& session, const std::string& modes, const std::string& programMark);

// A text quoted for the shell.
std::string shellQuote(const std::string& text);
// Runs a shell command, returns its standard output.
std::string runCommand(const std::string& command);

}  // namespace kx73::test
