// The rescue copy: where the edits go when the settings file cannot take
// them, outside the settings directory, in a new file no one else can read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/files.h"
#include "platform/posix_io.h"

namespace kx73 {
namespace {

// "YYYYMMDD-HHMMSS" in local time.
std::string timeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local {};
  char text[32] = "00000000-000000";
  if (::localtime_r(&now, &local) != nullptr) std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Writes the whole file at path, created exclusively; 0, or the errno.
int writeNewFile(const std::string& path, std::string_view bytes) {
  Descriptor fd(openFile(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600));
  if (fd.get() < 0) return errno;
  int err = 0;
  // Exactly 0600, whatever the umask took away.
  if (::fchmod(fd.get(), 0600) != 0) err = errno;
  if (err == 0) err = writeAll(fd.get(), bytes);
  if (err == 0) err = syncFile(fd.get());
  if (err == 0) err = fd.reset();
  if (err != 0) ::unlink(path.c_str());
  return err;
}

}  // namespace

std::vector<std::string> rescueDirectories(const char* tmpdir, const char* home) {
  std::vector<std::string> directories;
  for (const char* directory : {tmpdir, "/tmp", home}) {
    if (directory == nullptr || *directory == '\0') continue;
    std::string path(directory);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (std::find(directories.begin(), directories.end(), path) == directories.end()) directories.push_back(path);
  }
  return directories;
}

std::optional<std::string> writeRescueCopy(std::string_view bytes, const std::vector<std::string>& directories,
                                           std::string_view stem, std::string_view extension) {
  SaveSignals signals;
  const std::string when = timeStamp();
  for (const auto& directory : directories) {
    std::string base = directory == "/" ? std::string() : directory;
    base.append("/").append(stem).append("-").append(when);
    for (int n = 1; n < 100; ++n) {
      std::string path = base;
      if (n > 1) path.append("-").append(std::to_string(n));
      path.append(extension);
      int err = writeNewFile(path, bytes);
      if (err == 0) {
        syncDirectory(directory + "/");
        return path;
      }
      if (err != EEXIST) break;  // this directory does not take it: the next one
    }
  }
  return std::nullopt;
}

}  // namespace kx73
