// All settings in memory, from loading to the end of the run. Tables keep the
// file's 1-based indices: MainItems 0..mainCount (0 = the header text),
// EnvEntries 1..envCount (element 0 unused), the fixed fields 1..270 and
// 1..1008 (element 0 unused).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "catalogue/table_pages.h"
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
  void set(int k, std::string_view text) {
    // A blank field past the buffer's end is blank already: the usual
    // field of a load, so it costs no call.
    if (k >= 0 && k <= count_ && static_cast<std::size_t>(k) * width_ >= fields_.size() &&
        text.find_first_not_of(' ') == std::string_view::npos)
      return;
    store(k, text);
  }
  void clear();
  int count() const { return count_; }
  std::size_t width() const { return width_; }

 private:
  std::size_t offset(int k) const;
  void store(int k, std::string_view text);
  // Blank fields up to and with the one at `at`.
  void grow(std::size_t at);
  // The text (at most width bytes) into the field at `at`, blanks after it.
  void write(std::size_t at, std::string_view text);

  int count_;
  std::size_t width_;
  Text blank_;   // one blank field: every field past the end of fields_
  Text fields_;  // fields 0 .. up to the last one set non-blank, width bytes each
};

struct SettingsStore {
  // The message tables' sizes, as the catalogue gives them.
  static constexpr int comFieldCount = ::kx73::comFieldCount;
  static constexpr int pilotFieldCount = ::kx73::pilotFieldCount;
  static constexpr std::size_t comFieldWidth = ::kx73::comFieldWidth;
  static constexpr std::size_t pilotFieldWidth = ::kx73::pilotFieldWidth;

  std::vector<Text> MainItems;              // 0..mainCount
  std::vector<Text> EnvEntries;             // 1..envCount
  FixedFieldTable ComMessageFields{comFieldCount, comFieldWidth};
  FixedFieldTable PilotMessageFields{pilotFieldCount, pilotFieldWidth};
  std::int16_t mainCount = 0;
  std::int16_t envCount = 0;

  SettingsStore() = default;
  // A store with every table made from the counts, as create() leaves one.
  SettingsStore(std::int16_t mainCount, std::int16_t envCount);

  // Creates every table from the counts: empty texts, zeros, blank fields.
  void create(std::int16_t mainCount, std::int16_t envCount);
};

}  // namespace kx73
