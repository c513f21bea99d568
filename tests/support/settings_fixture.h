// A settings sample of our own for the tests, as a store and as the 275 lines
// the writer gives for it, and a scratch directory to run the editor in.
#pragma once

#include <string>
#include <vector>

#include "settings/settings_store.h"
#include "support/temp_dir.h"

namespace kx73::test {

// The sample loaded: mainCount 36, envCount 38.
SettingsStore sampleStore();
// The sample as the writer lays it out: 275 CP932 lines without line ends.
std::vector<std::string> sampleSettingsLines();
// Lines joined, each ended by CR LF.
std::string joinLines(const std::vector<std::string>& lines);

// A scratch directory (removed with its files) with readers and writers of
// the files in it by name.
class ScratchDirectory : public TempDir {
 public:
  void write(const std::string& name, const std::string& bytes) const { writeFileBytes(file(name), bytes); }
  std::string read(const std::string& name) const { return readFileBytes(file(name)); }
  bool exists(const std::string& name) const;
  // The names of the files in it, sorted.
  std::vector<std::string> names() const { return directoryNames(path()); }
};

}  // namespace kx73::test
