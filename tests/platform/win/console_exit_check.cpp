// Every way out gives the console back: run on a console (under wine, in a
// pty), it sets the console to a known state, then runs itself as a child
// that takes the console as the editor does (UTF-8 output, the editor's
// screen buffer, its input mode, on the cells or the VT path) and leaves by
// its own way out, a crash, abort(), std::terminate or an uncaught
// exception. After each, both code pages, the input mode and the output
// mode must be as they were. (Which buffer is active is not told here:
// wine's console on a terminal shows one text for all its buffers.) Exit status 0 when all are, 77 without a
// console, 1 otherwise; what differs goes to stderr.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/host.h"
#include "platform/screen.h"
#include "platform/win/win_console_terminal.h"

namespace {

constexpr UINT knownInputCodePage = 437;
constexpr UINT knownOutputCodePage = 850;
constexpr DWORD knownInputMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
constexpr DWORD knownOutputMode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;

struct ConsoleState {
  UINT inputCodePage, outputCodePage;
  DWORD inputMode, outputMode;
};

HANDLE openConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

ConsoleState stateNow(HANDLE input, HANDLE output) {
  ConsoleState s{GetConsoleCP(), GetConsoleOutputCP(), 0, 0};
  GetConsoleMode(input, &s.inputMode);
  GetConsoleMode(output, &s.outputMode);
  return s;
}

[[noreturn]] void leaveBy(const std::string& way) {
  if (way == "crash") *static_cast<volatile int*>(nullptr) = 1;
  if (way == "abort") std::abort();
  if (way == "terminate") std::terminate();
  throw std::runtime_error("not caught");
}

int child(const std::string& way) {
  const kx73::HostProcess host(0, nullptr);  // as main: the console's output in UTF-8
  kx73::WinConsoleTerminal terminal;
  terminal.enter();
  kx73::Screen screen;
  screen.print("kx73cfg");
  terminal.present(screen);
  // The editor leaves the input code page alone; whatever changed it, a
  // crash gives it back too.
  SetConsoleCP(CP_UTF8);
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  GetConsoleMode(input, &mode);
  // The editor's console, or the check would prove nothing.
  if (GetConsoleCP() == knownInputCodePage || GetConsoleOutputCP() == knownOutputCodePage || mode == knownInputMode) {
    return 2;
  }
  std::fprintf(stderr, "  %s: entered (%s), output code page %u, input mode %#lx\n", way.c_str(),
               terminal.usesVirtualTerminal() ? "vt" : "cells", GetConsoleOutputCP(), mode);
  if (way == "leave") {  // as after ESC: the terminal's own way out
    terminal.leave();
    return 5;
  }
  leaveBy(way);
}

int parent(const wchar_t* self) {
  HANDLE input = openConsole(L"CONIN$");
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(input, &mode) || !GetConsoleMode(output, &mode)) {
    std::fputs("no console: skipped\n", stderr);
    return 77;
  }
  int failures = 0;
  for (const wchar_t* path : {L"cells", L"vt"}) {
    for (const char* way : {"leave", "crash", "abort", "terminate", "throw"}) {
      SetConsoleCP(knownInputCodePage);
      SetConsoleOutputCP(knownOutputCodePage);
      SetConsoleMode(input, knownInputMode);
      SetConsoleMode(output, knownOutputMode);

      SetEnvironmentVariableW(L"KX73_CONSOLE", path);
      std::wstring command = L"\"" + std::wstring(self) + L"\" " + std::wstring(way, way + std::strlen(way));
      STARTUPINFOW startup{};
      startup.cb = sizeof startup;
      PROCESS_INFORMATION process{};
      if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "FAIL %ls %s: could not start (%lu)\n", path, way, GetLastError());
        ++failures;
        continue;
      }
      WaitForSingleObject(process.hProcess, INFINITE);
      DWORD status = 0;
      GetExitCodeProcess(process.hProcess, &status);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);

      const ConsoleState now = stateNow(input, output);
      const bool ended = status != 0 && status != 2;
      const bool same = now.inputCodePage == knownInputCodePage && now.outputCodePage == knownOutputCodePage &&
                        now.inputMode == knownInputMode && now.outputMode == knownOutputMode;
      std::fprintf(stderr, "%s %ls %s: status %#lx; code pages %u/%u, modes %#lx/%#lx\n",
                   ended && same ? "ok  " : "FAIL", path, way, status, now.inputCodePage, now.outputCodePage,
                   now.inputMode, now.outputMode);
      if (!ended || !same) ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc > 1) {
    std::wstring way(argv[1]);
    return child(std::string(way.begin(), way.end()));
  }
  return parent(argv[0]);
}
