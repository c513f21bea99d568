/*
 * Makes a fresh directory for each object and deletes it with its contents when the object ends.
 * The names handed out are put together from the stored path, without touching the disk. The free
 * functions beside the class read, write and list files by full path, and throw when a file cannot
 * be opened.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kx73::test {

TempDir::TempDir() {
  // A TMPDIR that is set but empty counts as not set.
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/kx73-test-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs the writable buffer, and `pattern` holds the
  // real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
#ifdef _WIN32
  // As the Windows file layer names files: full, with backslashes.
  path_ = std::filesystem::absolute(path_).make_preferred().string();
#endif
}

TempDir::~TempDir() {
  // The overloads with an error code do not report failures by throwing, which a destructor must
  // not do.
  std::error_code ignored;
  // Permissions a test took away would stop the removal.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

#ifdef _WIN32
std::string TempDir::file(std::string_view name) const { return path_ + "\\" + std::string(name); }
#else
std::string TempDir::file(std::string_view name) const { return path_ + "/" + std::string(name); }
#endif

std::string TempDir::dosPrefix() const { return path_ + "\\"; }

std::string readFileBytes(const std::string& path) {
  // Read to the end rather than by the size the file claims: files under
  // /proc claim none.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // An empty file sets the fail bit on `bytes`, not on `in`, and so reads as "".
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  return std::move(bytes).str();
}

void writeFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<std::string> directoryNames(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename().string());
  // The iterator gives the names in no particular order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kx73::test
