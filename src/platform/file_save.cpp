// The save that never leaves a half-written settings file. A save writes a
// temporary file beside the target, gives it the old file's owner, mode and
// extended attributes, syncs it and renames it over the target, then syncs
// the directory. Only where a rename cannot serve is the target rewritten
// in place, after a backup copy.
//
// A save may carry the stamp the user's decision was made on: the name is
// checked against it before anything is written, right before the rename
// and on the opened file of an in-place rewrite, so that a file or link
// swapped in meanwhile is never written through.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "platform/fatal.h"
#include "platform/file_texts.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/posix_io.h"
#include "platform/posix_system.h"

namespace kx73 {
namespace {

[[noreturn]] void failWrite(int err) {
  if (err == ENOSPC || err == EDQUOT || err == EFBIG) fail(fatalText::diskFull);
  fail(fatalText::cannotWrite);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool isOurTempName(std::string_view name) {
  return name.size() > tempFilePrefix.size() + 4 && name.substr(0, tempFilePrefix.size()) == tempFilePrefix &&
         name.substr(name.size() - 4) == ".tmp";
}

// Whether the name still names the file open on fd.
bool nameIsFile(const std::string& path, int fd) {
  struct stat byName {}, byFd {};
  return ::lstat(path.c_str(), &byName) == 0 && ::fstat(fd, &byFd) == 0 && sameFile(byName, byFd);
}

// Removes temporary files of saves that are no longer running: a running
// save holds the lock on its file until the file is renamed or removed, a
// killed one has lost it. Only a file whose lock is taken here goes.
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
    Descriptor fd(openFile(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && nameIsFile(path, fd.get())) ::unlink(path.c_str());
  }
}

// A temporary file beside the target, locked from its creation until it is
// renamed or removed, and removed again unless it was renamed.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    // Removed while still locked, so that no clean-up can take it for stale.
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  // Creates the file with `mode` (through the umask); 0, or the errno.
  int create(const std::string& directory, mode_t mode) {
    std::random_device seed;
    std::mt19937_64 random(seed() ^ (static_cast<std::uint64_t>(::getpid()) << 32));
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string path = directory;
      path.append(tempFileName(static_cast<std::uint64_t>(::getpid()), random()));
      Descriptor fd(openFile(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode));
      if (fd.get() < 0) {
        if (errno == EEXIST) continue;
        return errno;
      }
      // Another save's clean-up may have taken the new file before it was
      // locked here; then it is gone, and another name is tried.
      if (retryOnInterrupt([&] { return ::flock(fd.get(), LOCK_EX); }) != 0) return errno;
      if (!nameIsFile(path, fd.get())) continue;
      fd_ = std::move(fd);
      path_ = path;
      return 0;
    }
    return EEXIST;
  }
  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }
  // The file now has the target's name: nothing to remove, the lock may go.
  void renamed() {
    path_.clear();
    fd_.reset();
  }

 private:
  Descriptor fd_;
  std::string path_;
};

// How the temporary file is to look before it takes the target's place.
struct NewFile {
  std::optional<mode_t> mode;          // exactly this mode; else 0666 through the umask
  const struct stat* owner = nullptr;  // the old file, whose owner is kept
  std::string attributesFrom;          // the old file, whose attributes are copied
};

// What replaceByRename leaves to the in-place rewrite.
enum class RenameResult {
  done,
  rewriteInPlace,        // a rename cannot keep what the old file has
  rewriteWithoutTemp,    // the directory takes no new file
  changedMeanwhile,      // the name is no longer what the decision was made on
};

// The name a save was asked for and what it must still be (see
// SaveOptions::expected); holds always when nothing is expected.
struct Expected {
  const std::string& path;
  const std::optional<FileStamp>& stamp;
  bool holds() const { return !stamp || stampOf(path) == *stamp; }
  // The file open on fd is the one the stamp describes, unchanged.
  bool isOpenOn(int fd) const {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    if (!stamp) return true;
    FileStamp now = *stamp;
    stampFile(now, st);
    return now == *stamp;
  }
};

// Writes bytes to a temporary file beside target and renames it over target.
// Throws for every failure that an in-place rewrite could not mend.
// Nothing is left behind but the target.
RenameResult replaceByRename(const std::string& target, std::string_view bytes, const NewFile& shape,
                             const Expected* expected = nullptr) {
  auto [directory, name] = splitPath(target);
  removeStaleTempFiles(directory);
  TempFile temp;
  if (int err = temp.create(directory, shape.mode ? 0600 : 0666)) {
    if (shape.owner && (err == EACCES || err == EPERM)) return RenameResult::rewriteWithoutTemp;
    failWrite(err);
  }
  if (const struct stat* old = shape.owner;
      old && (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
      ::fchown(temp.fd(), old->st_uid, old->st_gid) != 0)
    return RenameResult::rewriteInPlace;
  if (shape.mode && ::fchmod(temp.fd(), *shape.mode) != 0) failWrite(errno);
  if (!shape.attributesFrom.empty() && copyExtendedAttributes(shape.attributesFrom, temp.fd()) != 0)
    return RenameResult::rewriteInPlace;
  if (int err = writeAll(temp.fd(), bytes)) failWrite(err);
  if (int err = syncFile(temp.fd())) failWrite(err);
  if (expected && !expected->holds()) return RenameResult::changedMeanwhile;
  if (fileCalls().rename(temp.path().c_str(), target.c_str()) != 0) {
    int err = errno;
    if (shape.owner && (err == EXDEV || err == EBUSY)) return RenameResult::rewriteInPlace;
    failWrite(err);
  }
  temp.renamed();
  if (int err = syncDirectory(directory)) failWrite(err);
  return RenameResult::done;
}

// A backup name beside target that is neither the target's own name nor
// another name of the same file.
std::string backupBeside(const std::string& target, const struct stat& file) {
  std::string backup = backupName(target);
  for (int attempt = 0; attempt < 4; ++attempt) {
    struct stat st {};
    const bool isTheFile = backup == target || (::lstat(backup.c_str(), &st) == 0 && sameFile(st, file));
    if (!isTheFile) return backup;
    backup += backup.back() == 'k' ? ".bak" : ".BAK";
  }
  fail(fatalText::cannotWrite);
}

// Rewrites target in place after copying its old bytes to a backup: beside
// it, or (when its directory takes no new file) in the first rescue
// directory, removed again after success. The new bytes past the old end go
// first, so that a full disk stops the save before any old byte has
// changed; a later failure writes the old bytes back.
SaveResult rewriteInPlace(const std::string& target, const struct stat& checked, std::string_view bytes,
                          bool backupElsewhere, const std::vector<std::string>& rescueDirectories,
                          const Expected& expected) {
  if (!expected.holds()) return SaveResult::changedMeanwhile;
  Descriptor fd(openFile(target, O_RDWR | O_NOFOLLOW));
  if (fd.get() < 0) {
    const int err = errno;
    if (!expected.holds()) return SaveResult::changedMeanwhile;  // a link swapped in, say
    failWrite(err);
  }
  // The file the decision was made on, unchanged, and no other that took
  // its name since.
  if (!expected.isOpenOn(fd.get())) return SaveResult::changedMeanwhile;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || !sameFile(st, checked)) fail(fatalText::cannotWrite);
  std::string old;
  if (readRest(fd.get(), old, largestReadableFile + 1) != 0 || old.size() > largestReadableFile)
    fail(fatalText::cannotWrite);

  std::string backup;
  if (backupElsewhere) {
    const std::string name = splitPath(target).second;
    const std::string stem = name.substr(0, name.rfind('.'));
    auto copy = writeRescueCopy(old, rescueDirectories, stem + "-backup", ".BAK");
    if (!copy) fail(fatalText::cannotWrite);
    backup = *copy;
  } else {
    NewFile shape;
    shape.mode = st.st_mode & 07777;
    if (replaceByRename(backupBeside(target, st), old, shape) != RenameResult::done) fail(fatalText::cannotWrite);
  }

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
  if (!backup.empty()) ::unlink(backup.c_str());
  return SaveResult::saved;
}

bool isWritable(const std::string& path) { return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

bool directoryTakesNewFiles(const std::string& path) {
  return ::faccessat(AT_FDCWD, directoryToOpen(splitPath(path).first).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Where a save to `path` goes, decided once for the save and for canSave.
struct Destination {
  std::string target;   // the name written: the path, or the file its link leads to
  bool exists = false;  // target is an existing name that the save must keep the look of
  struct stat file {};  // what target is, when it exists
};

Destination destinationOf(const std::string& path, const SaveOptions& options) {
  Destination d;
  // A name the decision was made on is taken as it is, in that spelling.
  d.target = options.expected ? path : findFile(path).value_or(path);
  struct stat keep {};
  const bool haveKeep = !options.keepIntact.empty() && [&] {
    auto kept = findFile(options.keepIntact);
    return kept && ::stat(kept->c_str(), &keep) == 0;
  }();
  auto isKept = [&](const struct stat& st) { return haveKeep && sameFile(st, keep); };

  if (::lstat(d.target.c_str(), &d.file) != 0) return d;
  if (S_ISLNK(d.file.st_mode)) {
    // A link is followed to the file it names when asked to, unless that
    // file is the one to keep intact; otherwise, and when it dangles, the
    // link itself is replaced.
    struct stat pointed {};
    if (!options.followLink || ::stat(d.target.c_str(), &pointed) != 0 || isKept(pointed)) return d;
    char* real = ::realpath(d.target.c_str(), nullptr);
    if (real == nullptr) return d;
    d.target = real;
    std::free(real);
    if (::lstat(d.target.c_str(), &d.file) != 0) return d;
  }
  // Another name of the file to keep is replaced, not written.
  d.exists = !isKept(d.file);
  return d;
}

}  // namespace

SaveResult saveFileAtomically(const std::string& path, std::string_view bytes, const SaveOptions& options) {
  SaveSignals signals;
  const Expected expected{path, options.expected};
  if (!expected.holds()) return SaveResult::changedMeanwhile;
  const Destination d = destinationOf(path, options);
  auto result = [](RenameResult r) {
    if (r == RenameResult::changedMeanwhile) return SaveResult::changedMeanwhile;
    if (r != RenameResult::done) fail(fatalText::cannotWrite);
    return SaveResult::saved;
  };
  if (!d.exists) return result(replaceByRename(d.target, bytes, NewFile{}, &expected));
  if (!S_ISREG(d.file.st_mode)) fail(fatalText::cannotWrite);
  // A file the user made read-only stays as it is.
  if (!isWritable(d.target)) fail(fatalText::cannotWrite);

  NewFile shape;
  shape.mode = d.file.st_mode & 07777;
  shape.owner = &d.file;
  shape.attributesFrom = d.target;
  // Other names of the same file would keep the old bytes after a rename.
  RenameResult renamed = d.file.st_nlink > 1 && options.rewriteInPlace
                             ? RenameResult::rewriteInPlace
                             : replaceByRename(d.target, bytes, shape, &expected);
  if (renamed == RenameResult::done || renamed == RenameResult::changedMeanwhile) return result(renamed);
  if (!options.rewriteInPlace) fail(fatalText::cannotWrite);
  return rewriteInPlace(d.target, d.file, bytes, renamed == RenameResult::rewriteWithoutTemp,
                        options.rescueDirectories, expected);
}

void checkSaveNamesFit(const std::string& path, const SaveOptions& options) {
  const Destination d = destinationOf(path, options);
  const std::size_t slash = d.target.rfind('/');
  const std::size_t directory = slash == std::string::npos ? 0 : slash + 1;  // its bytes, the slash with them
  // The file system's limits, counted in bytes; -1 where it sets none (or
  // the directory is missing, which the save reports itself).
  const std::string opened = directoryToOpen(d.target.substr(0, directory));
  const long nameMax = ::pathconf(opened.c_str(), _PC_NAME_MAX);
  const long pathMax = ::pathconf(opened.c_str(), _PC_PATH_MAX);
  // The names the save may make, all in the target's directory: the
  // target, the longest temporary name, the backup.
  const std::size_t names[] = {d.target.size() - directory, longestTempFileName().size(),
                               backupName(d.target).size() - directory};
  for (const std::size_t component : names) {
    // The path limit counts the terminating NUL.
    if ((nameMax > 0 && component > static_cast<std::size_t>(nameMax)) ||
        (pathMax > 0 && directory + component >= static_cast<std::size_t>(pathMax)))
      throw FatalError{fatalText::pathTooLongToSave, {}, absolutePath(d.target)};
  }
}

bool canSave(const std::string& path, const SaveOptions& options) {
  const Destination d = destinationOf(path, options);
  if (!d.exists) {
    struct stat st {};
    // A name that is no file (a dangling link, another name of the file to
    // keep) is replaced like a missing one.
    const bool replaceable = ::lstat(d.target.c_str(), &st) != 0 || S_ISLNK(st.st_mode) || S_ISREG(st.st_mode);
    return replaceable && directoryTakesNewFiles(d.target);
  }
  return S_ISREG(d.file.st_mode) && isWritable(d.target);
}

}  // namespace kx73
