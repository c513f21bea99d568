// Untrusted bytes at the terminal's edge. The input's first byte picks the
// mode (bit 0: Shift-JIS terminal; bit 5: a UTF-8 terminal that draws
// ambiguous-width characters wide; bit 6: keys by the kitty keyboard
// protocol) and how the rest is cut into reads; the
// rest is fed to the key decoder as terminal input and printed onto a
// Screen as stored text, which the renderer then sends; then the same bytes
// drive changes to the screen for a second frame.
// Checks: every key is a key text the pages know the form of; the decoder
// settles everything once quiet; the renderer sends no control byte but ESC,
// every ESC starts a CSI, and no C1 control goes out in UTF-8 form; replayed
// into a terminal, each frame leaves exactly its screen.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_checks.h"
#include "platform/encoding.h"
#include "platform/screen.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/renderer.h"
#include "platform/text.h"
#include "support/random_screen.h"
#include "support/terminal_model.h"

namespace {

// One byte printable or a control byte but NUL and DEL (ESC, CR, BS, Tab,
// Ctrl+letters); "\0" and a code; or a CP932 character.
bool wellFormedKey(const std::string& key) {
  if (key.size() == 1) {
    auto b = static_cast<unsigned char>(key[0]);
    return (b >= 0x01 && b < 0x7f) || (b >= 0xa1 && b <= 0xdf);
  }
  if (key.size() == 2 && key[0] == '\0') return true;
  return key.size() == 2 && kx73::isLeadByte(static_cast<unsigned char>(key[0])) && kx73::cp932CharToUtf8(key);
}

void checkSent(const std::string& bytes, bool shiftJis) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1b) {
      KX73_CHECK(i + 1 < bytes.size() && bytes[i + 1] == '[');
    } else {
      KX73_CHECK(!(c < 0x20 || c == 0x7f));
    }
    if (!shiftJis && c == 0xc2 && i + 1 < bytes.size()) {
      auto d = static_cast<unsigned char>(bytes[i + 1]);
      KX73_CHECK(!(d >= 0x80 && d <= 0x9f));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool shiftJis = data[0] & 1;
  const std::size_t cut = 1 + (data[0] >> 1) % 16;  // bytes per read
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

  kx73::KeyDecoder::Options options;
  options.shiftJis = shiftJis;
  options.pasteLimit = 64;
  options.kittyProtocol = data[0] & 0x40;
  kx73::KeyDecoder decoder(options);
  std::int64_t now = 0;
  for (std::size_t at = 0; at < input.size(); at += cut) {
    decoder.feed(std::string_view(input).substr(at, cut), now);
    while (auto key = decoder.next(now)) KX73_CHECK(wellFormedKey(*key));
    now += (input[at] & 0x40) ? 30 : 1;  // some reads come after a quiet time
  }
  now += 2000;
  while (auto key = decoder.next(now)) KX73_CHECK(wellFormedKey(*key));
  KX73_CHECK(decoder.timeoutMs(now) == -1);

  using kx73::test::TerminalKind;
  const TerminalKind kind = shiftJis ? TerminalKind::ShiftJis
                            : (data[0] & 0x20) ? TerminalKind::Utf8Wide
                                               : TerminalKind::Utf8Narrow;
  kx73::test::TerminalModel terminal(kind);
  kx73::Screen screen;
  kx73::Renderer renderer(shiftJis);
  auto show = [&] {
    std::string bytes = renderer.frame(screen);
    checkSent(bytes, shiftJis);
    for (std::size_t at = 0; at < bytes.size(); at += 4 * cut) terminal.feed(std::string_view(bytes).substr(at, 4 * cut));
    std::string wrong = terminal.differences(screen);
    if (!wrong.empty()) std::fprintf(stderr, "%s", wrong.c_str());
    KX73_CHECK(wrong.empty());
  };
  show();
  screen.placeCursor(1, 1 + data[0] % 80);
  screen.print(input);
  show();
  std::size_t pos = 0;
  kx73::test::changeScreen(
      screen, [&] { return pos < input.size() ? static_cast<unsigned char>(input[pos++]) : 0; },
      static_cast<int>(input.size() / 2));
  show();
  return 0;
}
