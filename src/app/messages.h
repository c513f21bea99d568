// What the program says on stdout and stderr, outside its screen: English,
// or Japanese when the locale's language is Japanese, in the terminal's
// encoding. The texts shown on the editor's screen are not here; they stay
// as they are whatever the locale.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/encoding.h"
#include "platform/language.h"

namespace kx73 {

// The first non-empty of LC_ALL, LC_MESSAGES and LANG (any may be null):
// Japanese when it starts with "ja", else English.
Language messageLanguage(const char* lcAll, const char* lcMessages, const char* lang);

enum class Message {
  // The command line.
  UnknownOption,       // {1} the option
  TooManyArguments,
  Usage,
  NotASettingsFileName,  // {1} the argument
  NotARegularFile,       // {1} the argument
  NoSuchPath,            // {1} the argument
  HomeMissing,           // {1} the value of KX73
  HomeNotADirectory,     // {1} the value of KX73
  NoSettingsFile,        // {1} the directory searched
  TermUnset,
  TermDumb,
  NeedsTerminal,
  Unexpected,  // {1} what went wrong
  // How a run ended.
  Saved,          // {1} the file written
  QuitWithCtrlC,  // nothing saved
  EndedBySignal,  // {1} the signal's name; nothing saved
  // Where a settings file broke: {1} file, {2} line, {3} item on the line.
  FaultLocation,       // {4} the reason
  EndsInsideQuote,     // the file ends inside a quoted text
  EndsEarly,           // {1} how many items are missing
  EndsAtEndOfFileByte, // {1} how many items are missing
  EndsBeforeCounts,
  // {1} the count, {2} the limit the editor takes
  MainCountOutOfRange,
  EnvCountOutOfRange,
  ComCountOutOfRange,
  PilotCountOutOfRange,
  // What a save would change, found by --check.
  CheckLine,          // {1} file, {2} line, {3} the finding
  CheckItem,          // {1} item on the line, {2} the finding
  CheckSetting,       // {1} item on the line, {2} the page-1 setting's label, {3} the finding
  CheckLines,         // {1} first line, {2} last line, {3} how many lines, {4} the finding
  DoubledQuote,        // {1} the items it is read as, {2} how many later items move on
  QuoteDropped,
  QuoteClosed,
  NulDropped,
  TextCut,             // {1} its bytes, {2} the field's width
  TrailingBlanksDropped,
  BlanksDropped,
  Quoted,
  NumberSaturated,     // {1} as written in the file, {2} as saved
  NumberForm,          // {1} as written in the file, {2} as saved
  NotANumber,          // {1} as written in the file
  CountRewritten,      // {1} the count in the file, {2} as saved
  OutOfRange,          // {1} the value, {2} lowest, {3} highest
  LineEndLf,
  LineEndMissing,
  OtherItems,
  LinesAdded,
  LinesDropped,        // {1} their bytes
  SpacingChanges,
  CheckClean,         // {1} file
  CheckChanges,       // {1} file, {2} lines that change, {3} lines in the file
  CheckFailed,        // {1} file
};

class Messages {
 public:
  Messages(Language language, TerminalEncoding encoding) : language_(language), encoding_(encoding) {}

  // The message in the user's language and the terminal's encoding; {1},
  // {2}, ... are replaced by the arguments (host names and texts already in
  // the terminal's encoding), their control bytes escaped as
  // withControlsEscaped shows them: a name cannot drive the terminal or
  // forge a line. No line end.
  std::string text(Message message, std::initializer_list<std::string_view> arguments = {}) const;
  // A CP932 text (from the settings file, a fatal report) for the terminal.
  std::string fromCp932(std::string_view text) const;

  Language language() const { return language_; }
  TerminalEncoding encoding() const { return encoding_; }

 private:
  Language language_;
  TerminalEncoding encoding_;
};

// The --help text with its line ends, in the messages' language (English
// like the manual page, or Japanese) and encoding.
std::string helpText(const Messages& messages);

}  // namespace kx73
