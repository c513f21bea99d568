// The command line: what the user asked for (edit, check, help, version)
// and where the settings are. Parsing is pure; finding the settings
// directory looks at the file system but starts nothing.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/encoding.h"
#include "platform/text.h"

namespace kx73 {

enum class CommandAction { Edit, Check, Help, Version, UsageError };

struct CommandLine {
  CommandAction action = CommandAction::Edit;
  // The one DIRECTORY or SETTINGS-FILE argument, as typed.
  std::optional<std::string> place;
  // For UsageError: the option that is not known, or empty when there are
  // too many arguments.
  std::string unknownOption;
};

// The arguments after the program's name. "--" ends the options, so that a
// directory whose name starts with "-" can be named.
CommandLine parseCommandLine(std::span<const char* const> arguments);

// Why no settings file can be used. Each has its own message and status.
enum class PlaceProblem {
  None,
  NotASettingsFileName,  // the argument names a file of another name (status 2)
  NotARegularFile,       // the argument names a FIFO, device or the like of a settings file's name (status 1)
  NoSuchPath,            // the argument names nothing (status 1)
  HomeMissing,           // KX73 names a directory that does not exist (status 1)
  HomeNotADirectory,     // KX73 names something that is not a directory (status 1)
  NoSettingsFile,        // the directory holds neither settings file (status 1)
};

struct SettingsPlace {
  PlaceProblem problem = PlaceProblem::None;
  // The editor's home directory: empty (the current directory) or ending in "\".
  Text homeDirectory;
  // The directory searched, as an absolute host path, for messages.
  std::string searchedDirectory;
  // The settings file that will be read (host path as found), when there is one.
  std::string settingsFile;
  // What the problem is about: the argument, or the value of KX73.
  std::string subject;
};

// The settings directory: the argument when there is one (a directory, or
// a file named KX73SP.DTF or KX73.DTF in any case, whose directory is then
// used), else the value of KX73 (`home`, null when unset), else the current
// directory; and the settings file found there.
// Host names are in `encoding`.
SettingsPlace findSettingsPlace(const std::optional<std::string>& argument, const char* home,
                                TerminalEncoding encoding);

// The exit status that goes with a problem (0 for None).
int placeProblemStatus(PlaceProblem problem);

// True when `name` is one of the two settings file names, in any case.
bool isSettingsFileName(std::string_view name);

}  // namespace kx73
