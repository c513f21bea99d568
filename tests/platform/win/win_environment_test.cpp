// The Windows environment read in UTF-16 and handed on in the terminal's
// encoding, and the console's code page set to UTF-8 while the program runs.
#include "platform/win/win_environment.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace kx73 {
namespace {

TEST(WinEnvironment, ValuesInTheTerminalsEncoding) {
  struct Row {
    const wchar_t* value;  // nullptr: unset
    std::string utf8, shiftJis;
  };
  const Row rows[] = {
      {L"C:\\KX73", "C:\\KX73", "C:\\KX73"},
      // 表 (0x95 0x5C in CP932), half-width katakana, a character CP932 lacks.
      {L"D:\\\u8868\\\uFF76", "D:\\\xe8\xa1\xa8\\\xef\xbd\xb6", "D:\\\x95\x5c\\\xb6"},
      {L"E:\\\u00e9", "E:\\\xc3\xa9", "E:\\?"},
      // Beyond the Basic Multilingual Plane: one character, not two halves.
      {L"F:\\\U0001F600", "F:\\\xf0\x9f\x98\x80", "F:\\?"},
      {nullptr, "", ""},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"KX73_TEST_VALUE", row.value) || row.value == nullptr);
    bool set = true;
    EXPECT_EQ(environmentValue(L"KX73_TEST_VALUE", TerminalEncoding::Utf8, &set), row.utf8);
    EXPECT_EQ(set, row.value != nullptr);
    EXPECT_EQ(environmentValue(L"KX73_TEST_VALUE", TerminalEncoding::ShiftJis), row.shiftJis);
  }
  SetEnvironmentVariableW(L"KX73_TEST_VALUE", nullptr);
}

// Without a console there is no code page to change, and nothing breaks.
TEST(WinEnvironment, TheCodePageComesBack) {
  const UINT before = GetConsoleOutputCP();
  {
    ConsoleOutputInUtf8 utf8;
    if (before != 0) {
      EXPECT_EQ(GetConsoleOutputCP(), CP_UTF8);
      EXPECT_EQ(consoleEncoding(), TerminalEncoding::Utf8);
    }
  }
  EXPECT_EQ(GetConsoleOutputCP(), before);
}

}  // namespace
}  // namespace kx73
