// All settings in memory, from loading to the end of the run. Tables keep the
// file's 1-based indices: MainItems 0..mainCount (0 = the header text),
// EnvEntries 1..envCount (element 0 unused), the fixed fields 1..270 and
// 1..1008 (element 0 unused).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "catalogue/table_pages.h"
#include "platform/text.h"

namespace kx73 {

// Fields that are always exactly `width` bytes: a text is cut byte-wise or
// filled with blanks when it is stored. All fields share one buffer, field k
// at k * width (field 0 unused), made once, whole, at the first set() of a
// text that is not blank, with a flag per field: a table of blank fields
// (most of a file's) costs neither the buffer nor blanks, and the buffer
// never moves, so a text may be a view into the table itself. A field
// never given a text reads as the one blank field.
class FixedFieldTable {
 public:
  FixedFieldTable(int count, std::size_t width);
  FixedFieldTable(const FixedFieldTable& other);
  FixedFieldTable& operator=(const FixedFieldTable& other);
  FixedFieldTable(FixedFieldTable&&) noexcept = default;
  FixedFieldTable& operator=(FixedFieldTable&&) noexcept = default;

  // Field k, 0..count; valid until the table is changed or destroyed.
  std::string_view operator()(int k) const {
    checkIndex(k);
    return held_ && held_[static_cast<std::size_t>(k)] ? std::string_view(fields_.get() + offset(k), width_) : blank();
  }
  void set(int k, std::string_view text) {
    checkIndex(k);
    // A blank text makes the field blank again: the usual field of a load.
    if (text.empty() || text.find_first_not_of(' ') == std::string_view::npos) {
      if (held_) held_[static_cast<std::size_t>(k)] = 0;
      return;
    }
    store(k, text);
  }
  void clear();
  int count() const { return count_; }
  std::size_t width() const { return width_; }

 private:
  // An index off the table throws, as vector::at would.
  void checkIndex(int k) const {
    if (k < 0 || k > count_) outOfRange(k);
  }
  [[noreturn]] static void outOfRange(int k);
  std::size_t offset(int k) const { return static_cast<std::size_t>(k) * width_; }
  void store(int k, std::string_view text);
  // Blanks enough for the fields of every table of the file, shared.
  static constexpr std::array<char, 64> sharedBlanks = [] {
    std::array<char, 64> blanks{};
    blanks.fill(' ');
    return blanks;
  }();
  std::string_view blank() const {
    return width_ <= sharedBlanks.size() ? std::string_view(sharedBlanks.data(), width_) : std::string_view(wideBlank_);
  }

  int count_;
  std::size_t width_;
  Text wideBlank_;                         // the blank field, where the shared blanks are too few
  std::unique_ptr<unsigned char[]> held_;  // fields 0..count given a text: 1; made with the buffer
  std::unique_ptr<char[]> fields_;         // width bytes per field; a held field's are its text and blanks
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
