// The save as the user meets it; see save_flow.h. The file layer decides
// what can be written; this module asks, tells and keeps the edits.
#include "app/save_flow.h"

#include "platform/encoding.h"
#include "platform/fatal.h"
#include "platform/files.h"

namespace kx73 {
namespace {

std::string stderrText(const Text& text, TerminalEncoding encoding) {
  return encoding == TerminalEncoding::ShiftJis ? std::string(text) : cp932ToUtf8(text);
}

// Rows 1 and 2 as the fatal report has them, then one key.
KeyText askOnScreen(Console& console, const Text& first, const Text& second) {
  console.clearScreen();
  console.setColour(7, 0);
  console.placeCursor(1, 1, false);
  console.printText(first);
  console.placeCursor(2, 1);
  console.printText(second);
  // Only a key pressed after the question was shown answers it: keys typed
  // ahead of it (behind the ESC, say) must never say Y for the user.
  console.present();
  console.discardTypedAhead();
  KeyText key = console.waitKey();
  console.clearScreen();
  return key;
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

}  // namespace

FatalError withRescueNote(FatalError error, const std::optional<std::string>& rescuePath, TerminalEncoding encoding) {
  if (rescuePath) {
    error.note = saveText::rescueWritten + hostTextToCp932(*rescuePath, encoding);
    error.noteOnStderr = stderrText(saveText::rescueWritten, encoding) + *rescuePath;
  } else {
    error.note = saveText::rescueFailed;
    error.noteOnStderr = stderrText(saveText::rescueFailed, encoding);
  }
  return error;
}

void noticeWhenUnsavable(Console& console, const SavePlan& plan) {
  if (canSave(plan.origin.userFile, saveOptionsFor(plan, true))) return;
  askOnScreen(console, saveText::unsavableNotice, fatalText::pressAnyKey);
}

std::string saveEdits(Console& console, SettingsStore& store, const SavePlan& plan) {
  const std::string bytes = writeSettings(store);
  // KX73SP.DTF as it is now, in whatever spelling it has now.
  const std::string userFile = findFile(plan.origin.userFile).value_or(plan.origin.userFile);
  const FileStamp now = stampOf(userFile);
  const FileStamp& loaded = plan.origin.userFileAtLoad;
  if (userFile != plan.origin.userFile || now != loaded) {
    KeyText key = askOnScreen(console, saveText::changedOnDisk, saveText::overwriteQuestion);
    if (key != "Y" && key != "y") keepInRescueCopy(FatalError{saveText::changedOnDisk}, bytes, plan);
  }
  // A link is followed only when it is the link that was there at load; one
  // planted since is replaced by the file, never written through.
  SaveOptions options = saveOptionsFor(plan, !now.isLink || now.sameLink(loaded));
  // Only the file that was loaded is rewritten in place; another one that
  // took its name (a hard link planted, say) keeps its bytes and loses the name.
  options.rewriteInPlace = now.present && loaded.present && now.entryDevice == loaded.entryDevice &&
                           now.entryInode == loaded.entryInode && now.device == loaded.device &&
                           now.inode == loaded.inode;
  try {
    saveFileAtomically(userFile, bytes, options);
  } catch (FatalError& error) {
    keepInRescueCopy(std::move(error), bytes, plan);
  }
  return userFile;
}

}  // namespace kx73
