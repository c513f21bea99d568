// The host facility on Windows. The arguments and the environment are
// UTF-16 and read as such; paths are looked at through the wide calls from
// UTF-16, never through the ANSI code page or the C runtime's stat.
#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "platform/fatal.h"
#include "platform/file_texts.h"
#include "platform/host.h"
#include "platform/win/win_console_state.h"
#include "platform/win/win_console_terminal.h"
#include "platform/win/win_environment.h"
#include "platform/win/win_paths.h"

namespace kx73 {
namespace {

// The full form of a host path, "" being the current directory.
std::wstring fullFormOf(const std::string& path) { return fullPathOf(toWide(path.empty() ? std::string(".") : path)); }

// A full path without the separators at its end; "C:\" and "\\" stay.
std::wstring withoutTrailingSeparators(std::wstring path) {
  while (path.size() > 3 && isSeparator(path.back())) path.pop_back();
  return path;
}

std::optional<std::string> variable(const wchar_t* name, TerminalEncoding encoding) {
  bool set = false;
  std::string value = environmentValue(name, encoding, &set);
  return set ? std::optional<std::string>(std::move(value)) : std::nullopt;
}

}  // namespace

HostProcess::HostProcess(int, char**) : savedOutputCodePage_(GetConsoleOutputCP()) {
  // The console as found, for the ways out that skip the destructor (a
  // crash, abort()): taken before the code page changes.
  static const ConsoleHold wholeRun;
  // The printed lines are UTF-8, as Windows host paths are here; a console
  // that cannot take code page 65001 keeps its own, and consoleEncoding
  // then says which.
  if (savedOutputCodePage_ != 0 && savedOutputCodePage_ != CP_UTF8 && IsValidCodePage(CP_UTF8)) {
    SetConsoleOutputCP(CP_UTF8);
  }
  encoding_ = consoleEncoding();
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> argv(CommandLineToArgvW(GetCommandLineW(), &count),
                                                          &LocalFree);
  for (int i = 1; argv && i < count; ++i) arguments_.push_back(toUtf8(argv.get()[i]));
  environment_ = {variable(L"KX73", encoding_),     std::nullopt,
                  variable(L"LC_ALL", encoding_),   variable(L"LC_MESSAGES", encoding_),
                  variable(L"LC_CTYPE", encoding_), variable(L"LANG", encoding_),
                  variable(L"TMPDIR", encoding_),   variable(L"HOME", encoding_)};
}

HostProcess::~HostProcess() {
  if (savedOutputCodePage_ != 0 && GetConsoleOutputCP() != savedOutputCodePage_) {
    SetConsoleOutputCP(savedOutputCodePage_);
  }
}

// The console has no terminal type to check.
TerminalProblem terminalProblem(const HostEnvironment&) {
  return haveConsole() ? TerminalProblem::None : TerminalProblem::NotATerminal;
}

std::unique_ptr<Terminal> makeTerminal(TerminalEncoding) { return std::make_unique<WinConsoleTerminal>(); }

// No signal to end by: the console backend's statuses (130 after Ctrl-C,
// 129 after a close) are the program's.
int endAfterInterruption(int, int status) { return status; }

// The console backend reports Ctrl-C as 2 and a closed console as 1.
std::string signalName(int signal) {
  switch (signal) {
    case 1: return "SIGHUP";
    case 2: return "SIGINT";
    case 15: return "SIGTERM";
    default: return "signal " + std::to_string(signal);
  }
}

std::string currentDirectory() {
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return {};
  std::wstring path(n, L'\0');
  const DWORD length = GetCurrentDirectoryW(n, path.data());
  if (length == 0 || length >= n) return {};
  path.resize(length);
  return toUtf8(withoutTrailingSeparators(path));
}

PathKind pathKind(const std::string& path) {
  const std::wstring full = systemPath(withoutTrailingSeparators(fullFormOf(path)));
  const DWORD attributes = GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (GetLastError() == ERROR_FILENAME_EXCED_RANGE) fail(fatalText::pathTooLong);
    return PathKind::Missing;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Directory;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return PathKind::Other;
  return PathKind::File;
}

std::string absolutePath(const std::string& path) { return toUtf8(withoutTrailingSeparators(fullFormOf(path))); }

HostPathParts splitHostPath(std::string_view path) {
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] != '\\' && path[end - 1] != '/' && !(end == 2 && path[1] == ':')) --end;
  std::string directory(path.substr(0, end));
  const std::string name(path.substr(end));
  // "C:\" and "C:" keep their form; "dir\" loses its separator.
  while (directory.size() > 1 && (directory.back() == '\\' || directory.back() == '/') &&
         !(directory.size() == 3 && directory[1] == ':')) {
    directory.pop_back();
  }
  return {directory, name};
}

}  // namespace kx73
