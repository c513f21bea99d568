// Both edges of the terminal on any bytes. Keys: bytes fed to the key
// decoder in chunks at advancing times give only well-formed key texts,
// and nothing stays undecided once the clock has moved on. Frames: a screen
// printed full of any bytes renders to nothing but control sequences and
// printable text (valid UTF-8 without C1 controls, or CP932 bytes), and an
// unchanged screen renders to nothing.
//
//   byte 0        bit 0: Shift-JIS terminal; bit 1: frames instead of keys
//   the rest      keys: chunks of [length, delay ms, bytes...]
//                 frames: runs of [row, column, colour, length, bytes...]
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "platform/encoding.h"
#include "platform/screen.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/renderer.h"
#include "platform/text.h"

using namespace kx73;

namespace {

void checkKey(const KeyText& key, bool shiftJis) {
  KX73_CHECK(key.size() == 1 || key.size() == 2);
  const auto first = static_cast<unsigned char>(key[0]);
  if (key.size() == 1) {
    KX73_CHECK(!isLeadByte(first));
    return;
  }
  if (first == 0) return;  // an extended key and its code
  KX73_CHECK(isLeadByte(first));
  // From a UTF-8 terminal only whole CP932 characters arrive.
  if (!shiftJis) KX73_CHECK(cp932CharToUtf8(key).has_value());
}

void fuzzKeys(std::string_view in, bool shiftJis) {
  KeyDecoder::Options options;
  options.shiftJis = shiftJis;
  KeyDecoder decoder(options);
  std::int64_t now = 0;
  std::size_t pos = 0;
  while (pos < in.size()) {
    const std::size_t len = static_cast<unsigned char>(in[pos++]) % 16;
    now += static_cast<unsigned char>(pos < in.size() ? in[pos++] : 0);
    decoder.feed(in.substr(std::min(pos, in.size()), len), now);
    pos += len;
    while (auto key = decoder.next(now)) checkKey(*key, shiftJis);
  }
  // Long after the last byte, every prefix is settled.
  now += 10'000'000;
  int settled = 0;
  while (auto key = decoder.next(now)) {
    checkKey(*key, shiftJis);
    KX73_CHECK(++settled <= 100000);
  }
  KX73_CHECK(decoder.timeoutMs(now) == -1);
}

// Control sequences are CSI only; everything between them is text.
void checkTerminalBytes(std::string_view out, bool shiftJis) {
  std::size_t i = 0;
  std::string text;
  while (i < out.size()) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == 0x1b) {
      KX73_CHECK(i + 1 < out.size() && out[i + 1] == '[');
      i += 2;
      while (i < out.size() && static_cast<unsigned char>(out[i]) >= 0x20 &&
             static_cast<unsigned char>(out[i]) <= 0x3f)
        ++i;
      KX73_CHECK(i < out.size());
      const auto final = static_cast<unsigned char>(out[i]);
      KX73_CHECK(final >= 0x40 && final <= 0x7e);
      ++i;
      continue;
    }
    KX73_CHECK(b >= 0x20 && b != 0x7f);
    text += out[i++];
  }
  if (shiftJis) return;
  // Valid UTF-8, no C1 controls, no surrogates.
  for (std::size_t k = 0; k < text.size();) {
    const auto c = static_cast<unsigned char>(text[k]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    KX73_CHECK(n != 0 && k + n <= text.size());
    char32_t cp = n == 1 ? c : c & (0x7f >> n);
    for (std::size_t j = 1; j < n; ++j) {
      const auto t = static_cast<unsigned char>(text[k + j]);
      KX73_CHECK((t & 0xc0) == 0x80);
      cp = (cp << 6) | (t & 0x3f);
    }
    KX73_CHECK(!(cp >= 0x80 && cp <= 0x9f) && !(cp >= 0xd800 && cp <= 0xdfff) && cp <= 0x10ffff);
    k += n;
  }
}

void fuzzFrames(std::string_view in, bool shiftJis) {
  Renderer renderer(shiftJis);
  Screen screen(24);
  std::size_t pos = 0;
  auto next = [&]() -> unsigned char { return pos < in.size() ? static_cast<unsigned char>(in[pos++]) : 0; };
  while (pos < in.size()) {
    const int row = 1 + next() % 24;
    const int column = 1 + next() % 80;
    const unsigned char attr = next();
    const std::size_t len = next() % 64;
    screen.placeCursor(row, column, (attr & 0x80) != 0);
    screen.setColour(attr & 7);
    screen.print(in.substr(std::min(pos, in.size()), len));
    pos += len;
    if (attr & 0x40) {
      checkTerminalBytes(renderer.frame(screen), shiftJis);
      KX73_CHECK(renderer.frame(screen).empty());
    }
  }
  if (screen.scrollCount() == 0) checkTerminalBytes(renderer.frame(screen), shiftJis);
  renderer.invalidate();
  checkTerminalBytes(renderer.frame(screen), shiftJis);
  checkTerminalBytes(renderer.tooSmallNotice(), shiftJis);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool shiftJis = data[0] & 1;
  if (data[0] & 2) {
    fuzzFrames(in, shiftJis);
  } else {
    fuzzKeys(in, shiftJis);
  }
  return 0;
}
