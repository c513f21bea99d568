// kx73cfg: the settings editor. Reads the command line and the environment
// once, refuses what cannot work before it touches the terminal, runs the
// editor or the check, and says afterwards what happened.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "app/check_mode.h"
#include "app/command_line.h"
#include "app/messages.h"
#include "app/run_editor.h"
#include "platform/fatal.h"
#ifdef _WIN32
#include "platform/win/win_console_terminal.h"
#include "platform/win/win_environment.h"
#else
#include <unistd.h>

#include "platform/terminal/tty_terminal.h"
#endif

namespace {

using kx73::Message;

void say(std::FILE* stream, const std::string& line) {
  std::fputs((line + "\n").c_str(), stream);
  std::fflush(stream);
}

// The message for a settings place that cannot be used.
std::string placeMessage(const kx73::Messages& messages, const kx73::SettingsPlace& place) {
  switch (place.problem) {
    case kx73::PlaceProblem::NotASettingsFileName: return messages.text(Message::NotASettingsFileName, {place.subject});
    case kx73::PlaceProblem::NotARegularFile: return messages.text(Message::NotARegularFile, {place.subject});
    case kx73::PlaceProblem::NoSuchPath: return messages.text(Message::NoSuchPath, {place.subject});
    case kx73::PlaceProblem::HomeMissing: return messages.text(Message::HomeMissing, {place.subject});
    case kx73::PlaceProblem::HomeNotADirectory: return messages.text(Message::HomeNotADirectory, {place.subject});
    case kx73::PlaceProblem::NoSettingsFile:
    case kx73::PlaceProblem::None: break;
  }
  return messages.text(Message::NoSettingsFile, {place.searchedDirectory});
}

#ifndef _WIN32  // the Windows console has no terminal type
// A terminal type that cannot show the screen: none at all, or "dumb".
bool terminalTypeUnusable(const char* term, const kx73::Messages& messages) {
  if (term == nullptr || *term == '\0') {
    say(stderr, messages.text(Message::TermUnset));
    return true;
  }
  if (std::string_view(term) == "dumb") {
    say(stderr, messages.text(Message::TermDumb));
    return true;
  }
  return false;
}
#endif

// Where the settings are, or nothing after saying on stderr why there is
// no place to use; `status` is then the one to end with. A path the system
// refuses (longer than it takes) ends with the fatal report's lines.
std::optional<kx73::SettingsPlace> settingsPlace(const kx73::CommandLine& line, const char* kx73Variable,
                                                 kx73::TerminalEncoding encoding, const kx73::Messages& messages,
                                                 int& status) {
  try {
    kx73::SettingsPlace place = kx73::findSettingsPlace(line.place, kx73Variable, encoding);
    if (place.problem == kx73::PlaceProblem::None) return place;
    say(stderr, placeMessage(messages, place));
    status = kx73::placeProblemStatus(place.problem);
  } catch (const kx73::FatalError& error) {
    if (line.action == kx73::CommandAction::Check) {
      // For the check a path the system refuses is a file that does not load.
      const kx73::CheckReport report = kx73::checkRefused(
          line.place ? *line.place : kx73Variable != nullptr ? kx73Variable : ".", error, messages);
      std::fputs(report.text.c_str(), stdout);
      status = report.status;
    } else {
      status = kx73::reportFatal(nullptr, error, encoding);
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // The console prints UTF-8 while the program runs; the environment is
  // UTF-16 and is read in that encoding.
  const kx73::ConsoleOutputInUtf8 utf8Output;
  const kx73::TerminalEncoding encoding = kx73::consoleEncoding();
  bool kx73Set = false;
  const std::string kx73Value = kx73::environmentValue(L"KX73", encoding, &kx73Set);
  const char* const kx73Variable = kx73Set ? kx73Value.c_str() : nullptr;
#else
  const kx73::TerminalEncoding encoding =
      kx73::terminalEncodingFromEnvironment(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  const char* const kx73Variable = std::getenv("KX73");
#endif
  const kx73::Messages messages(
      kx73::messageLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")), encoding);

  const kx73::CommandLine line = kx73::parseCommandLine({argv + (argc > 0 ? 1 : 0), argv + argc});
  switch (line.action) {
    case kx73::CommandAction::Help:
      std::fputs(kx73::helpText().data(), stdout);
      return 0;
    case kx73::CommandAction::Version:
      std::puts("kx73cfg " KX73CFG_VERSION);
      return 0;
    case kx73::CommandAction::UsageError:
      say(stderr, line.unknownOption.empty() ? messages.text(Message::TooManyArguments)
                                             : messages.text(Message::UnknownOption, {line.unknownOption}));
      say(stderr, messages.text(Message::Usage));
      return 2;
    case kx73::CommandAction::Check:
    case kx73::CommandAction::Edit: break;
  }

  int placeStatus = 0;
  if (line.action == kx73::CommandAction::Check) {
    const auto place = settingsPlace(line, kx73Variable, encoding, messages, placeStatus);
    if (!place) return placeStatus;
    const kx73::CheckReport report = kx73::checkSettings(*place, messages);
    std::fputs(report.text.c_str(), stdout);
    return report.status;
  }

#ifdef _WIN32
  if (!kx73::haveConsole()) {
#else
  if (terminalTypeUnusable(std::getenv("TERM"), messages)) return 2;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
#endif
    say(stderr, messages.text(Message::NeedsTerminal));
    return 2;
  }
  const auto place = settingsPlace(line, kx73Variable, encoding, messages, placeStatus);
  if (!place) return placeStatus;

  kx73::EditorOutcome outcome;
  try {
#ifdef _WIN32
    kx73::WinConsoleTerminal terminal;
#else
    kx73::TtyTerminal terminal(encoding);
#endif
    outcome = kx73::runEditor(terminal, {place->homeDirectory, encoding, messages.language(),
                                         kx73::rescueDirectories(std::getenv("TMPDIR"), std::getenv("HOME"))});
  } catch (const std::exception& error) {
    // The terminal is already given back; nothing was saved.
    say(stderr, messages.text(Message::Unexpected, {error.what()}));
    return 70;
  }

  if (outcome.signal != 0) {
    say(stderr, outcome.signal == SIGINT ? messages.text(Message::QuitWithCtrlC)
                                         : messages.text(Message::EndedBySignal, {kx73::signalName(outcome.signal)}));
#ifdef _WIN32
    return outcome.status;  // no signal to end by: 130 after Ctrl-C, 129 after a close
#else
    // By that signal, so that a calling shell sees it (and a loop stops).
    kx73::endBySignal(outcome.signal);
#endif
  }
  if (outcome.status == 0 && !outcome.writtenFile.empty()) {
    say(stdout, messages.text(Message::Saved, {outcome.writtenFile}));
  } else if (outcome.status == 0) {
    // The file went away between the look-up and the load.
    say(stderr, messages.text(Message::NoSettingsFile, {place->searchedDirectory}));
    return 1;
  }
  return outcome.status;
}
