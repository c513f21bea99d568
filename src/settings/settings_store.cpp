#include "settings/settings_store.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kx73 {

FixedFieldTable::FixedFieldTable(int count, std::size_t width)
    : count_(count), width_(width), blank_(width, ' ') {}

// Where field k starts; an index off the table throws, as vector::at would.
std::size_t FixedFieldTable::offset(int k) const {
  if (k < 0 || k > count_) throw std::out_of_range("FixedFieldTable: no field " + std::to_string(k));
  return static_cast<std::size_t>(k) * width_;
}

std::string_view FixedFieldTable::operator()(int k) const {
  const std::size_t at = offset(k);
  if (fields_.empty()) return blank_;
  return std::string_view(fields_).substr(at, width_);
}

// In place; the text may be a view into this table.
void FixedFieldTable::set(int k, std::string_view text) {
  const std::size_t at = offset(k);
  if (fields_.empty()) fields_.assign((static_cast<std::size_t>(count_) + 1) * width_, ' ');
  char* field = fields_.data() + at;
  const std::size_t n = std::min(text.size(), width_);
  Text::traits_type::move(field, text.data(), n);
  Text::traits_type::assign(field + n, width_ - n, ' ');
}

void FixedFieldTable::clear() { fields_.clear(); }

// Freshly made fields are blank already.
SettingsStore::SettingsStore(std::int16_t mainItemCount, std::int16_t envEntryCount)
    : MainItems(static_cast<std::size_t>(mainItemCount) + 1),
      EnvEntries(static_cast<std::size_t>(envEntryCount) + 1),
      mainCount(mainItemCount),
      envCount(envEntryCount) {}

void SettingsStore::create(std::int16_t mainItemCount, std::int16_t envEntryCount) {
  mainCount = mainItemCount;
  envCount = envEntryCount;
  MainItems.assign(static_cast<std::size_t>(mainCount) + 1, Text{});
  EnvEntries.assign(static_cast<std::size_t>(envCount) + 1, Text{});
  ComMessageFields.clear();
  PilotMessageFields.clear();
}

}  // namespace kx73
