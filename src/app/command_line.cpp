// The command line and the place of the settings. An argument wins over
// KX73, KX73 over the current directory; whichever names the directory, the
// editor then looks for KX73SP.DTF and KX73.DTF there as always.
#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "settings/settings_file.h"

namespace kx73 {
namespace {

namespace fs = std::filesystem;

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// A directory as the editor names it: a backslash after its last character
// (counted as Shift-JIS, so a trail byte 0x5C is no backslash).
Text asHomeDirectory(std::string_view directory) {
  Text home(directory);
  if (!home.empty() && lastChars(home, 1) != "\\") home += '\\';
  return home;
}

// The absolute, tidied form of a host directory, for messages.
std::string absoluteDirectory(const std::string& hostDirectory) {
  std::error_code error;
  fs::path path = fs::absolute(hostDirectory.empty() ? fs::path(".") : fs::path(hostDirectory), error);
  if (error) return hostDirectory;
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

bool isSettingsFileName(std::string_view name) {
  return sameIgnoringCase(name, userSettingsName) || sameIgnoringCase(name, defaultSettingsName);
}

CommandLine parseCommandLine(std::span<const char* const> arguments) {
  CommandLine line;
  bool check = false;
  bool optionsEnded = false;
  int places = 0;
  for (const char* argument : arguments) {
    std::string_view a(argument);
    if (!optionsEnded && a == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (a == "-h" || a == "--help")) {
      line.action = CommandAction::Help;
      return line;
    } else if (!optionsEnded && a == "--version") {
      line.action = CommandAction::Version;
      return line;
    } else if (!optionsEnded && a == "--check") {
      check = true;
    } else if (!optionsEnded && a.size() > 1 && a[0] == '-') {
      line.action = CommandAction::UsageError;
      line.unknownOption = std::string(a);
      return line;
    } else if (++places == 1) {
      line.place = std::string(a);
    }
  }
  if (places > 1) {
    line.action = CommandAction::UsageError;
    line.place.reset();
    return line;
  }
  line.action = check ? CommandAction::Check : CommandAction::Edit;
  return line;
}

SettingsPlace findSettingsPlace(const std::optional<std::string>& argument, const char* home,
                                TerminalEncoding encoding) {
  SettingsPlace place;
  std::error_code error;
  if (argument) {
    place.subject = *argument;
    const fs::path path(*argument);
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status)) {
      place.homeDirectory = asHomeDirectory(*argument);
    } else if (fs::exists(status)) {
      if (!fs::is_regular_file(status) || !isSettingsFileName(path.filename().string())) {
        place.problem = PlaceProblem::NotASettingsFileName;
        return place;
      }
      place.homeDirectory = asHomeDirectory(path.parent_path().string());
    } else {
      place.problem = PlaceProblem::NoSuchPath;
      return place;
    }
  } else if (home != nullptr && *home != '\0') {
    place.subject = home;
    place.homeDirectory = asHomeDirectory(home);
    const fs::file_status status = fs::status(hostPath(place.homeDirectory, encoding), error);
    if (!fs::exists(status)) {
      place.problem = PlaceProblem::HomeMissing;
      return place;
    }
    if (!fs::is_directory(status)) {
      place.problem = PlaceProblem::HomeNotADirectory;
      return place;
    }
  }
  place.searchedDirectory = absoluteDirectory(hostPath(place.homeDirectory, encoding));
  const auto chosen = chooseSettingsFile(place.homeDirectory, encoding);
  const auto found = chosen ? findFile(*chosen, encoding) : std::nullopt;
  if (!found) {
    place.problem = PlaceProblem::NoSettingsFile;
    return place;
  }
  place.settingsFile = *found;
  return place;
}

int placeProblemStatus(PlaceProblem problem) {
  switch (problem) {
    case PlaceProblem::None: return 0;
    case PlaceProblem::NotASettingsFileName: return 2;
    case PlaceProblem::NoSuchPath:
    case PlaceProblem::HomeMissing:
    case PlaceProblem::HomeNotADirectory:
    case PlaceProblem::NoSettingsFile: return 1;
  }
  return 1;
}

}  // namespace kx73
