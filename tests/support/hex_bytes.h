// Bytes as hex digits, two a byte ("82a0" for あ in CP932): for failure
// messages and logs, where Shift-JIS and control bytes stay readable.
#pragma once

#include <string>
#include <string_view>

namespace kx73::test {

inline std::string hexBytes(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace kx73::test
