// A settings sample of our own for the tests, as a store and as the 275 lines
// the writer gives for it, and a scratch directory to run the editor in.
#pragma once

#include <string>
#include <vector>

#include "settings/settings_store.h"

namespace kx73::test {

// The sample loaded: mainCount 36, envCount 38.
SettingsStore sampleStore();
// The sample as the writer lays it out: 275 CP932 lines without line ends.
std::vector<std::string> sampleSettingsLines();
// Lines joined, each ended by CR LF.
std::string joinLines(const std::vector<std::string>& lines);

// A directory under the system's temporary directory, removed with its files.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
#ifdef _WIN32
  std::string file(const std::string& name) const { return path_ + "\\" + name; }  // as Windows names it
#else
  std::string file(const std::string& name) const { return path_ + "/" + name; }
#endif
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // The names of the files in it, sorted.
  std::vector<std::string> names() const;

 private:
  std::string path_;
};

}  // namespace kx73::test
