// The reader's quick ways through the usual items (runs of empty texts,
// whole empty message sets, plain quoted texts and digits) read what
// reading the file item by item with readItem gives: the same store, the
// same places and the same fault, however the bytes around them differ.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fatal.h"
#include "settings/file_layout.h"
#include "settings/settings_file.h"

namespace kx73 {

bool operator==(const ItemSpan& a, const ItemSpan& b) {
  return a.begin == b.begin && a.end == b.end && a.quoted == b.quoted && a.closed == b.closed;
}

namespace {

struct Outcome {
  Text fault;  // "" when it loads
  std::vector<ItemSpan> spans;
  std::vector<Text> values;  // every text and field of the store, in order
};

bool operator==(const Outcome& a, const Outcome& b) {
  return a.fault == b.fault && a.spans == b.spans && a.values == b.values;
}

std::vector<Text> valuesOf(const SettingsStore& store) {
  std::vector<Text> values(store.MainItems.begin(), store.MainItems.end());
  values.insert(values.end(), store.EnvEntries.begin(), store.EnvEntries.end());
  for (int k = 0; k <= SettingsStore::comFieldCount; ++k) values.emplace_back(store.ComMessageFields(k));
  for (int k = 0; k <= SettingsStore::pilotFieldCount; ++k) values.emplace_back(store.PilotMessageFields(k));
  return values;
}

Outcome read(std::string_view bytes) {
  Outcome o;
  SettingsStore store;
  try {
    readSettings(bytes, store, &o.spans);
    o.values = valuesOf(store);
  } catch (const FatalError& error) {
    o.fault = error.message;
  }
  return o;
}

// Every item through readItem, one at a time, into the store the counts
// make.
Outcome itemByItem(std::string_view bytes) {
  Outcome o;
  const std::string_view data = fileData(bytes);
  std::size_t pos = 0;
  Text scratch;
  auto next = [&](ItemForm form) {
    const std::optional<FileItem> item = readItem(data, pos, form, scratch);
    if (!item) fail(fatalText::noMoreData);
    o.spans.push_back(item->span);
    pos = item->next;
    return Text(item->value);
  };
  try {
    const Text header = next(ItemForm::Text);
    int counts[fileCountItems];
    for (int c = 0; c < fileCountItems; ++c) counts[c] = itemInteger(next(ItemForm::Integer));
    for (int c = 0; c < fileCountItems; ++c) {
      const CountRange range = countRange(static_cast<FileCount>(c));
      if (counts[c] < range.low || counts[c] > range.high) fail(fatalText::subscriptOutOfRange);
    }
    SettingsStore store(static_cast<std::int16_t>(counts[0]), static_cast<std::int16_t>(counts[1]));
    store.MainItems[0] = header;
    for (int k = 1; k <= mainItemsInFile; ++k) store.MainItems[static_cast<std::size_t>(k)] = next(ItemForm::Text);
    for (int k = 1; k <= counts[1]; ++k) store.EnvEntries[static_cast<std::size_t>(k)] = next(ItemForm::Text);
    for (int k = 1; k <= counts[2]; ++k) store.ComMessageFields.set(k, next(ItemForm::Text));
    for (int k = 1; k <= counts[3]; ++k) store.PilotMessageFields.set(k, next(ItemForm::Text));
    o.values = valuesOf(store);
  } catch (const FatalError& error) {
    o.fault = error.message;
  }
  return o;
}

// A small file in the usual shapes: numbers and texts on page 1, empty and
// filled entries, and two message sets of each table, one empty and one
// not, with a line after the last item. The counts share the 18 fields
// between the tables as given, so that a table may also end inside a set's
// line, or take the other table's lines.
std::string fixture(int comCount) {
  std::string out = "\"H\",36,38," + std::to_string(comCount) + "," + std::to_string(18 - comCount) + "\r\n";
  for (int k = 1; k <= 36; ++k)
    out += std::string(k > 1 ? "," : "") + (k % 5 == 0 ? "\"t" + std::to_string(k) + "\"" : std::to_string(k * 7));
  out += "\r\n";
  for (int k = 1; k <= 38; ++k) out += std::string(k > 1 ? "," : "") + (k % 3 == 0 ? "\"e\"" : "\"\"");
  out += "\r\n\"\",\"\",\"\"\r\n\"c\",\"\",\"\"\r\n";
  out += "\"\",\"\",\"\",\"\",\"\",\"\"\r\n\"\",\"\",\"p\",\"\",\"\",\"\"\r\n";
  return out + "after\r\n";
}

TEST(ItemReader, ReadsWhatReadingItemByItemGives) {
  for (int comCount : {6, 0, 2, 4, 12, 18}) {
    const std::string base = fixture(comCount);
    ASSERT_EQ(read(base).fault, "") << comCount;
    // Every byte the quick ways look at, changed into the bytes that end or
    // change an item, dropped, or doubled; and the file cut short anywhere.
    // Where only the counts differ, the bytes of the tables.
    std::size_t from = 0;
    if (comCount != 6)
      for (int line = 0; line < 3; ++line) from = base.find("\r\n", from) + 2;
    const std::string replacements("x1 \t\",\r\n\0\x1a", 11);
    std::vector<std::string> inputs;
    for (std::size_t at = from; at < base.size(); ++at) {
      for (char c : replacements) {
        if (base[at] == c) continue;
        std::string changed = base;
        changed[at] = c;
        inputs.push_back(changed);
      }
      inputs.push_back(base.substr(0, at) + base.substr(at + 1));
      inputs.push_back(base.substr(0, at + 1) + base.substr(at));
      inputs.push_back(base.substr(0, at));
    }
    for (const std::string& bytes : inputs) {
      SCOPED_TRACE(testing::PrintToString(bytes));
      ASSERT_EQ(read(bytes), itemByItem(bytes));
    }
  }
}

}  // namespace
}  // namespace kx73
