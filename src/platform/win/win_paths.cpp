// Windows paths: UTF-16 conversions, the full form and the extended form.
#include "platform/win/win_paths.h"

#include <windows.h>

#include "platform/fatal.h"
#include "platform/file_texts.h"

namespace kx73 {
namespace {

// Turns the program's UTF-8 paths into the UTF-16 form handed to Windows calls, and back. A path
// for the system runs through systemPath, which has extendedPathOf resolve it with fullPathOf and
// add the prefix, then measures the result with fitsTheSystem. The limits therefore apply to the
// finished path, not to what the caller passed.
bool startsWith(std::wstring_view path, std::wstring_view prefix) { return path.substr(0, prefix.size()) == prefix; }

// \\?\ and \??\ (extended and NT forms) and \\.\ (devices): the system
// takes these as written.
bool isExtendedOrDevice(std::wstring_view path) {
  return startsWith(path, L"\\\\?\\") || startsWith(path, L"\\??\\") || startsWith(path, L"\\\\.\\");
}

}  // namespace

std::wstring toWide(std::string_view utf8) {
  if (utf8.empty()) return {};
  // The explicit length keeps a terminator out of n, so the string needs no trimming. Empty input
  // has returned already, because the call fails on a length of 0.
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string toUtf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring fullPathOf(const std::wstring& path) {
  if (path.empty()) return path;
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring out(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, out.data(), nullptr);
  // The sizing call counts the terminator, this one does not: "C:\x" gives 5, then 4. A result of
  // 5 or more means the buffer no longer sufficed, for instance after a change of current
  // directory.
  if (n == 0 || n >= out.size()) return path;
  out.resize(n);
  return out;
}

std::wstring extendedPathOf(const std::wstring& path) {
  if (path.empty() || isExtendedOrDevice(path)) return path;
  const std::wstring full = fullPathOf(path);
  if (isExtendedOrDevice(full)) return full;  // a device name: "NUL" is \\.\NUL
  if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
  if (startsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return full;  // nothing the system resolved to a full path
}

std::wstring plainPathOf(const std::wstring& path) {
  if (startsWith(path, L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
  // The colon test leaves prefixed paths without a drive letter, such as volume names, whole.
  if (startsWith(path, L"\\\\?\\") && path.size() >= 6 && path[5] == L':') return path.substr(4);
  return path;
}

bool fitsTheSystem(std::wstring_view path) {
  std::size_t component = 0;
  for (wchar_t c : path) {
    // Only "\" starts a new component, since "/" is an ordinary character in an extended path.
    component = c == L'\\' ? 0 : component + 1;
    if (component > longestComponent) return false;
  }
  return path.size() <= longestSystemPath;
}

std::wstring systemPath(const std::wstring& path) {
  std::wstring extended = extendedPathOf(path);
  if (!fitsTheSystem(extended)) fail(fatalText::pathTooLong);
  return extended;
}

std::wstring systemPath(const std::string& hostPath) { return systemPath(toWide(hostPath)); }

}  // namespace kx73
