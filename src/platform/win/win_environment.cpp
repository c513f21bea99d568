// The Windows environment is UTF-16: a value is converted once, here, into
// the encoding the rest of the editor works in.
#include "platform/win/win_environment.h"

#include <windows.h>

#include <vector>

namespace kx73 {

ConsoleOutputInUtf8::ConsoleOutputInUtf8() : saved_(GetConsoleOutputCP()) {
  // A saved_ of 0 means there is no console code page to read, and then neither this nor the
  // destructor sets one.
  if (saved_ != 0 && saved_ != CP_UTF8 && IsValidCodePage(CP_UTF8)) SetConsoleOutputCP(CP_UTF8);
}

ConsoleOutputInUtf8::~ConsoleOutputInUtf8() {
  // Comparing with the current code page skips the call when no switch took place.
  if (saved_ != 0 && GetConsoleOutputCP() != saved_) SetConsoleOutputCP(saved_);
}

TerminalEncoding consoleEncoding() {
  return GetConsoleOutputCP() == 932 ? TerminalEncoding::ShiftJis : TerminalEncoding::Utf8;
}

std::string environmentValue(const wchar_t* name, TerminalEncoding encoding, bool* set) {
  if (set) *set = false;
  DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::vector<wchar_t> value(size);
  DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  // The first call's size counts the closing null, this length does not, so a length of size or
  // more means the value grew between the calls. A variable set to an empty text has length 0 and
  // counts as unset.
  if (length == 0 || length >= size) return {};
  if (set) *set = true;
  std::string out;
  for (DWORD i = 0; i < length; ++i) {
    char32_t cp = value[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && value[i + 1] >= 0xDC00 && value[i + 1] <= 0xDFFF) {
      // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; ++i steps over the second
      // half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (value[++i] - 0xDC00);
    }
    if (encoding == TerminalEncoding::Utf8) {
      appendUtf8(out, cp);
    } else if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      out += codePointToCp932(cp).value_or("?");
    }
  }
  return out;
}

}  // namespace kx73
