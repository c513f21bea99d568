// Loading and saving the sample settings file: the reader and writer on
// bytes in memory, the whole load (of the sample, and of it with 60 MB of
// lines after it) and the atomic save through the file system, and the
// reader on hostile input growing in size.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/fatal.h"

#include "settings/settings_file.h"

using namespace std::string_literals;

namespace {

std::string sampleBytes() {
  std::ifstream in(KX73_SOURCE_DIR "/examples/KX73.DTF", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A scratch directory holding a copy of the sample, removed at the end.
struct ScratchHome {
  ScratchHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kx73-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
    std::ofstream(path + "/KX73SP.DTF", std::ios::binary) << sampleBytes();
  }
  ~ScratchHome() { std::filesystem::remove_all(path); }
  std::string dosPrefix() const { return path + "\\"; }
  std::string path;
};

void BM_ReadSettings(benchmark::State& state) {
  const std::string bytes = sampleBytes();
  kx73::SettingsStore store;
  for (auto _ : state) {
    kx73::readSettings(bytes, store);
    benchmark::DoNotOptimize(store);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadSettings);

void BM_WriteSettings(benchmark::State& state) {
  kx73::SettingsStore store;
  kx73::readSettings(sampleBytes(), store);
  std::size_t size = 0;
  for (auto _ : state) {
    std::string bytes = kx73::writeSettings(store);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_WriteSettings);

// Look-up, read and parse of the file, as at start-up.
void BM_LoadSettings(benchmark::State& state) {
  ScratchHome home;
  for (auto _ : state) {
    kx73::SettingsStore store;
    benchmark::DoNotOptimize(kx73::loadSettings(store, home.dosPrefix()));
  }
}
BENCHMARK(BM_LoadSettings);

// The load of a file of `range(0)` MB: the sample, then its lines again
// after the last item. The reader stops a piece past the last item, so
// this costs about what the sample alone does, whatever the size.
void BM_LoadLargeFile(benchmark::State& state) {
  ScratchHome home;
  const std::string sample = sampleBytes();
  {
    std::ofstream out(home.path + "/KX73SP.DTF", std::ios::binary | std::ios::app);
    for (std::int64_t written = 0; written < (state.range(0) << 20); written += static_cast<std::int64_t>(sample.size()))
      out << sample;
  }
  for (auto _ : state) {
    kx73::SettingsStore store;
    benchmark::DoNotOptimize(kx73::loadSettings(store, home.dosPrefix()));
  }
}
BENCHMARK(BM_LoadLargeFile)->Arg(0)->Arg(60)->Unit(benchmark::kMicrosecond);

// The save as on ESC: temporary file, fsync, rename, fsync of the directory.
void BM_SaveSettings(benchmark::State& state) {
  ScratchHome home;
  kx73::SettingsStore store;
  kx73::loadSettings(store, home.dosPrefix());
  for (auto _ : state) kx73::saveSettings(store, home.dosPrefix());
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMicrosecond);

// One quoted text that never ends, read up to the file's end: linear in
// its size.
void BM_ReadUnterminatedQuotedText(benchmark::State& state) {
  std::string bytes = "\"H\",36,38,0,0\r\n\"";
  bytes.append(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    kx73::SettingsStore store;
    try {
      kx73::readSettings(bytes, store);
    } catch (const kx73::FatalError&) {
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadUnterminatedQuotedText)->RangeMultiplier(4)->Range(1 << 20, 20 << 20)->Unit(benchmark::kMillisecond);

// Unquoted items of many line breaks and NULs, dropped as they are read.
void BM_ReadDroppedBytes(benchmark::State& state) {
  std::string bytes = "\"H\",36,38,0,0\r\n";
  for (std::int64_t i = 0; i < state.range(0) / 2; ++i) bytes += i % 2 ? "\n\0"s : "a\n"s;
  for (auto _ : state) {
    kx73::SettingsStore store;
    try {
      kx73::readSettings(bytes, store);
    } catch (const kx73::FatalError&) {
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadDroppedBytes)->RangeMultiplier(4)->Range(1 << 20, 16 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
void BM_CreateStore(benchmark::State& state) {
  for (auto _ : state) {
    kx73::SettingsStore store;
    store.create(36, 38);
    benchmark::DoNotOptimize(store);
  }
}
BENCHMARK(BM_CreateStore);
}  // namespace
