/*
 * Both directions share one routine, which opens a converter for the call, converts the whole text
 * in one step and throws when iconv reports an error.
 */
#include "support/cp932_literal.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace kx73::test {

namespace {

std::string convert(std::string_view text, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  // Room for growth: a one-byte half-width katakana takes three bytes in UTF-8, and here gets
  // eight.
  std::string out(text.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv: text cannot be converted");
  // iconv lowers outLeft as it writes, so the difference is the length produced.
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

std::string cp932(std::string_view utf8) { return convert(utf8, "CP932", "UTF-8"); }
std::string fromCp932(std::string_view cp932Text) { return convert(cp932Text, "UTF-8", "CP932"); }

}  // namespace kx73::test
