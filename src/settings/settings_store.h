// All settings in memory, from loading to the end of the run. Tables keep the
// file's 1-based indices: MainItems 0..mainCount (0 = the header text),
// EnvEntries 1..envCount (element 0 unused), the fixed fields 1..270 and
// 1..1008 (element 0 unused).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace kx73 {

// Fields that are always exactly `width` bytes: a text is cut byte-wise or
// filled with blanks when it is stored. All fields share one buffer, field k
// at k * width (field 0 unused), so a table is one allocation, not one per
// field; the buffer is made at the first set(), so a table never written
// (a store that is about to be loaded, say) costs no blanks.
class FixedFieldTable {
 public:
  FixedFieldTable(int count, std::size_t width);
  // Field k, 0..count; valid until the table is changed or destroyed.
  std::string_view operator()(int k) const;
  void set(int k, std::string_view text);
  void clear();
  int count() const { return count_; }
  std::size_t width() const { return width_; }

 private:
  std::size_t offset(int k) const;

  int count_;
  std::size_t width_;
  Text blank_;   // one blank field: every field while fields_ is empty
  Text fields_;  // empty, or (count + 1) * width bytes
};

struct SettingsStore {
  static constexpr int comFieldCount = 270;
  static constexpr int pilotFieldCount = 1008;
  static constexpr std::size_t comFieldWidth = 30;
  static constexpr std::size_t pilotFieldWidth = 40;
  static constexpr int mainItemsInFile = 36;
  static constexpr int envEntriesOnPage = 38;

  std::vector<Text> MainItems;              // 0..mainCount
  std::vector<std::int16_t> MainItemInts;   // 0..mainCount, filled by the save
  std::vector<Text> EnvEntries;             // 1..envCount
  FixedFieldTable ComMessageFields{comFieldCount, comFieldWidth};
  FixedFieldTable PilotMessageFields{pilotFieldCount, pilotFieldWidth};
  std::array<Text, 7> MatchFormatNames;     // 0 is the empty text
  std::int16_t mainCount = 0;
  std::int16_t envCount = 0;
  std::int16_t comCount = 0;
  std::int16_t pilotCount = 0;
  std::int16_t currentPage = 1;

  SettingsStore() = default;
  // A store with every table made from the counts, as create() leaves one.
  SettingsStore(std::int16_t mainCount, std::int16_t envCount);

  // Creates every table from the counts: empty texts, zeros, blank fields.
  void create(std::int16_t mainCount, std::int16_t envCount);
};

// Page of a set and first table index of a page, for the message pages.
inline int comPageOfSet(int set) { return 3 + (set - 1) / 10; }
inline int pilotPageOfSet(int set) { return 12 + (set - 1) / 6; }
inline int comFieldIndex(int page, int i) { return (page - 3) * 30 + i; }
inline int pilotFieldIndex(int page, int i) { return (page - 12) * 36 + i; }

}  // namespace kx73
