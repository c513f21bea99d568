// The fatal report: the failure's text and the key prompt on the editor's
// screen (rows 1 and 2, colour 7), one key, the terminal given back, then
// the facts on stderr so that they stay in the scrollback. The prompt is
// not among them: nobody can answer it there.
#include "platform/fatal.h"

#include <unistd.h>

#include <cerrno>

#include "platform/console.h"
#include "platform/encoding.h"
#include "platform/terminal.h"

namespace kx73 {
namespace {

// The failure and the note below it, in the terminal's own encoding; the
// note names paths, so its control bytes are shown escaped.
void reportOnStderr(const FatalError& error, TerminalEncoding encoding) {
  std::string out = (encoding == TerminalEncoding::ShiftJis ? error.message : cp932ToUtf8(error.message)) + "\n";
  if (!error.noteOnStderr.empty()) out += withControlsEscaped(error.noteOnStderr, encoding) + "\n";
  std::string_view rest = out;
  while (!rest.empty()) {
    ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

void fail(std::string_view message) { throw FatalError{message}; }

int reportFatal(Console* console, const FatalError& error, TerminalEncoding encoding) {
  if (console != nullptr && console->active()) {
    console->clearScreen();
    console->setColour(Colour::White, Colour::Black);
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
