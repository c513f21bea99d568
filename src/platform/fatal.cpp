// The fatal report: the failure's text and the key prompt on the editor's
// screen (rows 1 and 2, colour 7), one key, the terminal given back, then
// the same two lines on stderr so that they stay in the scrollback.
#include "platform/fatal.h"

#include <unistd.h>

#include <cerrno>

#include "platform/console.h"
#include "platform/encoding.h"
#include "platform/terminal.h"

namespace kx73 {
namespace {

// Both lines, in the terminal's own encoding.
void reportOnStderr(const FatalError& error, TerminalEncoding encoding) {
  auto line = [encoding](const Text& text) {
    return (encoding == TerminalEncoding::ShiftJis ? text : cp932ToUtf8(text)) + "\n";
  };
  std::string out = line(error.message) + line(fatalText::pressAnyKey);
  if (!error.noteOnStderr.empty()) out += error.noteOnStderr + "\n";
  std::string_view rest = out;
  while (!rest.empty()) {
    ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

void fail(Text message) { throw FatalError{std::move(message)}; }

int reportFatal(Console* console, const FatalError& error, TerminalEncoding encoding) {
  if (console != nullptr && console->active()) {
    console->clearScreen();
    console->setColour(7, 0);
    console->placeCursor(1, 1, false);
    console->printText(error.message);
    console->placeCursor(2, 1);
    console->printText(fatalText::pressAnyKey);
    if (!error.note.empty()) {
      console->placeCursor(3, 1);
      console->printText(error.note);
    }
    try {
      console->waitKey();
    } catch (const Interrupted&) {
      // The terminal is already back; the lines still belong in the scrollback.
      reportOnStderr(error, encoding);
      throw;
    }
    console->giveTerminalBack();
  }
  reportOnStderr(error, encoding);
  return 255;
}

}  // namespace kx73
