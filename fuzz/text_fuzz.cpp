// The text and number conversions on any bytes: the number parser always
// gives a finite value, conversions to integers stay in range, and the
// character operations agree with each other and lose no byte.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "platform/encoding.h"
#include "platform/text.h"

using namespace kx73;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const double x = parseNumber(text);
  KX73_CHECK(std::isfinite(x));
  const std::int16_t i16 = toInt16(x);
  KX73_CHECK(std::fabs(static_cast<double>(i16) - x) <= 0.5 || i16 == 32767 || i16 == -32768);
  // Full-width forms read back as the same number (while the full-width
  // text stays below the 128 bytes the parser looks at).
  const Text full = fullWidth(text);
  if (full.size() < 128) KX73_CHECK(parseNumber(full) == x || (std::isnan(x) && std::isnan(parseNumber(full))));
  KX73_CHECK(fullWidth(full) == full);
  KX73_CHECK(charCount(full) == charCount(text));

  const int chars = charCount(text);
  std::string joined;
  for (int i = 1; i <= chars; ++i) {
    Text c = midChars(text, i, 1);
    KX73_CHECK(c.size() == 1 || c.size() == 2);
    KX73_CHECK(findChars(text, c) >= 1 && findChars(text, c) <= i);
    joined += c;
  }
  joined += midChars(text, chars + 1);
  KX73_CHECK(joined == text);
  if (chars > 0) KX73_CHECK(lastChars(text, chars) == text);

  const Text right = trimRight(text);
  const Text left = trimLeft(text);
  KX73_CHECK(trimRight(right) == right);
  KX73_CHECK(trimLeft(left) == left);
  KX73_CHECK(text.substr(0, right.size()) == right);
  KX73_CHECK(text.substr(text.size() - left.size()) == left);
  for (std::size_t w : {std::size_t{0}, std::size_t{30}, std::size_t{40}}) KX73_CHECK(fixedField(text, w).size() == w);

  const std::string utf8 = cp932ToUtf8(text);
  KX73_CHECK(utf8.size() >= static_cast<std::size_t>(chars));
  return 0;
}
