// The POSIX pieces of the file layer; see posix_io.h.
#include "platform/posix_io.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace kx73 {

// Wraps the POSIX calls so that interrupted ones are repeated and failures come back as errno
// values, with 0 for success. Opens, writes and syncs go through one shared table of function
// pointers, while reads and closes call the system directly. Replacing an entry through the
// returned reference affects every later call made through the table.
FileCalls& fileCalls() {
  // open is variadic, so its address does not fit the three-argument pointer; the lambda adapts
  // it.
  static FileCalls calls{[](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
                         ::rename, ::write, ::pwrite, ::fsync, ::fsetxattr};
  return calls;
}

int Descriptor::reset() {
  int err = 0;
  // An interrupted close is not repeated: the number may already be free and reused by another
  // open. Setting fd_ to -1 makes a second reset do nothing.
  if (fd_ >= 0 && ::close(fd_) != 0 && errno != EINTR) err = errno;
  fd_ = -1;
  return err;
}

int openFile(const std::string& path, int flags, mode_t mode) {
  return retryOnInterrupt([&] { return fileCalls().open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode); });
}

int readRest(int fd, std::string& out, std::size_t limit) {
  while (out.size() < limit) {
    // Into the room reserved for the file's size first, so that a large file
    // is not copied while it is read.
    const std::size_t used = out.size();
    // Once the reserved room is full, the next read asks for 64 KiB, or less if the limit is
    // nearer; at the end of the file it returns 0 and ends the loop.
    std::size_t chunk = out.capacity() > used ? out.capacity() - used : 64 * 1024;
    chunk = std::min(chunk, limit - used);
    out.resize(used + chunk);
    ssize_t n = retryOnInterrupt([&] { return ::read(fd, out.data() + used, chunk); });
    if (n < 0) {
      int err = errno;
      out.resize(used);
      return err;
    }
    out.resize(used + static_cast<std::size_t>(n));
    if (n == 0) return 0;
  }
  return 0;
}

int writeAll(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    std::size_t size = std::min<std::size_t>(bytes.size(), 1 << 30);
    ssize_t n = retryOnInterrupt([&] {
      return offset < 0 ? fileCalls().write(fd, bytes.data(), size)
                        : fileCalls().pwrite(fd, bytes.data(), size, offset);
    });
    if (n < 0) return errno;
    // A write that takes nothing would repeat for ever, so it ends as EIO.
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    // A negative offset is left alone, as it is what selects write over pwrite on each pass.
    if (offset >= 0) offset += n;
  }
  return 0;
}

int syncFile(int fd) { return retryOnInterrupt([&] { return fileCalls().fsync(fd); }) == 0 ? 0 : errno; }

int syncDirectory(const std::string& directory) {
  Descriptor dir(openFile(directoryToOpen(directory), O_RDONLY | O_DIRECTORY));
  if (dir.get() < 0) return 0;
  // These three errors count as success, since the directory cannot be synced there; others are
  // returned.
  if (syncFile(dir.get()) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS) return errno;
  return 0;
}

SaveSignals::SaveSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // Signal dispositions belong to the whole process, so the old ones are kept for the destructor
  // to put back.
  sigaction(SIGXFSZ, &ignore, &oldXfsz_);
  sigaction(SIGPIPE, &ignore, &oldPipe_);
}

SaveSignals::~SaveSignals() {
  sigaction(SIGXFSZ, &oldXfsz_, nullptr);
  sigaction(SIGPIPE, &oldPipe_, nullptr);
}

std::string directoryToOpen(const std::string& directory) { return directory.empty() ? std::string(".") : directory; }

std::pair<std::string, std::string> splitPath(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string{}, path};
  // The slash stays with the directory, so joining both parts restores the path: "a/b" gives "a/"
  // and "b".
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

}  // namespace kx73
