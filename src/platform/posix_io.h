// Small POSIX pieces shared by the file layer's modules: descriptors closed
// on scope exit, calls retried after EINTR, whole writes and reads, syncs.
// The write and sync calls go through FileCalls, so that tests can cut a
// write short or see which descriptors were synced.
#pragma once

#include <sys/types.h>

#include <csignal>

#include <cerrno>
#include <string>
#include <string_view>

struct stat;

namespace kx73 {

struct FileStamp;
// Fills the file part of a stamp (kind, identity, names, size, time).
void stampFile(FileStamp& stamp, const struct stat& st);

// The calls a save makes that can fail half-way or be skipped unnoticed,
// and those around which another program may swap the file (open, rename).
struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*rename)(const char* from, const char* to);
  ssize_t (*write)(int fd, const void* data, std::size_t size);
  ssize_t (*pwrite)(int fd, const void* data, std::size_t size, off_t offset);
  int (*fsync)(int fd);
  int (*fsetxattr)(int fd, const char* name, const void* value, std::size_t size, int flags);
};
// The calls in use; the system's own unless a test has replaced them.
FileCalls& fileCalls();

// Calls f again while it fails with EINTR.
template <class F>
auto retryOnInterrupt(F f) {
  decltype(f()) result;
  do result = f();
  while (result == -1 && errno == EINTR);
  return result;
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  ~Descriptor() { reset(); }
  int get() const { return fd_; }
  void assign(int fd) {
    reset();
    fd_ = fd;
  }
  // Closes now; the errno of a failed close, or 0.
  int reset();

 private:
  int fd_;
};

// open() retried after EINTR, always O_CLOEXEC | O_NOCTTY.
int openFile(const std::string& path, int flags, mode_t mode = 0);

// Appends what is left to read from fd, at most `limit` bytes in all (the
// string's size included); the errno of a failed read, or 0.
int readRest(int fd, std::string& out, std::size_t limit);

// Writes all of bytes at offset (at the file position when offset < 0),
// across partial writes; the errno of a failure, or 0.
int writeAll(int fd, std::string_view bytes, off_t offset = -1);

int syncFile(int fd);
// Makes a rename or a new name in the directory durable; a file system that
// cannot sync a directory has nothing more to do.
int syncDirectory(const std::string& directory);

// While a save runs, an oversized write returns EFBIG instead of killing the
// process, and no write can raise SIGPIPE.
class SaveSignals {
 public:
  SaveSignals();
  SaveSignals(const SaveSignals&) = delete;
  SaveSignals& operator=(const SaveSignals&) = delete;
  ~SaveSignals();

 private:
  struct sigaction oldXfsz_ {};
  struct sigaction oldPipe_ {};
};

// "." for the empty directory part of a path.
std::string directoryToOpen(const std::string& directory);
// The directory part ("" or ending in "/") and the last component.
std::pair<std::string, std::string> splitPath(const std::string& path);

}  // namespace kx73
