// Paths as the Windows calls take them: UTF-16 from the program's UTF-8 and
// back, and the full form the system resolves. Shared by the file layer and
// the host facility, so that both name a file the same way.
#pragma once

#include <string>
#include <string_view>

namespace kx73 {

std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view wide);
bool isSeparator(wchar_t c);
// The full form of `path` as the system resolves it; the path itself when
// the system cannot, and "" for "".
std::wstring fullPathOf(const std::wstring& path);

}  // namespace kx73
