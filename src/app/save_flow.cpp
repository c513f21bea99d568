// The save as the user meets it; see save_flow.h. The file layer decides
// what can be written; this module asks, tells and keeps the edits.
#include "app/save_flow.h"

#include <algorithm>
#include <csignal>

#include "platform/encoding.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace kx73 {
namespace {

// A path of more than two rows keeps its end, where the file's own name is.
Text fittedPath(Text path) {
  constexpr std::size_t room = 2 * Screen::columns - 3;
  std::size_t cut = 0;
  while (path.size() - cut > room) cut += isLeadByte(static_cast<unsigned char>(path[cut])) ? 2 : 1;
  return cut == 0 ? path : "..." + path.substr(std::min(cut, path.size()));
}

std::string stderrText(std::string_view text, TerminalEncoding encoding) {
  return encoding == TerminalEncoding::ShiftJis ? std::string(text) : cp932ToUtf8(text);
}

// Rows 1 and 2 as the fatal report has them, then one key.
void noticeOnScreen(Console& console, std::string_view first, std::string_view second) {
  console.clearScreen();
  console.setColour(Colour::White, Colour::Black);
  console.placeCursor(1, 1, false);
  console.printText(first);
  console.placeCursor(2, 1);
  console.printText(second);
  // Only a key pressed after the notice was shown closes it.
  console.present();
  console.discardTypedAhead();
  console.waitKey();
  console.clearScreen();
}

SaveOptions saveOptionsFor(const SavePlan& plan, bool followLink) {
  SaveOptions options;
  options.followLink = followLink;
  options.keepIntact = plan.origin.defaultFile;
  options.rescueDirectories = plan.rescueDirectories;
  return options;
}

[[noreturn]] void keepInRescueCopy(FatalError error, std::string_view bytes, const SavePlan& plan) {
  throw withRescueNote(std::move(error), writeRescueCopy(bytes, plan.rescueDirectories), plan.encoding);
}

bool sameEntry(const FileStamp& a, const FileStamp& b) {
  return a.entryDevice == b.entryDevice && a.entryInode == b.entryInode;
}
bool sameFile(const FileStamp& a, const FileStamp& b) { return a.device == b.device && a.inode == b.inode; }

// What stands under the file's name now, against what the user last saw
// there, in the user's words. `renamed`: found under another spelling.
std::string_view findingOf(const FileStamp& loaded, const FileStamp& now, bool renamed) {
  if (!now.present) return saveText::vanished;
  if (now.isLink && !now.sameLink(loaded)) return saveText::linkAppeared;
  if (!loaded.present) return saveText::appearedWhileDefaults;
  if (renamed || now.isLink != loaded.isLink || !sameEntry(now, loaded) || !sameFile(now, loaded))
    return saveText::replaced;
  const bool sized = now.size != loaded.size;
  const bool timed =
      now.modifiedSeconds != loaded.modifiedSeconds || now.modifiedNanoseconds != loaded.modifiedNanoseconds;
  if (sized && timed) return saveText::sizeAndTimeChanged;
  if (sized) return saveText::sizeChanged;
  if (timed) return saveText::timeChanged;
  return saveText::namesChanged;
}

enum class Answer { overwrite, backToEditing, rescue };

// One answer row: its key in the legend's colour, then what it does.
void printAnswer(Console& console, int row, const char* key, std::string_view text) {
  console.placeCursor(row, 1);
  console.setColour(Colour::Yellow);
  console.printText(key);
  console.setColour(Colour::White);
  console.printText("  ");
  console.printText(text);
}

// The question: the file, what was found, the three answers. Only Y, N, R
// (either case) and Ctrl-C answer it; other keys leave it standing.
Answer askAboutChange(Console& console, const Text& file, std::string_view finding) {
  console.clearScreen();
  console.setColour(Colour::White, Colour::Black);
  console.placeCursor(1, 1, false);
  console.printText(saveText::changedOnDisk);
  // The path may take more than a row; the rest follows below it.
  console.placeCursor(3, 1);
  console.printText(fittedPath(file));
  const int row = console.screen().printRow() + 2;
  console.placeCursor(row, 1);
  console.printText(finding);
  printAnswer(console, row + 2, "Y", saveText::answerOverwrite);
  printAnswer(console, row + 3, "N", saveText::answerBack);
  printAnswer(console, row + 4, "R", saveText::answerRescue);
  console.placeCursor(row + 6, 1);
  console.printText(saveText::answerPrompt);
  // Only a key pressed after the question was shown answers it: keys typed
  // ahead of it (behind the ESC, say) must never say Y for the user.
  console.present();
  console.discardTypedAhead();
  for (;;) {
    KeyText key;
    try {
      key = console.waitKey();
    } catch (const Interrupted& interruption) {
      // Ctrl-C is R: the terminal is already back, the edits still go to
      // the rescue copy. Any other signal ends the editor as it would anywhere.
      if (interruption.signal != SIGINT) throw;
      console.giveTerminalBack();
      return Answer::rescue;
    }
    if (key == "Y" || key == "y") return Answer::overwrite;
    if (key == "N" || key == "n") return Answer::backToEditing;
    if (key == "R" || key == "r" || key == "\x03") return Answer::rescue;
  }
}

}  // namespace

FatalError withRescueNote(FatalError error, const std::optional<std::string>& rescuePath, TerminalEncoding encoding) {
  if (rescuePath) {
    error.note = Text(saveText::rescueWritten) + hostTextToCp932(*rescuePath, encoding);
    error.noteOnStderr = stderrText(saveText::rescueWritten, encoding) + *rescuePath;
  } else {
    error.note = saveText::rescueFailed;
    error.noteOnStderr = stderrText(saveText::rescueFailed, encoding);
  }
  return error;
}

void noticeWhenUnsavable(Console& console, const SavePlan& plan) {
  // The name as the load just found it, in that spelling, is not looked up
  // again; nothing there, or a file with no other name and no link, is no
  // name of KX73.DTF either. The save itself looks at everything afresh.
  SaveOptions options = saveOptionsFor(plan, true);
  const FileStamp& loaded = plan.origin.userFileAtLoad;
  options.expected = loaded;
  if (!loaded.present || (loaded.isFile && !loaded.isLink && loaded.links == 1)) options.keepIntact.clear();
  // Refused now, before any edit, rather than into the rescue copy at ESC.
  checkSaveNamesFit(plan.origin.userFile, options);
  if (canSave(plan.origin.userFile, options)) return;
  noticeOnScreen(console, saveText::unsavableNotice, fatalText::pressAnyKey);
}

std::optional<std::string> saveEdits(Console& console, SettingsStore& store, const SavePlan& plan) {
  const std::string bytes = writeSettings(store);
  const FileStamp& loaded = plan.origin.userFileAtLoad;
  // What the user last saw under the file's name: what was loaded, then
  // what a Y answered for. Anything else is asked about.
  FileStamp seen = loaded;
  std::string seenName = plan.origin.userFile;
  for (;;) {
    // KX73SP.DTF as it is now, in whatever spelling it has now.
    const std::string userFile = findFile(plan.origin.userFile).value_or(plan.origin.userFile);
    const FileStamp now = stampOf(userFile);
    if (userFile != seenName || now != seen) {
      const std::string shown = plan.fullPath ? plan.fullPath(userFile) : userFile;
      const Answer answer = askAboutChange(console, hostTextToCp932(shown, plan.encoding),
                                           findingOf(seen, now, userFile != seenName));
      if (answer == Answer::backToEditing) {
        console.clearScreen();
        return std::nullopt;
      }
      if (answer == Answer::rescue) keepInRescueCopy(FatalError{saveText::changedOnDisk}, bytes, plan);
      console.clearScreen();
      seen = now;
      seenName = userFile;
    }
    // A link is followed only when it is the link that was there at load; one
    // planted since is replaced by the file, never written through.
    SaveOptions options = saveOptionsFor(plan, loaded.isLink && now.sameLink(loaded));
    // Only the file that was loaded is rewritten in place; another one that
    // took its name (a hard link planted, say) keeps its bytes and loses the name.
    options.rewriteInPlace = now.present && loaded.present && sameEntry(now, loaded) && sameFile(now, loaded);
    // What the user saw is all the save may replace; anything different by
    // then is asked about again.
    options.expected = now;
    try {
      if (saveFileAtomically(userFile, bytes, options) == SaveResult::saved) return userFile;
    } catch (FatalError& error) {
      keepInRescueCopy(std::move(error), bytes, plan);
    }
  }
}

}  // namespace kx73
