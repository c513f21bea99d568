// kx73cfg: the settings editor. Reads no arguments besides --help and
// --version; everything else happens in runEditor.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>

#include "app/run_editor.h"
#include "platform/terminal/tty_terminal.h"

int main(int argc, char** argv) {
  // The terminal's character set decides whether keys and screen are UTF-8
  // or CP932; nothing else of the locale is used, and loading only this
  // category keeps the start quick.
  std::setlocale(LC_CTYPE, "");
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::puts(
          "usage: kx73cfg\n"
          "Edits the match settings KX73SP.DTF (or KX73.DTF) in the directory named by\n"
          "the environment variable KX73 (the current directory when unset).\n"
          "ESC saves and quits; PgUp and PgDn change pages. See kx73cfg(1).");
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("kx73cfg " KX73CFG_VERSION);
      return 0;
    }
    // The editor reads no arguments; others are ignored.
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("kx73cfg: needs a terminal on standard input and output\n", stderr);
    return 2;
  }
  try {
    kx73::TtyTerminal terminal;
    return kx73::runEditor(terminal);
  } catch (const std::exception& error) {
    // The terminal is already given back; nothing was saved.
    std::fprintf(stderr, "kx73cfg: %s\n", error.what());
    return 70;
  }
}
