// The program's whole life: console, load, the page loop, save, console back.
#pragma once

#include <string>
#include <vector>

#include "app/messages.h"
#include "platform/encoding.h"
#include "platform/terminal.h"
#include "platform/text.h"

namespace kx73 {

// The home directory for a value of KX73: the value with a trailing
// backslash, or an empty text (the current directory) when null or empty.
Text homeDirectoryFrom(const char* kx73);

// What the editor needs from the process, decided once at start.
struct EditorSetup {
  Text homeDirectory;  // empty or ends in a backslash
  TerminalEncoding encoding = TerminalEncoding::Utf8;
  Language language = Language::English;  // of the lines outside the screen
  // Where a rescue copy of the edits may go, best first (see
  // rescueDirectories); empty: the system's temporary directory alone.
  std::vector<std::string> rescueDirectories{};
  // The settings file the command line found (host path), read without a
  // look-up of its own; empty: looked up in homeDirectory.
  std::string settingsFile{};
};

// How the editor ended. status: 0 after a normal end and when neither
// settings file exists, 255 after a fatal report, 128 + signal after an
// interruption (signal then says which; 0 when none). writtenFile: the full
// host path of the file written, empty when nothing was written.
struct EditorOutcome {
  int status = 0;
  int signal = 0;
  std::string writtenFile;
};

EditorOutcome runEditor(Terminal& terminal, const EditorSetup& setup);

}  // namespace kx73
