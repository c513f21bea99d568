// kx73cfg: the settings editor. Reads no arguments besides --help and
// --version; everything else happens in runEditor.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "app/run_editor.h"
#ifdef _WIN32
#include "platform/win/win_console_terminal.h"
#include "platform/win/win_environment.h"
#else
#include <unistd.h>

#include "platform/terminal/tty_terminal.h"
#endif

int main(int argc, char** argv) {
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
#ifdef _WIN32
  // The Windows console: the code page decides the encoding, the
  // environment is read in UTF-16.
  if (!kx73::haveConsole()) {
    std::fputs("kx73cfg: needs a terminal on standard input and output\n", stderr);
    return 2;
  }
  try {
    const kx73::TerminalEncoding encoding = kx73::consoleEncoding();
    bool set = false;
    const std::string home = kx73::environmentValue(L"KX73", encoding, &set);
    const kx73::EditorSetup setup{kx73::homeDirectoryFrom(set ? home.c_str() : nullptr), encoding};
    kx73::WinConsoleTerminal terminal;
    return kx73::runEditor(terminal, setup).status;
#else
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("kx73cfg: needs a terminal on standard input and output\n", stderr);
    return 2;
  }
  try {
    // What the process gives the editor, read once here and passed down.
    const kx73::EditorSetup setup{
        kx73::getHomeDirectory(),
        kx73::terminalEncodingFromEnvironment(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"))};
    kx73::TtyTerminal terminal;
    return kx73::runEditor(terminal, setup).status;
#endif
  } catch (const std::exception& error) {
    // The terminal is already given back; nothing was saved.
    std::fprintf(stderr, "kx73cfg: %s\n", error.what());
    return 70;
  }
}
