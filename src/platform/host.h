// What the program needs of its system, behind one header: its arguments,
// the environment as the editor reads it, the encoding of its printed
// lines, whether it has a terminal and which backend drives it, the
// current directory and what a path names. One implementation per system
// (host_posix.cpp, win/win_host.cpp), chosen by CMake; nothing above the
// platform layer asks which system it runs on.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/encoding.h"
#include "platform/terminal.h"

namespace kx73 {

// The variables the program reads, each nullopt when unset. Values are in
// the host's encoding: bytes as they are on POSIX; on Windows read as
// UTF-16 and converted to the encoding of the printed lines.
struct HostEnvironment {
  std::optional<std::string> kx73;
  std::optional<std::string> terminalType;  // TERM
  std::optional<std::string> lcAll, lcMessages, lcCtype, lang;
  std::optional<std::string> tmpdir, home;
};

// The process as main meets it, read once. While it lives, the console
// takes the printed lines in `encoding()` (on Windows the output code page
// is switched to UTF-8 and put back at the end; POSIX needs nothing).
class HostProcess {
 public:
  HostProcess(int argc, char** argv);
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  // The arguments after the program's name: argv as it is on POSIX; on
  // Windows the command line read as UTF-16 and converted to UTF-8.
  const std::vector<std::string>& arguments() const { return arguments_; }
  const HostEnvironment& environment() const { return environment_; }
  // What the terminal, the host names and the printed lines speak.
  TerminalEncoding encoding() const { return encoding_; }

 private:
  std::vector<std::string> arguments_;
  HostEnvironment environment_;
  TerminalEncoding encoding_ = TerminalEncoding::Utf8;
  [[maybe_unused]] unsigned savedOutputCodePage_ = 0;  // Windows: the console's, to put back; unused on POSIX
};

// Why the editor's screen cannot be shown here, if it cannot.
enum class TerminalProblem {
  None,
  TypeUnset,      // TERM unset or empty (POSIX)
  TypeDumb,       // TERM=dumb (POSIX)
  NotATerminal,   // stdin or stdout is no terminal (no console on Windows)
};
TerminalProblem terminalProblem(const HostEnvironment& environment);

// The terminal backend of this system, not yet entered.
std::unique_ptr<Terminal> makeTerminal(TerminalEncoding encoding);

// After the editor was interrupted (`signal`, with the terminal given
// back): on POSIX the process ends by that signal itself, so that a
// calling shell sees it; where there are no such signals it returns
// `status` for main to end with.
int endAfterInterruption(int signal, int status);

// Signal names for the messages: "SIGTERM", or "signal 40".
std::string signalName(int signal);

// The current directory as a full host path; empty when the system cannot
// say.
std::string currentDirectory();

// What a host path names, links followed. A trailing separator does not
// change the question ("file/" is still the file). Throws FatalError
// (fatalText::pathTooLong) when the system refuses the path as too long.
enum class PathKind { Missing, Directory, File, Other };
PathKind pathKind(const std::string& path);

// The full form of a host path, for what the program prints: the current
// directory in front of a relative one, no "." component, no doubled or
// trailing separator (a root stays). An empty path names the current
// directory.
std::string absolutePath(const std::string& path);

// A host path as directory and last component. The directory keeps no
// separator at its end, except a root ("/", "C:\"); it is empty for a bare
// name.
struct HostPathParts {
  std::string directory;
  std::string name;
};
HostPathParts splitHostPath(std::string_view path);

// The POSIX rule of absolutePath, with the current directory given: apart
// so that its cases are tested on every system.
std::string absolutePosixPath(std::string_view path, std::string_view currentDirectory);

}  // namespace kx73
