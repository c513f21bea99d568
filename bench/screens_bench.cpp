// Drawing cost in the Screen model: a whole page of each kind, the page-1
// values alone, and the help line (what every key on page 1 redraws).
#include <benchmark/benchmark.h>

#include "screens/main_value_drawing.h"
#include "support/scripted_terminal.h"
#include "screens/help_line.h"
#include "screens/page_renderer.h"
#include "catalogue/text_tables.h"

namespace kx73 {
namespace {

// Fills the settings in memory, so the drawing benchmarks need no sample file. create must come
// first, as the loops assign into MainItems and EnvEntries by index. Numbering starts at 1, and
// entry 0 is left as create made it.
SettingsStore filledStore() {
  SettingsStore store;
  store.create(36, 38);
  const Text one = "1";
  for (int i = 1; i <= 36; ++i) store.MainItems[static_cast<std::size_t>(i)] = one;
  const Text directory = "C:\\KX73\\DATA\\";
  for (int k = 1; k <= 38; ++k) store.EnvEntries[static_cast<std::size_t>(k)] = directory;
  // Texts of 30 and 40 bytes fill these fields to their whole width, so no field is drawn short.
  for (int k = 1; k <= SettingsStore::comFieldCount; ++k) store.ComMessageFields.set(k, std::string(30, 'C'));
  for (int k = 1; k <= SettingsStore::pilotFieldCount; ++k) store.PilotMessageFields.set(k, std::string(40, 'P'));
  return store;
}

void BM_DrawPage(benchmark::State& state) {
  const int page = static_cast<int>(state.range(0));
  // Store and console are set up once, outside the timed loop, so later passes draw over the same
  // page already on the screen.
  const SettingsStore store = filledStore();
  ScriptedTerminal terminal({}, false);
  Console console{terminal};
  console.takeScreen();
  for (auto _ : state) {
    drawPage(console, store, page);
    benchmark::DoNotOptimize(console.screen().cell(3, 1));
  }
}
BENCHMARK(BM_DrawPage)->Arg(1)->Arg(2)->Arg(3)->Arg(12);

void BM_ShowMainValues(benchmark::State& state) {
  const SettingsStore store = filledStore();
  ScriptedTerminal terminal({}, false);
  Console console{terminal};
  console.takeScreen();
  for (auto _ : state) {
    for (int item = 1; item <= 36; ++item) {
      // Set again before each value, so one iteration times 36 colour changes along with 36
      // values.
      console.setColour(Colour::Cyan);
      showMainValue(console, store, item);
    }
    benchmark::DoNotOptimize(console.screen().cell(3, 30));
  }
}
BENCHMARK(BM_ShowMainValues);

void BM_ShowHelp(benchmark::State& state) {
  ScriptedTerminal terminal({}, false);
  Console console{terminal};
  console.takeScreen();
  int position = 0;
  for (auto _ : state) {
    // Cycles through positions 1 to 36: a counter of 0 gives 1, 35 gives 36, and 36 gives 1 again,
    // so consecutive calls never ask for the same position.
    showHelp(console, 12, position++ % 36 + 1);
    benchmark::DoNotOptimize(console.screen().cell(23, 1));
  }
}
BENCHMARK(BM_ShowHelp);

}  // namespace
}  // namespace kx73
