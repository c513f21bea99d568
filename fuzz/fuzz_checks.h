// Checks shared by the fuzz targets. A failed check prints what failed and
// aborts, so libFuzzer keeps the input as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "settings/file_layout.h"
#include "settings/settings_store.h"

#define KX73_CHECK(cond)                                                        \
  do {                                                                          \
    if (!(cond)) {                                                              \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                             \
    }                                                                           \
  } while (0)

namespace kx73::fuzz {

// Every member the file carries, and the widths the store promises.
inline bool sameStore(const SettingsStore& a, const SettingsStore& b) {
  if (a.mainCount != b.mainCount || a.envCount != b.envCount) return false;
  if (a.MainItems != b.MainItems || a.EnvEntries != b.EnvEntries) return false;
  for (int k = 0; k <= SettingsStore::comFieldCount; ++k)
    if (a.ComMessageFields(k) != b.ComMessageFields(k)) return false;
  for (int k = 0; k <= SettingsStore::pilotFieldCount; ++k)
    if (a.PilotMessageFields(k) != b.PilotMessageFields(k)) return false;
  return true;
}

inline void checkFixedWidths(const SettingsStore& s) {
  KX73_CHECK(s.ComMessageFields.count() == SettingsStore::comFieldCount);
  KX73_CHECK(s.PilotMessageFields.count() == SettingsStore::pilotFieldCount);
  for (int k = 1; k <= SettingsStore::comFieldCount; ++k)
    KX73_CHECK(s.ComMessageFields(k).size() == SettingsStore::comFieldWidth);
  for (int k = 1; k <= SettingsStore::pilotFieldCount; ++k)
    KX73_CHECK(s.PilotMessageFields(k).size() == SettingsStore::pilotFieldWidth);
}

// The items of a file as the writer lays them out: quoted texts and bare
// integers between commas and CR LF. Quoted texts never hold a quote.
inline std::vector<std::string> writtenItems(std::string_view file) {
  std::vector<std::string> items;
  std::size_t i = 0;
  while (i < file.size()) {
    std::string item;
    if (file[i] == '"') {
      std::size_t close = file.find('"', i + 1);
      KX73_CHECK(close != std::string_view::npos);
      item = std::string(file.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      while (i < file.size() && file[i] != ',' && file[i] != '\r') item += file[i++];
    }
    items.push_back(item);
    if (i < file.size() && file[i] == ',') {
      ++i;
    } else {
      KX73_CHECK(file.substr(i, 2) == "\r\n");
      i += 2;
    }
  }
  return items;
}

// A written file: as many items as the written layout says, its fixed
// fields fitting their widths.
inline void checkWrittenFile(std::string_view file, const SettingsStore& s) {
  KX73_CHECK(file.size() >= 2 && file.substr(file.size() - 2) == "\r\n");
  auto items = writtenItems(file);
  const ItemLayout layout = ItemLayout::written(s.envCount);
  KX73_CHECK(items.size() == static_cast<std::size_t>(layout.total()));
  for (int i = layout.firstCom(); i < layout.firstPilot(); ++i)
    KX73_CHECK(items[static_cast<std::size_t>(i)].size() <= SettingsStore::comFieldWidth);
  for (int i = layout.firstPilot(); i < layout.total(); ++i)
    KX73_CHECK(items[static_cast<std::size_t>(i)].size() <= SettingsStore::pilotFieldWidth);
}

}  // namespace kx73::fuzz
