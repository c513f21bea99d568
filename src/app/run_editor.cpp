// The program's main sequence: take the terminal, load the settings, run the
// pages until ESC, save, give the terminal back. Failures of the file layer
// arrive here as FatalError and end in the fatal report; an interruption
// arrives as Interrupted with the terminal already given back. Neither saves.
#include "app/run_editor.h"

#include <cstdlib>

#include "app/save_flow.h"
#include "input/page_controller.h"
#include "platform/console.h"
#include "platform/encoding.h"
#include "platform/fatal.h"
#include "screens/text_tables.h"
#include "settings/settings_file.h"
#include "settings/settings_store.h"

namespace kx73 {

Text getHomeDirectory() {
  const char* value = std::getenv("KX73");
  Text home = value ? Text{value} : Text{};
  if (!home.empty() && lastChars(home, 1) != "\\") home += '\\';
  return home;
}

namespace {

constexpr int firstPage = 1;
constexpr int lastPage = 39;

int runSequence(Console& console, SettingsStore& store) {
  console.setScreenSize(80, 24);
  console.clearScreen();
  console.setColour(7, 0);
  SavePlan plan;
  plan.rescueDirectories = rescueDirectories(std::getenv("TMPDIR"), std::getenv("HOME"));
  plan.shiftJisTerminal = localeIsShiftJis();
  if (!loadSettings(store, getHomeDirectory(), plan.origin)) {
    // No settings file: end silently, but never leave the terminal taken.
    console.setScreenSize(80, 25);
    return 0;
  }
  for (std::size_t i = 1; i < store.MatchFormatNames.size(); ++i) {
    store.MatchFormatNames[i] = TextTables::MatchFormatNames[i - 1];
  }
  store.currentPage = firstPage;
  noticeWhenUnsavable(console, plan);
  do {
    runPage(console, store, store.currentPage);
    if (store.currentPage == 0) store.currentPage = firstPage;
    if (store.currentPage > lastPage) store.currentPage = lastPage;
  } while (store.currentPage >= 0);

  console.clearScreen();
  console.setColour(7);
  saveEdits(console, store, plan);
  console.setScreenSize(80, 25);
  return 0;
}

}  // namespace

int runEditor(Terminal& terminal) {
  Console console(terminal);
  SettingsStore store;
  try {
    return runSequence(console, store);
  } catch (const FatalError& error) {
    try {
      return reportFatal(&console, error);
    } catch (const Interrupted& interruption) {
      // Interrupted while the report waited for its key.
      return interruption.status;
    }
  } catch (const Interrupted& interruption) {
    return interruption.status;
  } catch (...) {
    // Anything unforeseen still gives the terminal back before it goes on.
    if (console.active()) {
      try {
        console.setScreenSize(80, 25);
      } catch (...) {
      }
    }
    throw;
  }
}

}  // namespace kx73
