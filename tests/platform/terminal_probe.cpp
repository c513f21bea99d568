// A test program for the tty backend: draws a fixed pattern through the
// Console and echoes every decoded key, on the screen and, as hex, into the
// log file named by its first argument. "Q" ends it.
//
// Pattern (row: content):
//  1  PROBE
//  2  characters a terminal may draw one cell wide: → ○ ─ α β А Б, then |
//  3  half-width katakana ｱｲｳｴｵ, then あいう, then |
//  4  C0 .. C7, each in its own colour
//  5  A, ESC ] 0 ; PWNED BEL, B, 0x01, 0x7F, C: control bytes in a text
//  6  D, the pair 0x85 0x40 (no character), E, a lone lead byte
//  7  x in column 79, then あ: it cannot start in column 80, goes to row 8
// 24  終 in columns 79 and 80: the last cell written, nothing scrolls
// The cursor is shown at row 23, column 10.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/terminal/tty_terminal.h"
#include "support/hex_bytes.h"

namespace {

void drawPattern(kx73::Console& console) {
  console.clearScreen();
  console.setColour(kx73::Colour::White);
  console.placeCursor(1, 1);
  console.printText("PROBE");
  console.placeCursor(2, 1);
  // →○─αβАБ
  console.printText("\x81\xa8\x81\x9b\x84\x9f\x83\xbf\x83\xc0\x84\x40\x84\x41|");
  console.placeCursor(3, 1);
  // ｱｲｳｴｵあいう
  console.printText("\xb1\xb2\xb3\xb4\xb5\x82\xa0\x82\xa2\x82\xa4|");
  console.placeCursor(4, 1);
  for (int colour = 0; colour < 8; ++colour) {
    console.setColour(static_cast<kx73::Colour>(colour));
    console.printText("C" + std::to_string(colour));
  }
  console.setColour(kx73::Colour::White);
  console.placeCursor(5, 1);
  console.printText("A\x1b]0;PWNED\x07" "B\x01\x7f" "C");
  console.placeCursor(6, 1);
  console.printText("D\x85\x40" "E\x82");
  console.placeCursor(7, 79);
  console.printText("x\x82\xa0");  // x, あ
  console.placeCursor(24, 79);
  console.printText("\x8f\x49");  // 終
  console.placeCursor(23, 10, true);
}

}  // namespace

int main(int argc, char** argv) {
  // The tests end it with fatal signals too: no core files.
  struct rlimit noCore {};
  setrlimit(RLIMIT_CORE, &noCore);
  std::FILE* log = argc > 1 ? std::fopen(argv[1], "w") : nullptr;
  auto note = [&](const std::string& line) {
    if (!log) return;
    std::fprintf(log, "%s\n", line.c_str());
    std::fflush(log);
  };
  note("pid " + std::to_string(getpid()));
  kx73::TtyTerminal terminal(
      kx73::terminalEncodingFromEnvironment(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
  kx73::Console console(terminal);
  try {
    console.takeScreen();
    drawPattern(console);
    console.present();
    note("ready");
    int count = 0;
    for (;;) {
      kx73::KeyText key = console.waitKey();
      note("key " + kx73::test::hexBytes(key));
      if (key == "Q") break;
      ++count;
      console.placeCursor(22, 1, false);
      console.moveToColumn(81);
      console.placeCursor(22, 1);
      console.printText("key " + std::to_string(count) + ": " + kx73::test::hexBytes(key));
      console.placeCursor(23, 10, true);
    }
    console.giveTerminalBack();
    note("done");
  } catch (const kx73::Interrupted& interrupted) {
    note("interrupted " + std::to_string(interrupted.signal));
    kx73::endBySignal(interrupted.signal);
  }
  return 0;
}
