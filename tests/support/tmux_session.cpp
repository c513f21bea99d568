// tmux driven through its command line, one server per session.
#include "support/tmux_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace kx73::test {

// Drives a program inside a private tmux server and reads back what its pane shows. The
// constructor picks the socket name and starts the session "probe"; the other members target that
// session through tmux(), which builds a shell line and hands it to runCommand. Text that the
// shell must not interpret goes through shellQuote first. The pane changes on its own time, so
// callers poll with waitUntil instead of reading once.
std::string shellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
    // and the quote reopened: it's becomes 'it'\''s'.
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string runCommand(const std::string& command) {
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("popen failed: " + command);
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// rfind with position 0 is a prefix test. Without a tmux binary the output is empty and the test
// is false.
bool TmuxSession::available() { return runCommand("tmux -V 2>/dev/null").rfind("tmux", 0) == 0; }

TmuxSession::TmuxSession(const std::string& command, int columns, int rows) {
  static std::atomic<int> serial{0};
  // The process id separates test programs running at once, the serial the sessions within one of
  // them.
  socket_ = "kx73-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
  // The command is quoted as one argument, which tmux gives to a shell of its own; exec then
  // replaces that shell.
  tmux("new-session -d -s probe -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
       shellQuote("exec env LANG=C.UTF-8 LC_ALL=C.UTF-8 " + command));
  tmux("set-option -t probe remain-on-exit on");
}

TmuxSession::~TmuxSession() { tmux("kill-server 2>/dev/null"); }

std::string TmuxSession::tmux(const std::string& arguments) const {
  return runCommand("LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -u -L " + socket_ + " -f /dev/null " + arguments);
}

std::vector<std::string> TmuxSession::rows(bool escapes) const {
  std::string text = tmux(std::string("capture-pane -p ") + (escapes ? "-e " : "") + "-t probe");
  std::vector<std::string> out;
  std::size_t start = 0;
  // A final newline adds no extra row, while a blank row in between is kept as an empty string:
  // "a\n\nb\n" gives three rows.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

bool TmuxSession::showsSoon(const std::string& utf8) const {
  return waitUntil([&] {
    // Each poll captures the pane afresh. Rows are searched one by one, so text wrapped over two
    // rows is not found.
    for (const std::string& row : rows())
      if (row.find(utf8) != std::string::npos) return true;
    return false;
  });
}

std::string TmuxSession::text() const {
  std::string out;
  for (const std::string& row : rows()) out += row + "\n";
  return out;
}

void TmuxSession::sendKeys(const std::vector<std::string>& names) const {
  std::string arguments = "send-keys -t probe";
  for (const std::string& name : names) arguments += " " + shellQuote(name);
  tmux(arguments);
}

// With -l tmux looks up no key names: "Up" is typed as two letters.
void TmuxSession::sendText(const std::string& utf8) const { tmux("send-keys -t probe -l " + shellQuote(utf8)); }

void TmuxSession::paste(const std::string& utf8) const {
  tmux("set-buffer -b probe " + shellQuote(utf8));
  tmux("paste-buffer -p -b probe -t probe");
}

void TmuxSession::resize(int columns, int rows) const {
  tmux("resize-window -t probe -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

// Trailing newlines are removed so that callers, such as dead(), can compare the value directly.
std::string TmuxSession::format(const std::string& format) const {
  std::string out = tmux("display-message -p -t probe " + shellQuote(format));
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string thenStatusAndModes(const std::string& command) {
  // "trap :" keeps the shell alive through a typed Ctrl-C and is not inherited.
  // The mark after the modes says that stty has printed them all.
  return "sh -c " + shellQuote("trap : INT; " + command + "; echo status=$?; stty -a; echo end-of-modes; exec sleep 600");
}

std::string endAndWaitForModes(const TmuxSession& session, int pid, int signal, bool fromKeyboard) {
  if (fromKeyboard) {
    session.sendKeys({"C-c"});
  } else {
    ::kill(pid, signal);
  }
  // All of what stty -a prints, not only its first line.
  EXPECT_TRUE(TmuxSession::waitUntil([&] { return session.text().find("end-of-modes") != std::string::npos; }))
      << session.text();
  return session.text();
}

void expectTerminalRestored(const TmuxSession& session, const std::string& modes, const std::string& programMark) {
  // " icanon", not "-icanon": stty prints a mode that is off with a minus.
  for (const char* mode : {" icanon", " echo ", " icrnl"}) EXPECT_NE(modes.find(mode), std::string::npos) << mode << "\n" << modes;
  EXPECT_EQ(session.format("#{alternate_on}"), "0") << "the alternate screen was not left";
  const std::string pane = session.text();
  EXPECT_EQ(pane.find(programMark), std::string::npos) << "the program's screen stayed:\n" << pane;
}

bool TmuxSession::waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last look catches a condition met during the final sleep, and lets a zero limit still test
  // once.
  return ready();
}

}  // namespace kx73::test
