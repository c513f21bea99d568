// The file layer: DOS paths mapped to host paths, the case-insensitive
// look-up of a file name in its directory, and the save that never leaves a
// half-written settings file. A save writes a temporary file beside the
// target, syncs it and renames it over the target; only where a rename
// cannot serve is the target rewritten in place, after a backup copy.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "platform/encoding.h"
#include "platform/fatal.h"
#include "platform/text.h"

namespace kx73 {
namespace {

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
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }
  int get() const { return fd_; }
  void assign(int fd) {
    reset();
    fd_ = fd;
  }
  // Closes now; the errno of a failed close, or 0.
  int reset() {
    int err = 0;
    if (fd_ >= 0 && ::close(fd_) != 0 && errno != EINTR) err = errno;
    fd_ = -1;
    return err;
  }

 private:
  int fd_;
};

// While a save runs, an oversized write returns EFBIG instead of killing the
// process, and no write can raise SIGPIPE.
class SaveSignals {
 public:
  SaveSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &oldXfsz_);
    sigaction(SIGPIPE, &ignore, &oldPipe_);
  }
  SaveSignals(const SaveSignals&) = delete;
  SaveSignals& operator=(const SaveSignals&) = delete;
  ~SaveSignals() {
    sigaction(SIGXFSZ, &oldXfsz_, nullptr);
    sigaction(SIGPIPE, &oldPipe_, nullptr);
  }

 private:
  struct sigaction oldXfsz_ {};
  struct sigaction oldPipe_ {};
};

[[noreturn]] void failWrite(int err) {
  if (err == ENOSPC || err == EDQUOT || err == EFBIG) fail(fatalText::diskFull);
  fail(fatalText::cannotWrite);
}

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

unsigned char asciiUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// File names compare with ASCII letters folded; other bytes exactly.
bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiUpper(static_cast<unsigned char>(a[i])) != asciiUpper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The directory part ("" or ending in "/") and the last component.
std::pair<std::string, std::string> splitPath(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string{}, path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string directoryToOpen(const std::string& directory) { return directory.empty() ? std::string(".") : directory; }

// Appends everything left to read from fd; the errno of a failed read, or 0.
int readRest(int fd, std::string& out) {
  for (;;) {
    // Into the room reserved for the file's size first, so that a large file
    // is not copied while it is read.
    const std::size_t used = out.size();
    const std::size_t chunk = out.capacity() > used ? out.capacity() - used : 64 * 1024;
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
}

// Writes all of bytes at offset (or at the file position when offset < 0),
// across partial writes; the errno of a failure, or 0.
int writeAll(int fd, std::string_view bytes, off_t offset = -1) {
  while (!bytes.empty()) {
    std::size_t size = std::min<std::size_t>(bytes.size(), 1 << 30);
    ssize_t n = retryOnInterrupt([&] {
      return offset < 0 ? ::write(fd, bytes.data(), size) : ::pwrite(fd, bytes.data(), size, offset);
    });
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    if (offset >= 0) offset += n;
  }
  return 0;
}

int syncFile(int fd) { return retryOnInterrupt([&] { return ::fsync(fd); }) == 0 ? 0 : errno; }

// Makes a rename or a new name in the directory durable. A file system that
// cannot sync a directory has nothing more to do.
int syncDirectory(const std::string& directory) {
  Descriptor dir(retryOnInterrupt(
      [&] { return ::open(directoryToOpen(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (dir.get() < 0) return 0;
  if (syncFile(dir.get()) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS) return errno;
  return 0;
}

mode_t defaultFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool isOurTempName(std::string_view name) {
  return name.size() > tempFilePrefix.size() + 4 && name.substr(0, tempFilePrefix.size()) == tempFilePrefix &&
         name.substr(name.size() - 4) == ".tmp";
}

// Removes temporary files of saves that are no longer running: a live save
// holds a lock on its file, a killed one has lost it.
void removeStaleTempFiles(const std::string& directory) {
  DIR* dir = ::opendir(directoryToOpen(directory).c_str());
  if (dir == nullptr) return;
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir))
    if (isOurTempName(entry->d_name)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  for (const auto& name : names) {
    std::string path = directory + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    Descriptor fd(retryOnInterrupt(
        [&] { return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }));
    if (fd.get() < 0) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
  }
}

// A temporary file beside the target, removed again unless it was renamed.
class TempFile {
 public:
  explicit TempFile(const std::string& directory) {
    std::random_device seed;
    std::mt19937_64 random(seed() ^ (static_cast<std::uint64_t>(::getpid()) << 32));
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = std::string(tempFilePrefix) + std::to_string(::getpid()) + "-" +
                         std::to_string(random() % 1000000000) + ".tmp";
      std::string path = directory + name;
      int fd = retryOnInterrupt([&] {
        return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
      });
      if (fd >= 0) {
        fd_.assign(fd);
        path_ = path;
        ::flock(fd, LOCK_EX);  // marks it as in use for removeStaleTempFiles
        return;
      }
      if (errno != EEXIST) failWrite(errno);
    }
    failWrite(EEXIST);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }
  int close() { return fd_.reset(); }
  // The file now has another name; nothing to remove.
  void renamed() { path_.clear(); }

 private:
  Descriptor fd_;
  std::string path_;
};

struct Owner {
  uid_t uid;
  gid_t gid;
};

// Writes bytes to a temporary file beside target and renames it over target.
// Returns 0 when done, or the errno of a rename that cannot serve here
// (EXDEV, EBUSY), or EPERM when the old file's owner cannot be kept;
// throws for every other failure. Nothing is left behind but the target.
int replaceByRename(const std::string& target, std::string_view bytes, mode_t mode,
                    std::optional<Owner> owner) {
  auto [directory, name] = splitPath(target);
  removeStaleTempFiles(directory);
  TempFile temp(directory);
  if (owner && ::fchown(temp.fd(), owner->uid, owner->gid) != 0) return EPERM;
  if (int err = writeAll(temp.fd(), bytes)) failWrite(err);
  if (::fchmod(temp.fd(), mode) != 0) failWrite(errno);
  if (int err = syncFile(temp.fd())) failWrite(err);
  if (int err = temp.close()) failWrite(err);
  if (::rename(temp.path().c_str(), target.c_str()) != 0) {
    int err = errno;
    if (err == EXDEV || err == EBUSY) return err;
    failWrite(err);
  }
  temp.renamed();
  if (int err = syncDirectory(directory)) failWrite(err);
  return 0;
}

// Rewrites target in place after copying its old bytes to the backup beside
// it. The new bytes past the old end go first, so that a full disk stops the
// save before any old byte has changed; a later failure writes the old bytes
// back.
void rewriteInPlace(const std::string& target, std::string_view bytes) {
  Descriptor fd(retryOnInterrupt([&] { return ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY); }));
  if (fd.get() < 0) failWrite(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) fail(fatalText::cannotWrite);
  std::string old;
  if (readRest(fd.get(), old) != 0) fail(fatalText::cannotWrite);

  std::string backup = backupName(target);
  if (replaceByRename(backup, old, st.st_mode & 07777, std::nullopt) != 0) fail(fatalText::cannotWrite);

  auto restore = [&](int err) {
    writeAll(fd.get(), old, 0);
    retryOnInterrupt([&] { return ::ftruncate(fd.get(), static_cast<off_t>(old.size())); });
    syncFile(fd.get());
    failWrite(err);
  };
  const std::size_t common = std::min(old.size(), bytes.size());
  if (bytes.size() > old.size()) {
    if (int err = writeAll(fd.get(), bytes.substr(common), static_cast<off_t>(common))) {
      retryOnInterrupt([&] { return ::ftruncate(fd.get(), static_cast<off_t>(old.size())); });
      syncFile(fd.get());
      failWrite(err);
    }
  }
  if (int err = writeAll(fd.get(), bytes.substr(0, common), 0)) restore(err);
  if (bytes.size() < old.size() &&
      retryOnInterrupt([&] { return ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())); }) != 0)
    restore(errno);
  if (int err = syncFile(fd.get())) restore(err);
  if (int err = fd.reset()) failWrite(err);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::string hostPath(std::string_view dosPath, TerminalEncoding encoding) {
  std::string path(dosPath);
  // Under Shift-JIS host names are Shift-JIS too, and a trail byte 0x5C
  // belongs to its character; elsewhere every "\" is a separator.
  const bool shiftJis = encoding == TerminalEncoding::ShiftJis;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (shiftJis && isLeadByte(static_cast<unsigned char>(path[i]))) {
      ++i;
      continue;
    }
    if (path[i] == '\\') path[i] = '/';
  }
  return path;
}

std::optional<std::string> findFile(std::string_view dosPath, TerminalEncoding encoding) {
  std::string path = hostPath(dosPath, encoding);
  auto [directory, name] = splitPath(path);
  if (name.empty()) return std::nullopt;
  if (isRegularFile(path)) return path;
  DIR* dir = ::opendir(directoryToOpen(directory).c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::string> matches;
  while (dirent* entry = ::readdir(dir))
    if (sameNameIgnoringCase(entry->d_name, name)) matches.emplace_back(entry->d_name);
  ::closedir(dir);
  // Several spellings of one name: the same one every time.
  std::sort(matches.begin(), matches.end());
  for (const auto& match : matches)
    if (isRegularFile(directory + match)) return directory + match;
  return std::nullopt;
}

bool fileExists(std::string_view dosPath, TerminalEncoding encoding) { return findFile(dosPath, encoding).has_value(); }

std::string readWholeFile(std::string_view dosPath, TerminalEncoding encoding) {
  auto path = findFile(dosPath, encoding);
  if (!path) fail(fatalText::cannotRead);
  Descriptor fd(retryOnInterrupt(
      [&] { return ::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }));
  if (fd.get() < 0) fail(fatalText::cannotRead);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) fail(fatalText::cannotRead);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
  if (readRest(fd.get(), bytes) != 0) fail(fatalText::cannotRead);
  return bytes;
}

std::string backupName(std::string_view hostFile) {
  std::string path(hostFile);
  auto [directory, name] = splitPath(path);
  auto dot = name.rfind('.');
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  bool lower = std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
               std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  return directory + stem + (lower ? ".bak" : ".BAK");
}

void saveFileAtomically(std::string_view dosPath, std::string_view bytes, std::string_view keepIntactDosPath,
                        TerminalEncoding encoding) {
  SaveSignals signals;
  std::string target = findFile(dosPath, encoding).value_or(hostPath(dosPath, encoding));

  struct stat keep {};
  const bool haveKeep = !keepIntactDosPath.empty() && [&] {
    auto path = findFile(keepIntactDosPath, encoding);
    return path && ::stat(path->c_str(), &keep) == 0;
  }();
  auto isKept = [&](const struct stat& st) { return haveKeep && sameFile(st, keep); };

  // A link is followed to the file it names, unless that file is the one to
  // keep intact: then the link itself is replaced. A dangling link is
  // replaced too.
  struct stat linkStat {};
  if (::lstat(target.c_str(), &linkStat) == 0 && S_ISLNK(linkStat.st_mode)) {
    struct stat pointed {};
    if (::stat(target.c_str(), &pointed) == 0 && !isKept(pointed)) {
      if (char* real = ::realpath(target.c_str(), nullptr)) {
        target = real;
        std::free(real);
      }
    }
  }

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) fail(fatalText::cannotWrite);
  const bool kept = exists && isKept(old);
  // A file the user made read-only stays as it is.
  if (exists && !kept && ::access(target.c_str(), W_OK) != 0) fail(fatalText::cannotWrite);

  const mode_t mode = exists && !kept ? (old.st_mode & 07777) : defaultFileMode();
  std::optional<Owner> owner;
  if (exists && !kept && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) owner = Owner{old.st_uid, old.st_gid};

  // Other names of the same file would keep the old bytes after a rename.
  if (exists && !kept && old.st_nlink > 1) {
    rewriteInPlace(target, bytes);
    return;
  }
  int err = replaceByRename(target, bytes, mode, owner);
  if (err == 0) return;
  if (kept) failWrite(err);
  rewriteInPlace(target, bytes);
}

}  // namespace kx73
