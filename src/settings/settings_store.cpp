#include "settings/settings_store.h"

#include <algorithm>

namespace kx73 {

FixedFieldTable::FixedFieldTable(int count, std::size_t width)
    : width_(width), fields_(static_cast<std::size_t>(count) + 1, Text(width, ' ')) {}

// In place: the field keeps its buffer.
void FixedFieldTable::set(int k, std::string_view text) {
  Text& field = fields_.at(static_cast<std::size_t>(k));
  const std::size_t n = std::min(text.size(), width_);
  field.assign(text.data(), n);
  field.append(width_ - n, ' ');
}

void FixedFieldTable::clear() {
  for (auto& field : fields_) field.assign(width_, ' ');
}

void SettingsStore::create(std::int16_t mainItemCount, std::int16_t envEntryCount) {
  mainCount = mainItemCount;
  envCount = envEntryCount;
  MainItems.assign(static_cast<std::size_t>(mainCount) + 1, Text{});
  MainItemInts.assign(static_cast<std::size_t>(mainCount) + 1, 0);
  EnvEntries.assign(static_cast<std::size_t>(envCount) + 1, Text{});
  ComMessageFields.clear();
  PilotMessageFields.clear();
}

}  // namespace kx73
