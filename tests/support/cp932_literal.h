// Readable test texts: UTF-8 literals in the tests, CP932 bytes in the
// program. Converted with the C library's iconv, independently of the
// program's own conversions.
#pragma once

#include <string>
#include <string_view>

namespace kx73::test {

// CP932 bytes of a UTF-8 text; throws std::runtime_error when it has none.
std::string cp932(std::string_view utf8);
// UTF-8 of a CP932 text; throws std::runtime_error when it is not valid.
std::string fromCp932(std::string_view cp932Text);

}  // namespace kx73::test
