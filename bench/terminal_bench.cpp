// What the tty backend costs: bytes sent for a whole frame (mixed text, and
// real pages) and for small changes, frame building time, and the CPU a
// process uses while it waits 3 s for a key on a pseudo-terminal.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/console.h"
#include "support/scripted_terminal.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/tty_terminal.h"
#include "screens/page_renderer.h"
#include "catalogue/text_tables.h"

namespace kx73 {
namespace {

// Every row: kanji, kana, ASCII, characters a terminal may draw narrow, and
// half-width katakana, in changing colours.
Screen mixedScreen() {
  Screen screen;
  const char* pieces[] = {
      "\x8a\xbf\x8e\x9a\x82\xa9\x82\xc8",  // 漢字かな
      "Mixed 123 ",
      "\x81\xa8\x81\x9b\x84\x9f\x83\xbf",  // →○─α
      "\xb1\xb2\xb3\xb4 ",                 // ｱｲｳｴ
  };
  for (int row = 1; row <= 24; ++row) {
    screen.placeCursor(row, 1);
    int piece = row;
    while (screen.printRow() == row && screen.printColumn() <= 70) {
      screen.setColour(1 + piece % 7);
      screen.print(pieces[piece++ % 4]);
    }
  }
  screen.placeCursor(std::nullopt, std::nullopt, false);
  return screen;
}

SettingsStore japaneseStore() {
  SettingsStore store;
  store.create(36, 38);
  const Text one = "1";
  const Text directory = "C:\\KX73\\DATA\\";
  for (int i = 1; i <= 36; ++i) store.MainItems[static_cast<std::size_t>(i)] = one;
  for (int k = 1; k <= 38; ++k) store.EnvEntries[static_cast<std::size_t>(k)] = directory;
  const std::string kanji = "\x8e\x8e\x8d\x87\x8a\x4a\x8e\x6e";                  // 試合開始
  const std::string twice = "\x8e\x8e\x8d\x87\x8a\x4a\x8e\x6e\x8e\x8e\x8d\x87\x8a\x4a\x8e\x6e";  // 試合開始試合開始
  for (int k = 1; k <= SettingsStore::comFieldCount; ++k) store.ComMessageFields.set(k, kanji);
  for (int k = 1; k <= SettingsStore::pilotFieldCount; ++k) store.PilotMessageFields.set(k, twice);
  return store;
}

void BM_FullFrameMixedText(benchmark::State& state) {
  const Screen screen = mixedScreen();
  Renderer renderer;
  std::size_t bytes = 0;
  for (auto _ : state) {
    renderer.invalidate();
    std::string out = renderer.frame(screen);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullFrameMixedText);

// A page drawn whole, as on entering it.
void BM_FullFramePage(benchmark::State& state) {
  const SettingsStore store = japaneseStore();
  ScriptedTerminal terminal({}, false);
  Console console(terminal);
  console.takeScreen();
  drawPage(console, store, static_cast<int>(state.range(0)));
  Renderer renderer;
  std::size_t bytes = 0;
  for (auto _ : state) {
    renderer.invalidate();
    std::string out = renderer.frame(console.screen());
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullFramePage)->Arg(1)->Arg(2)->Arg(3)->Arg(12);

// One cell changes between frames.
void BM_OneCellChange(benchmark::State& state) {
  Screen screen = mixedScreen();
  Renderer renderer;
  renderer.frame(screen);
  std::size_t bytes = 0;
  bool flip = false;
  for (auto _ : state) {
    screen.placeCursor(12, 40);
    screen.print(flip ? "a" : "b");
    flip = !flip;
    std::string out = renderer.frame(screen);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OneCellChange);

// A key typed into a field: one double-byte character and the caret.
void BM_FieldKey(benchmark::State& state) {
  Screen screen = mixedScreen();
  screen.placeCursor(std::nullopt, std::nullopt, true);
  Renderer renderer;
  renderer.frame(screen);
  std::size_t bytes = 0;
  bool flip = false;
  for (auto _ : state) {
    screen.placeCursor(5, 20);
    screen.print(flip ? "\x82\xa0" : "\x82\xa2");
    flip = !flip;
    std::string out = renderer.frame(screen);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FieldKey);

// A bracketed paste of 4096 bytes of Japanese text arriving in one read.
void BM_DecodePaste(benchmark::State& state) {
  std::string paste = "\x1b[200~";
  while (paste.size() < 4096) paste += "\xe6\xbc\xa2\xe5\xad\x97 ";  // 漢字 in UTF-8
  paste += "\x1b[201~";
  std::size_t keys = 0;
  for (auto _ : state) {
    KeyDecoder decoder;
    decoder.feed(paste, 0);
    keys = 0;
    while (auto key = decoder.next(0)) ++keys;
    benchmark::DoNotOptimize(keys);
  }
  state.counters["keys"] = static_cast<double>(keys);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * paste.size()));
}
BENCHMARK(BM_DecodePaste);

// A process waiting for a key: poll(2) sleeps, so CPU time stays near zero.
void BM_IdleKeyWait3s(benchmark::State& state) {
  for (auto _ : state) {
    int master = -1;
    struct winsize size {};
    size.ws_col = 80;
    size.ws_row = 24;
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
      TtyTerminal terminal(TerminalEncoding::Utf8);
      terminal.enter();
      Screen screen;
      screen.print("waiting");
      terminal.present(screen);
      terminal.readKey(true);
      terminal.leave();
      _exit(0);
    }
    // Drain what the child writes so that it never blocks on output.
    auto start = std::chrono::steady_clock::now();
    std::thread drain([master] {
      char buffer[4096];
      while (read(master, buffer, sizeof buffer) > 0) {
      }
    });
    std::this_thread::sleep_for(std::chrono::seconds(3));
    [[maybe_unused]] ssize_t n = write(master, "q", 1);
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    auto wall = std::chrono::steady_clock::now() - start;
    close(master);
    drain.join();
    double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    state.counters["cpu_ms"] = cpu;
    state.counters["wall_ms"] = std::chrono::duration<double, std::milli>(wall).count();
    state.counters["voluntary_switches"] = static_cast<double>(usage.ru_nvcsw);
  }
}
BENCHMARK(BM_IdleKeyWait3s)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kx73
