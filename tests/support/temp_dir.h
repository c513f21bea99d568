// A scratch directory for tests that touch files, removed with everything in
// it when the fixture ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx73::test {

class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  // The host path, without a trailing "/".
  const std::string& path() const { return path_; }
  // The path of a name inside it.
  std::string file(std::string_view name) const;
  // The directory as the editor names it: host path with a trailing "\".
  std::string dosPrefix() const;

 private:
  std::string path_;
};

// The whole file; throws std::runtime_error when it cannot be read.
std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, std::string_view bytes);
// The names in a directory, sorted, without "." and "..".
std::vector<std::string> directoryNames(const std::string& path);

}  // namespace kx73::test
