// Hostile settings files against the reader: cut anywhere, 0x1A or NUL
// anywhere, counts at and past every limit, huge items, random bytes. Each
// gives its defined result or a FatalError with one of the reader's texts,
// and whatever loads saves and loads again to the same bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/fatal.h"
#include "settings/settings_file.h"
#include "support/temp_dir.h"

namespace kx73 {
namespace {

std::string sampleBytes() { return test::readFileBytes(KX73_SOURCE_DIR "/examples/KX73.DTF"); }

struct Outcome {
  bool loaded = false;
  Text failure;       // the FatalError's text when it did not load
  std::string saved;  // what the writer gives for the store when it loaded
};

Outcome read(std::string_view bytes) {
  Outcome outcome;
  try {
    SettingsStore store;
    readSettings(bytes, store);
    outcome.loaded = true;
    outcome.saved = writeSettings(store);
  } catch (const FatalError& error) {
    outcome.failure = error.message;
  }
  return outcome;
}

// What loads is written, read and written again to the same bytes; what
// does not load fails with one of the reader's own texts.
void expectSound(const Outcome& outcome) {
  if (outcome.loaded) {
    EXPECT_EQ(read(outcome.saved).saved, outcome.saved);
  } else {
    EXPECT_TRUE(outcome.failure == fatalText::noMoreData || outcome.failure == fatalText::subscriptOutOfRange);
  }
}

// Cut after any byte, the file loads exactly when its last item has begun;
// 0x1A at the cut gives the same as the cut.
TEST(HostileFiles, CutAnywhereOrEndedEarlyBy0x1A) {
  const std::string sample = sampleBytes();
  const std::string full = read(sample).saved;
  const std::size_t lastItem = sample.rfind('"', sample.size() - 4);  // opening quote of the last item
  for (std::size_t cut = 0; cut <= sample.size(); ++cut) {
    SCOPED_TRACE(cut);
    const std::string prefix = sample.substr(0, cut);
    const Outcome cutShort = read(prefix);
    ASSERT_EQ(cutShort.loaded, cut > lastItem);
    if (!cutShort.loaded) {
      ASSERT_EQ(cutShort.failure, fatalText::noMoreData);
    } else {
      ASSERT_EQ(cutShort.saved, full);
    }
    const Outcome ended = read(prefix + "\x1a" + sample.substr(cut));
    ASSERT_EQ(ended.loaded, cutShort.loaded);
    ASSERT_EQ(ended.failure, cutShort.failure);
    ASSERT_EQ(ended.saved, cutShort.saved);
  }
}

// A NUL inside a quoted text is dropped; anywhere else it may change items,
// never the soundness of the result.
TEST(HostileFiles, NulAnywhere) {
  const std::string sample = sampleBytes();
  const std::string full = read(sample).saved;
  bool inQuotes = false;
  for (std::size_t at = 0; at <= sample.size(); ++at) {
    SCOPED_TRACE(at);
    const bool insideText = inQuotes;
    const Outcome outcome = read(sample.substr(0, at) + '\0' + sample.substr(at));
    if (insideText) {
      ASSERT_EQ(outcome.saved, full);
    } else {
      expectSound(outcome);
    }
    if (at < sample.size() && sample[at] == '"') inQuotes = !inQuotes;
  }
}

// The four counts at and past their limits, with the items they ask for.
TEST(HostileFiles, CountsAtAndPastTheirLimits) {
  struct Row {
    int mainCount, envCount, comCount, pilotCount;
    bool loads;
  };
  const Row rows[] = {
      {36, 38, 270, 1008, true},    {32767, 38, 0, 0, true},     {36, 32767, 0, 0, true},
      {36, 38, 271, 0, false},      {36, 38, 0, 1009, false},    {35, 38, 0, 0, false},
      {36, 37, 0, 0, false},        {-32768, 38, 0, 0, false},   {36, -32768, 0, 0, false},
      {36, 38, -32768, 0, false},   {36, 38, 0, -32768, false},  {36, 38, 32767, 32767, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.mainCount << "," << row.envCount << "," << row.comCount << ","
                                    << row.pilotCount);
    std::string bytes = "\"H\"," + std::to_string(row.mainCount) + "," + std::to_string(row.envCount) + "," +
                        std::to_string(row.comCount) + "," + std::to_string(row.pilotCount) + "\r\n";
    const int items = 36 + std::max(row.envCount, 0) + std::max(row.comCount, 0) + std::max(row.pilotCount, 0);
    for (int k = 0; k < items; ++k) bytes += "\"i" + std::to_string(k) + "\",";
    const Outcome outcome = read(bytes);
    EXPECT_EQ(outcome.loaded, row.loads);
    if (!row.loads) {
      EXPECT_EQ(outcome.failure, fatalText::subscriptOutOfRange);
    } else {
      // Every entry read comes back, the extra main items are not written.
      SettingsStore again;
      readSettings(outcome.saved, again);
      EXPECT_EQ(again.mainCount, row.mainCount);
      EXPECT_EQ(again.envCount, row.envCount);
      EXPECT_EQ(again.EnvEntries[row.envCount], "i" + std::to_string(36 + row.envCount - 1));
      EXPECT_EQ(writeSettings(again), outcome.saved);
    }
  }
}

TEST(HostileFiles, HugeItems) {
  const std::string sample = sampleBytes();
  const std::string huge(20u << 20, 'x');
  // One unterminated quoted text from the header on.
  EXPECT_EQ(read("\"" + huge).failure, fatalText::noMoreData);
  // The same as the last item: it ends at the file's end, cut to its field.
  std::string last = sample.substr(0, sample.size() - 3) + huge;
  SettingsStore store;
  readSettings(last, store);
  EXPECT_EQ(store.PilotMessageFields(1008), std::string(40, 'x'));
  // An unquoted line of 20 MB of blanks and line feeds as an entry.
  std::string blanks = sample;
  blanks.insert(blanks.find("\"C:\\KX73\\MSG\\\""), std::string(10u << 20, '\n') + std::string(10u << 20, ' ') + ",");
  const Outcome shifted = read(blanks);
  expectSound(shifted);
}

// Random bytes, and the sample with random damage: sound results only.
TEST(HostileFiles, RandomBytesAndRandomDamage) {
  std::mt19937 random(7373);
  const std::string sample = sampleBytes();
  const char interesting[] = {'"', ',', '\r', '\n', ' ', '\t', '\0', '\x1a', '\x81', '\x40', '5', '-'};
  int loaded = 0;
  for (int i = 0; i < 2000; ++i) {
    std::string bytes;
    if (i % 2 == 0) {
      bytes.resize(random() % 4096);
      for (auto& b : bytes) b = static_cast<char>(random());
    } else {
      bytes = sample;
      for (int edits = 1 + random() % 8; edits > 0; --edits) {
        std::size_t at = random() % (bytes.size() + 1);
        char c = interesting[random() % sizeof interesting];
        switch (random() % 3) {
          case 0: bytes.insert(at, 1, c); break;
          case 1: if (at < bytes.size()) bytes[at] = c; break;
          default: if (at < bytes.size()) bytes.erase(at, 1 + random() % 40); break;
        }
      }
    }
    SCOPED_TRACE(i);
    const Outcome outcome = read(bytes);
    loaded += outcome.loaded;
    expectSound(outcome);
    if (HasFailure()) break;
  }
  // The damaged samples do load now and then: the round trip was exercised.
  EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace kx73
