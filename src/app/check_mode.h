// kx73cfg --check: the settings file loaded as the editor loads it, and
// what the next save would write differently, line by line, without a
// terminal. Also where a file that does not load broke, for the editor's
// own fatal report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/messages.h"
#include "platform/fatal.h"
#include "settings/settings_file.h"

namespace kx73 {

// The exit statuses of --check: the file loads and a save writes it byte
// for byte; it does not load; it loads but a save would change it.
inline constexpr int checkClean = 0;
inline constexpr int checkDoesNotLoad = 1;
inline constexpr int checkSaveChanges = 3;

// One thing the check found: on lines firstLine to lastLine (1-based; the
// same for one line), exactly those of `ranges`, at item `item` of the line
// (1-based; 0 for the line as a whole). `changes` is false for a remark
// that a save does not act on (a value outside its setting's range).
struct CheckFinding {
  // Line numbers and counts take the rest of a file of any size.
  std::int64_t firstLine = 0;
  std::int64_t lastLine = 0;
  int item = 0;
  Message what{};
  std::vector<std::string> arguments;  // in the terminal's encoding
  bool changes = true;
  struct LineRange {
    std::int64_t first;
    std::int64_t last;
    friend bool operator==(const LineRange&, const LineRange&) = default;
  };
  std::vector<LineRange> ranges;  // in order, neither touching nor overlapping
  std::int64_t lineCount() const;
  // The page-1 setting the item holds, as its label reads on the page (in
  // the terminal's encoding); empty for other items.
  std::string setting;
  // The first of its lines as the file has it and as a save writes it,
  // shown for the terminal; none where that side has no such line.
  std::optional<std::string> was;
  std::optional<std::string> will;
};

struct CheckResult {
  bool loads = false;
  std::vector<CheckFinding> findings;  // in line order; for a file that does not load, its fault
  std::int64_t changedLines = 0;
  std::int64_t fileLines = 0;
};

// What follows the lines the check compares: counted, not kept.
struct FileTail {
  std::uint64_t bytes = 0;
  std::int64_t lines = 0;
  std::string firstLine;  // its first line, cut to a length fit for a report
};

// The check of a file's bytes: loads them as the editor does and compares
// what a save would write with the file, line for line.
CheckResult checkSettingsBytes(std::string_view bytes, const Messages& messages);
// The same for a file given as the lines it compares and the rest after
// them (see checkedExtent).
CheckResult checkSettingsBytes(std::string_view head, const FileTail& tail, const Messages& messages);

// The check of a file read in pieces: as far as its items and the lines a
// save writes go, then the rest only counted, so that what it holds does
// not grow with the file. The same result as checkSettingsBytes on the
// whole file; throws FatalError when `more` does.
CheckResult checkSettingsPieces(const MoreBytes& more, const Messages& messages);

// How many of the leading bytes the check compares: through the line end
// of the last item's line, and at least as many lines as a save writes.
// Nothing while `bytes` (not the whole file unless `whole`) may still be
// short of them.
std::optional<std::size_t> checkedExtent(std::string_view bytes, bool whole);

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

// The report's lines, each "FILE:LINE: message" with the line as it is and
// as a save writes it below, then the summary line.
std::string checkReportText(const CheckResult& result, std::string_view fileName, const Messages& messages);

struct CheckReport {
  int status = checkClean;
  std::string text;  // for stdout
};

// --check on the settings file of a place that has one.
CheckReport checkSettings(const SettingsPlace& place, const Messages& messages);

// --check of a path the system refused (too long, unreadable): a file that
// does not load.
CheckReport checkRefused(std::string_view path, const FatalError& error, const Messages& messages);

}  // namespace kx73
