// Editing cost in the Screen model: one key in a field (the editor redraws
// the field after each), one page-1 step with its redraw, a walk through all
// 39 pages, and the whole program from start to the save on the sample file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/run_editor.h"
#include "input/line_editor.h"
#include "input/page_controller.h"
#include "platform/keys.h"
#include "support/scripted_terminal.h"
#include "settings/settings_file.h"

namespace kx73 {
namespace {

std::string sampleBytes() {
  std::ifstream in(std::string(KX73_SOURCE_DIR) + "/examples/KX73.DTF", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

SettingsStore sampleStore() {
  SettingsStore store;
  readSettings(sampleBytes(), store);
  return store;
}

// Typing a character and taking it back in a 40-cell field: two keys.
void BM_FieldKey(benchmark::State& state) {
  ScriptedTerminal terminal({}, false);
  Console console{terminal};
  console.takeScreen();
  const Text text = "C:\\KX73\\\x93\xfa\x96\x7b\\";  // C:\KX73\日本\ (CP932)
  const int pairs = 64;
  for (auto _ : state) {
    std::vector<KeyText> keys;
    for (int i = 0; i < pairs; ++i) {
      keys.push_back("A");
      keys.push_back(keys::backspace);
    }
    keys.push_back(keys::down);
    terminal.addKeys(keys);
    benchmark::DoNotOptimize(editLine(console, text, 5, 19, 40));
  }
  state.SetItemsProcessed(state.iterations() * (2 * pairs + 1));
}
BENCHMARK(BM_FieldKey);

// Right on page 1: one step and the redraw of the value, marker and help line.
void BM_MainPageStep(benchmark::State& state) {
  SettingsStore store = sampleStore();
  ScriptedTerminal terminal({}, false);
  Console console{terminal};
  console.takeScreen();
  const int steps = 256;
  for (auto _ : state) {
    std::vector<KeyText> keys(steps, keys::right);
    keys.push_back(keys::esc);
    terminal.addKeys(keys);
    runPage(console, store, startOf(1));
  }
  state.SetItemsProcessed(state.iterations() * (steps + 1));
}
BENCHMARK(BM_MainPageStep);

// PgDn through every page: each is drawn whole and its first field stored.
void BM_PageThroughAll(benchmark::State& state) {
  SettingsStore store = sampleStore();
  ScriptedTerminal terminal({}, false);
  Console console{terminal};
  console.takeScreen();
  for (auto _ : state) {
    for (int page = 1; page <= 39; ++page) {
      terminal.addKeys({keys::pageDown});
      runPage(console, store, startOf(page));
    }
  }
  state.SetItemsProcessed(state.iterations() * 39);
}
BENCHMARK(BM_PageThroughAll);

// The program on the sample: load, page 1 drawn, ESC, the atomic save.
void BM_StartToSave(benchmark::State& state) {
  const auto directory = std::filesystem::temp_directory_path() / ("kx73-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  const std::string bytes = sampleBytes();
  const EditorSetup setup{homeDirectoryFrom(directory.c_str())};
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(directory / "KX73SP.DTF", std::ios::binary) << bytes;
    ScriptedTerminal terminal({keys::esc}, false);
    state.ResumeTiming();
    benchmark::DoNotOptimize(runEditor(terminal, setup));
  }
  std::filesystem::remove_all(directory);
}
BENCHMARK(BM_StartToSave)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kx73
