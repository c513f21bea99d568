// kx73cfg --check: the settings file loaded as the editor loads it, and
// what the next save would write differently, line by line, without a
// terminal. Also where a file that does not load broke, for the editor's
// own fatal report.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/messages.h"
#include "settings/settings_file.h"

namespace kx73 {

// One thing the check found: on lines firstLine to lastLine (1-based; the
// same for one line), at item `item` of the line (1-based; 0 for the line
// as a whole). `changes` is false for a remark that a save does not act on
// (a value outside its setting's range).
struct CheckFinding {
  int firstLine = 0;
  int lastLine = 0;
  int item = 0;
  Message what{};
  std::vector<std::string> arguments;  // in the terminal's encoding
  bool changes = true;
};

struct CheckResult {
  bool loads = false;
  std::vector<CheckFinding> findings;  // in line order; for a file that does not load, its fault
  int changedLines = 0;
  int fileLines = 0;
};

// The check of a file's bytes: loads them as the editor does and compares
// what a save would write with the file, line for line.
CheckResult checkSettingsBytes(std::string_view bytes, const Messages& messages);

// Where a file that does not load broke: the line and item of its fault,
// and why. Nothing when the bytes load.
std::optional<CheckFinding> findLoadFault(std::string_view bytes);

// The line below the fatal report of a file that does not load, "NAME:LINE:
// item N: why": CP932 for the screen with the file's name, in the messages'
// encoding for stderr as "kx73cfg: /full/path/NAME:LINE: ...". `hostFile` is
// the file's full host path. Nothing when the bytes load or the fault has
// no place in them.
struct LoadFaultLine {
  Text onScreen;
  std::string onStderr;
};
std::optional<LoadFaultLine> loadFaultLine(std::string_view bytes, std::string_view hostFile,
                                           const Messages& messages);

// The report's lines, each "FILE:LINE: message", then the summary line.
std::string checkReportText(const CheckResult& result, std::string_view fileName, const Messages& messages);

struct CheckReport {
  int status = 0;    // 0 when the file loads, 1 when it does not
  std::string text;  // for stdout
};

// --check on the settings file of a place that has one.
CheckReport checkSettings(const SettingsPlace& place, const Messages& messages);

}  // namespace kx73
