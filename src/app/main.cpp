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
#include "platform/files.h"
#include "platform/host.h"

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

// The message for a terminal the screen cannot be shown on.
Message terminalMessage(kx73::TerminalProblem problem) {
  switch (problem) {
    case kx73::TerminalProblem::TypeUnset: return Message::TermUnset;
    case kx73::TerminalProblem::TypeDumb: return Message::TermDumb;
    case kx73::TerminalProblem::NotATerminal:
    case kx73::TerminalProblem::None: break;
  }
  return Message::NeedsTerminal;
}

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
  const kx73::HostProcess host(argc, argv);
  const kx73::HostEnvironment& environment = host.environment();
  const kx73::TerminalEncoding encoding = host.encoding();
  const char* const kx73Variable = environment.kx73 ? environment.kx73->c_str() : nullptr;
  const auto orNull = [](const std::optional<std::string>& value) { return value ? value->c_str() : nullptr; };
  const kx73::Messages messages(
      kx73::messageLanguage(orNull(environment.lcAll), orNull(environment.lcMessages), orNull(environment.lang)),
      encoding);

  std::vector<const char*> arguments;
  for (const std::string& argument : host.arguments()) arguments.push_back(argument.c_str());
  const kx73::CommandLine line = kx73::parseCommandLine(arguments);
  switch (line.action) {
    case kx73::CommandAction::Help:
      std::fputs(kx73::helpText(messages).c_str(), stdout);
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

  if (const kx73::TerminalProblem problem = kx73::terminalProblem(environment);
      problem != kx73::TerminalProblem::None) {
    say(stderr, messages.text(terminalMessage(problem)));
    return 2;
  }
  const auto place = settingsPlace(line, kx73Variable, encoding, messages, placeStatus);
  if (!place) return placeStatus;

  kx73::EditorOutcome outcome;
  try {
    const std::unique_ptr<kx73::Terminal> terminal = kx73::makeTerminal(encoding);
    outcome = kx73::runEditor(*terminal, {place->homeDirectory, encoding, messages.language(),
                                          kx73::rescueDirectories(orNull(environment.tmpdir), orNull(environment.home)),
                                          place->settingsFile});
  } catch (const std::exception& error) {
    // The terminal is already given back; nothing was saved.
    say(stderr, messages.text(Message::Unexpected, {error.what()}));
    return 70;
  }

  if (outcome.signal != 0) {
    say(stderr, outcome.signal == SIGINT ? messages.text(Message::QuitWithCtrlC)
                                         : messages.text(Message::EndedBySignal, {kx73::signalName(outcome.signal)}));
    // On POSIX by that signal, so that a calling shell sees it (and a loop stops).
    return kx73::endAfterInterruption(outcome.signal, outcome.status);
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
