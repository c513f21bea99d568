// The command line and the place of the settings. An argument wins over
// KX73, KX73 over the current directory; whichever names the directory, the
// editor then looks for KX73SP.DTF and KX73.DTF there as always.
#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "app/run_editor.h"
#include "platform/files.h"
#include "platform/host.h"
#include "settings/settings_file.h"

namespace kx73 {
namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The cast to unsigned char is needed because std::toupper is undefined for negative
           // values, which bytes of 0x80 and up have where char is signed. The size test comes
           // first because std::equal takes its length from `a` alone and would read past a
           // shorter `b`.
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// A directory named with "/" at its end ("/" stays).
std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

bool isSettingsFileName(std::string_view name) {
  return sameIgnoringCase(name, userSettingsName) || sameIgnoringCase(name, defaultSettingsName);
}

// Works from left to right, and help, version or an unknown option ends it at once: "--help --bad"
// gives Help, "--bad --help" gives UsageError. --check is only noted, so it may stand before or
// after the place.
CommandLine parseCommandLine(std::span<const char* const> arguments) {
  CommandLine line;
  bool check = false;
  bool optionsEnded = false;
  std::vector<std::string_view> places;
  for (const char* argument : arguments) {
    const std::string_view a(argument);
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
      line.unknownOption = a;
      return line;
    } else {
      // A lone "-" also lands here, since an option needs more than one character; after "--" so
      // does "--check".
      places.push_back(a);
    }
  }
  if (places.size() > 1) {
    // Counted only after the loop, so "a b --help" still gives Help. unknownOption stays empty,
    // which is how main tells this error from an unknown option.
    line.action = CommandAction::UsageError;
    return line;
  }
  line.action = check ? CommandAction::Check : CommandAction::Edit;
  if (!places.empty()) line.place.emplace(places.front());
  return line;
}

// Every problem returns early with settingsFile empty; the branches that succeed set homeDirectory
// and share the search at the end.
SettingsPlace findSettingsPlace(const std::optional<std::string>& argument, const char* home,
                                TerminalEncoding encoding) {
  SettingsPlace place;
  if (argument) {
    place.subject = *argument;
    switch (pathKind(*argument)) {
      case PathKind::Directory:
        place.homeDirectory = homeDirectoryFrom(withoutTrailingSlash(*argument).c_str());
        break;
      case PathKind::File: {
        const HostPathParts parts = splitHostPath(*argument);
        if (!isSettingsFileName(parts.name)) {
          place.problem = PlaceProblem::NotASettingsFileName;
          return place;
        }
        // Only the directory goes on to the search, not the name typed, so findSettingsFile
        // decides which file is read.
        place.homeDirectory = homeDirectoryFrom(parts.directory.c_str());
        break;
      }
      case PathKind::Other: {
        // A FIFO or device under the settings file's name is no file to
        // read, whatever its name says.
        const std::size_t slash = argument->rfind('/');
        // With no slash the whole argument is the name. A FIFO at "/tmp/kx73.dtf" is thus
        // NotARegularFile (status 1), one at "/tmp/pipe" NotASettingsFileName (status 2).
        const bool named = isSettingsFileName(slash == std::string::npos ? *argument : argument->substr(slash + 1));
        place.problem = named ? PlaceProblem::NotARegularFile : PlaceProblem::NotASettingsFileName;
        return place;
      }
      case PathKind::Missing:
        place.problem = PlaceProblem::NoSuchPath;
        return place;
    }
  } else if (home != nullptr && *home != '\0') {
    // An unset or empty KX73 skips this branch and leaves homeDirectory empty, which means the
    // current directory.
    place.subject = home;
    place.homeDirectory = homeDirectoryFrom(home);
    // Mapped without its final backslash, which a Shift-JIS lead byte
    // before it would otherwise swallow.
    const PathKind kind = pathKind(hostPathIn(place.homeDirectory, "", encoding));
    if (kind == PathKind::Missing) {
      place.problem = PlaceProblem::HomeMissing;
      return place;
    }
    if (kind != PathKind::Directory) {
      place.problem = PlaceProblem::HomeNotADirectory;
      return place;
    }
  }
  // Set before the search, because the message for NoSettingsFile names this directory.
  place.searchedDirectory = absolutePath(hostPathIn(place.homeDirectory, "", encoding));
  const auto found = findSettingsFile(place.homeDirectory, encoding);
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
    case PlaceProblem::NotARegularFile:
    case PlaceProblem::NoSuchPath:
    case PlaceProblem::HomeMissing:
    case PlaceProblem::HomeNotADirectory:
    case PlaceProblem::NoSettingsFile: return 1;
  }
  // Reached only by a value outside the enumerators; without a default label, the compiler can
  // warn when a new problem has no case.
  return 1;
}

}  // namespace kx73
