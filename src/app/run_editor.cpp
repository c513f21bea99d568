// The program's main sequence: take the terminal, load the settings, run the
// pages until ESC, save, give the terminal back. Failures of the file layer
// arrive here as FatalError and end in the fatal report; an interruption
// arrives as Interrupted with the terminal already given back. Neither saves.
#include "app/run_editor.h"

#include <memory>
#include <optional>

#include "app/check_mode.h"
#include "app/messages.h"
#include "app/save_flow.h"
#include "catalogue/table_pages.h"
#include "input/page_controller.h"
#include "platform/console.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/redraw_key.h"
#include "screens/key_summary.h"
#include "settings/settings_file.h"
#include "settings/settings_store.h"

namespace kx73 {

Text homeDirectoryFrom(const char* kx73) {
  Text home = kx73 ? Text{kx73} : Text{};
  if (!home.empty() && lastChars(home, 1) != "\\") home += '\\';
  return home;
}


namespace {

// A file that does not load: below the report, where it broke. The fault
// is in the part the load read, so that part is read again.
void addLoadFaultLine(FatalError& error, const EditorSetup& setup, const SettingsOrigin& origin) {
  const auto hostPath =
      origin.fileRead.empty() ? findSettingsFile(setup.homeDirectory, setup.encoding) : origin.fileRead;
  if (!hostPath) return;
  FileHead head;
  try {
    readFileInPieces(*hostPath, [&](const MoreBytes& more) {
      SettingsStore store;
      try {
        readSettings(more, head, store);
      } catch (const FatalError&) {
      }
    });
  } catch (const FatalError&) {
    return;
  }
  if (auto line = loadFaultLine(head.bytes, absolutePath(*hostPath), Messages(setup.language, setup.encoding))) {
    error.note = std::move(line->onScreen);
    error.noteOnStderr = std::move(line->onStderr);
  }
}

// The pages from `at` until ESC, each page told to the key summary as it
// starts; returns the position ESC was pressed at.
Position runPages(Console& console, SettingsStore& store, KeySummaryTerminal& keySummary, Position at) {
  for (;;) {
    keySummary.setPage(at.page);
    const PageExit exit = runPage(console, store, at);
    if (exit.move == Move::Quit) return exit.at;
    at = positionAfter(exit.at, exit.move);
  }
}

EditorOutcome runSequence(Console& console, SettingsStore& store, const EditorSetup& setup,
                          KeySummaryTerminal& keySummary) {
  console.takeScreen();  // cleared
  console.setColour(Colour::White, Colour::Black);
  SavePlan plan;
  plan.rescueDirectories =
      setup.rescueDirectories.empty() ? rescueDirectories(nullptr, nullptr) : setup.rescueDirectories;
  plan.encoding = setup.encoding;
  bool loaded = false;
  try {
    loaded = loadSettings(store, setup.homeDirectory, plan.origin, setup.encoding, setup.settingsFile);
  } catch (FatalError& error) {
    addLoadFaultLine(error, setup, plan.origin);
    throw;
  }
  if (!loaded) {
    // No settings file: end silently, but never leave the terminal taken.
    console.giveTerminalBack();
    return {};
  }
  plan.fullPath = absolutePath;
  noticeWhenUnsavable(console, plan);
  std::optional<std::string> written;
  // Where editing goes on when the save's question sends the user back:
  // the field ESC was pressed in.
  Position at = startOf(firstPage);
  // The file F1 names: the one just read, then (back from the save's
  // question) whichever is there by then.
  std::optional<std::string> shownFile = plan.origin.fileRead;
  while (!written) {
    // From here to the end of the page loop F1 shows the page's keys.
    if (!shownFile) shownFile = findSettingsFile(setup.homeDirectory, setup.encoding);
    if (shownFile) keySummary.setSettingsFile(hostTextToCp932(absolutePath(*shownFile), setup.encoding));
    shownFile.reset();
    at = runPages(console, store, keySummary, at);
    keySummary.setSettingsFile({});

    console.clearScreen();
    console.setColour(Colour::White);
    written = saveEdits(console, store, plan);
  }
  EditorOutcome outcome;
  outcome.writtenFile = absolutePath(*written);
  console.giveScreenBack();
  return outcome;
}

EditorOutcome interrupted(const Interrupted& interruption) {
  EditorOutcome outcome;
  outcome.status = interruption.status();
  outcome.signal = interruption.signal;
  return outcome;
}

}  // namespace

EditorOutcome runEditor(Terminal& terminal, const EditorSetup& setup) {
  SettingsStore store;
  RedrawKeyTerminal redrawKey(terminal);
  KeySummaryTerminal keySummary(redrawKey);
  keySummary.setLanguage(setup.language);
  Console console(keySummary);
  try {
    return runSequence(console, store, setup, keySummary);
  } catch (const FatalError& error) {
    try {
      EditorOutcome outcome;
      outcome.status = reportFatal(&console, error, setup.encoding);
      return outcome;
    } catch (const Interrupted& interruption) {
      // Interrupted while the report waited for its key.
      return interrupted(interruption);
    }
  } catch (const Interrupted& interruption) {
    return interrupted(interruption);
  } catch (...) {
    // Anything unforeseen still gives the terminal back before it goes on.
    if (console.active()) {
      try {
        console.giveTerminalBack();
      } catch (...) {
      }
    }
    throw;
  }
}

}  // namespace kx73
