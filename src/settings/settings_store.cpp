#include "settings/settings_store.h"

namespace kx73 {

FixedFieldTable::FixedFieldTable(int count, std::size_t width)
    : width_(width), fields_(static_cast<std::size_t>(count) + 1, Text(width, ' ')) {}

void FixedFieldTable::set(int k, std::string_view text) {
  fields_.at(static_cast<std::size_t>(k)) = fixedField(text, width_);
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
