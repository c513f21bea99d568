// Windows paths in the form every call is given: full, normalised, and
// extended (\\?\), which the system takes at any length and exactly as
// written; and back to the form the user knows.
#include "platform/win/win_paths.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/fatal.h"
#include "platform/file_texts.h"
#include "support/fatal_message.h"

namespace kx73 {
namespace {

std::wstring currentDirectory() {
  std::wstring path(GetCurrentDirectoryW(0, nullptr), L'\0');
  path.resize(GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data()));
  if (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

TEST(WinPaths, TheExtendedFormIsTheFullPathWithItsPrefix) {
  const std::wstring here = currentDirectory();
  const struct {
    std::wstring path, extended;
  } rows[] = {
      {L"C:\\KX73\\KX73SP.DTF", L"\\\\?\\C:\\KX73\\KX73SP.DTF"},
      {L"C:\\", L"\\\\?\\C:\\"},
      {L"C:\\KX73\\", L"\\\\?\\C:\\KX73\\"},
      {L"C:/KX73/kx73sp.dtf", L"\\\\?\\C:\\KX73\\kx73sp.dtf"},
      {L"C:\\KX73\\.\\OLD\\..\\KX73SP.DTF", L"\\\\?\\C:\\KX73\\KX73SP.DTF"},
      {L"C:\\KX73\\\\KX73SP.DTF", L"\\\\?\\C:\\KX73\\KX73SP.DTF"},
      {L"\\\\server\\share\\KX73\\KX73SP.DTF", L"\\\\?\\UNC\\server\\share\\KX73\\KX73SP.DTF"},
      {L"//server/share/KX73/../KX73SP.DTF", L"\\\\?\\UNC\\server\\share\\KX73SP.DTF"},
      // Already extended, or a device: the system takes them as written.
      {L"\\\\?\\C:\\KX73\\..\\KX73SP.DTF", L"\\\\?\\C:\\KX73\\..\\KX73SP.DTF"},
      {L"\\\\?\\UNC\\server\\share\\KX73SP.DTF", L"\\\\?\\UNC\\server\\share\\KX73SP.DTF"},
      {L"\\\\.\\CON", L"\\\\.\\CON"},
      // Relative: the current directory in front, ".." resolved.
      {L"KX73SP.DTF", L"\\\\?\\" + here + L"\\KX73SP.DTF"},
      {L"GAME\\..\\KX73\\KX73SP.DTF", L"\\\\?\\" + here + L"\\KX73\\KX73SP.DTF"},
      {L"", L""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(extendedPathOf(row.path), row.extended) << toUtf8(row.path);
  }
}

TEST(WinPaths, ThePlainFormIsTheOneTheUserKnows) {
  const struct {
    std::wstring path, plain;
  } rows[] = {
      {L"\\\\?\\C:\\KX73\\KX73SP.DTF", L"C:\\KX73\\KX73SP.DTF"},
      {L"\\\\?\\C:\\", L"C:\\"},
      {L"\\\\?\\UNC\\server\\share\\KX73SP.DTF", L"\\\\server\\share\\KX73SP.DTF"},
      {L"C:\\KX73\\KX73SP.DTF", L"C:\\KX73\\KX73SP.DTF"},
      {L"\\\\server\\share\\KX73SP.DTF", L"\\\\server\\share\\KX73SP.DTF"},
      // A volume by its GUID has no plainer form.
      {L"\\\\?\\Volume{0b1c}\\KX73SP.DTF", L"\\\\?\\Volume{0b1c}\\KX73SP.DTF"},
      {L"\\\\.\\CON", L"\\\\.\\CON"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(plainPathOf(row.path), row.plain) << toUtf8(row.path);
  }
}

// An extended path of exactly `length` characters, in components of at most 200.
std::wstring extendedPathOfLength(std::size_t length) {
  std::wstring path = L"\\\\?\\C:";
  while (path.size() < length) {
    std::size_t part = std::min<std::size_t>(200, length - path.size() - 1);
    if (length - path.size() - 1 - part == 1) --part;  // no last component of nothing
    path += L"\\" + std::wstring(part, L'd');
  }
  return path;
}

TEST(WinPaths, WhatTheSystemTakes) {
  const std::wstring prefix = L"\\\\?\\C:\\";
  const struct {
    const char* name;
    std::wstring path;
    bool fits;
  } rows[] = {
      {"a component of 255", prefix + std::wstring(255, L'n'), true},
      {"a component of 256", prefix + std::wstring(256, L'n'), false},
      {"a component of 256 inside", prefix + std::wstring(256, L'd') + L"\\KX73SP.DTF", false},
      {"32766 in all", extendedPathOfLength(32766), true},
      {"32767 in all", extendedPathOfLength(32767), false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(fitsTheSystem(row.path), row.fits) << row.name;
  }
  EXPECT_EQ(test::fatalMessage([] { systemPath(L"C:\\" + std::wstring(256, L'n')); }), fatalText::pathTooLong);
}

}  // namespace
}  // namespace kx73
