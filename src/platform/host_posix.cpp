// The host facility on POSIX systems: argv and getenv as they are, the
// locale's codeset for the encoding, the tty backend.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>

#include "platform/fatal.h"
#include "platform/file_texts.h"
#include "platform/host.h"
#include "platform/terminal/tty_terminal.h"

namespace kx73 {
namespace {

// Takes a snapshot of the program arguments and a fixed set of environment variables in
// HostProcess, then derives the terminal encoding from that snapshot. The free functions stand
// apart from it and keep no state: they judge the terminal, name signals and answer questions
// about paths. An unset variable stays distinct from an empty one, as nullopt here and as a null
// pointer once passed through orNull.
std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// The pointer borrows the optional's own text, so it is valid only while that optional is alive
// and unchanged.
const char* orNull(const std::optional<std::string>& value) { return value ? value->c_str() : nullptr; }

}  // namespace

HostProcess::HostProcess(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
  // The values are matched by position, so their order here must stay that of the fields they
  // fill. This has to come before the encoding is worked out, which reads three of them.
  environment_ = {variable("KX73"),        variable("TERM"), variable("LC_ALL"), variable("LC_MESSAGES"),
                  variable("LC_CTYPE"),    variable("LANG"), variable("TMPDIR"), variable("HOME")};
  encoding_ = terminalEncodingFromEnvironment(orNull(environment_.lcAll), orNull(environment_.lcCtype),
                                              orNull(environment_.lang));
}

HostProcess::~HostProcess() = default;

TerminalProblem terminalProblem(const HostEnvironment& environment) {
  // The type is checked before the descriptors: with TERM unset and the output redirected, the
  // answer is TypeUnset, not NotATerminal.
  if (!environment.terminalType || environment.terminalType->empty()) return TerminalProblem::TypeUnset;
  if (*environment.terminalType == "dumb") return TerminalProblem::TypeDumb;
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return TerminalProblem::NotATerminal;
  return TerminalProblem::None;
}

std::unique_ptr<Terminal> makeTerminal(TerminalEncoding encoding) { return std::make_unique<TtyTerminal>(encoding); }

// There is no return statement, so this relies on endBySignal not coming back.
int endAfterInterruption(int signal, int) { endBySignal(signal); }

std::string signalName(int signal) {
  switch (signal) {
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    case SIGQUIT: return "SIGQUIT";
    case SIGTERM: return "SIGTERM";
    case SIGPIPE: return "SIGPIPE";
    case SIGALRM: return "SIGALRM";
    case SIGUSR1: return "SIGUSR1";
    case SIGUSR2: return "SIGUSR2";
    default: return "signal " + std::to_string(signal);
  }
}

std::string currentDirectory() {
  // With a null buffer getcwd allocates the text itself, hence the release through free. A failure
  // gives an empty string.
  const std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  return cwd ? std::string(cwd.get()) : std::string();
}

PathKind pathKind(const std::string& path) {
  // "name/" would fail for a file: the question is what the name is.
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  struct stat st {};
  // stat follows links, so a link to a directory counts as Directory and a dangling link as
  // Missing. An empty path asks about the current directory.
  if (::stat(name.empty() ? "." : name.c_str(), &st) != 0) {
    // Longer than the system takes: reported as such, not as missing.
    if (errno == ENAMETOOLONG) fail(fatalText::pathTooLong);
    return PathKind::Missing;
  }
  if (S_ISDIR(st.st_mode)) return PathKind::Directory;
  if (S_ISREG(st.st_mode)) return PathKind::File;
  return PathKind::Other;
}

std::string absolutePath(const std::string& path) {
  return absolutePosixPath(path, !path.empty() && path.front() == '/' ? std::string() : currentDirectory());
}

HostPathParts splitHostPath(std::string_view path) {
  // "a//b" gives "a" and "b", "a/" gives "a" and an empty name, and a bare "b" gives an empty
  // directory.
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {{}, std::string(path)};
  std::string_view directory = path.substr(0, slash);
  while (directory.size() > 1 && directory.back() == '/') directory.remove_suffix(1);
  // "/KX73.DTF" lies in "/".
  return {directory.empty() ? "/" : std::string(directory), std::string(path.substr(slash + 1))};
}

}  // namespace kx73
