// The file layer's look-up and reads: DOS paths mapped to host paths, the
// case-insensitive look-up of a file name in its directory, stamps of what
// a name is, and reads of a whole file or of its start, with a size limit.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/fatal.h"
#include "platform/file_pieces.h"
#include "platform/file_texts.h"
#include "platform/posix_io.h"
#include "platform/posix_system.h"
#include "platform/text.h"

namespace kx73 {
namespace {

// A path the system refuses as too long is reported, not taken for a
// missing file: the editor would otherwise end as if there were none.
void failIfTooLong(int err) {
  if (err == ENAMETOOLONG) fail(fatalText::pathTooLong);
}

bool isRegularFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode);
  failIfTooLong(errno);
  return false;
}

unsigned char asciiUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// File names compare with ASCII letters folded; other bytes exactly.
bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiUpper(static_cast<unsigned char>(a[i])) != asciiUpper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

void stampFile(FileStamp& stamp, const struct stat& st) {
  stamp.isFile = S_ISREG(st.st_mode);
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.links = st.st_nlink;
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  const ModifiedTime modified = modifiedTime(st);
  stamp.modifiedSeconds = modified.seconds;
  stamp.modifiedNanoseconds = modified.nanoseconds;
}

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

std::string hostPathIn(std::string_view dosDirectory, std::string_view name, TerminalEncoding encoding) {
  if (dosDirectory.empty()) return std::string(name);
  if (dosDirectory.back() == '\\') dosDirectory.remove_suffix(1);
  std::string path = hostPath(dosDirectory, encoding);
  if (path.empty() || path.back() != '/') path += '/';
  path.append(name);
  return path;
}

std::optional<std::string> findFile(const std::string& path) {
  auto [directory, name] = splitPath(path);
  if (name.empty()) return std::nullopt;
  if (isRegularFile(path)) return path;
  DIR* dir = ::opendir(directoryToOpen(directory).c_str());
  if (dir == nullptr) {
    failIfTooLong(errno);
    return std::nullopt;
  }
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

bool fileExists(const std::string& path) { return findFile(path).has_value(); }

FileStamp stampOf(const std::string& path) {
  FileStamp stamp;
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) return stamp;
  stamp.present = true;
  stamp.entryDevice = entry.st_dev;
  stamp.entryInode = entry.st_ino;
  if (S_ISLNK(entry.st_mode)) {
    stamp.isLink = true;
    std::string text(4096, '\0');
    ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    stamp.linkText = std::move(text);
    struct stat pointed {};
    if (::stat(path.c_str(), &pointed) == 0) stampFile(stamp, pointed);
  } else {
    stampFile(stamp, entry);
  }
  return stamp;
}

std::string readWholeFile(const std::string& path, FileStamp* stamp) {
  auto found = findFile(path);
  if (!found) fail(fatalText::cannotRead);
  FileStamp entry = stamp ? stampOf(*found) : FileStamp{};
  Descriptor fd(openFile(*found, O_RDONLY | O_NONBLOCK));
  if (fd.get() < 0) fail(fatalText::cannotRead);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) fail(fatalText::cannotRead);
  if (static_cast<std::uint64_t>(st.st_size) > largestReadableFile) fail(fatalText::fileTooLarge);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
  // One byte past the limit tells a file that grew while it was read.
  if (readRest(fd.get(), bytes, largestReadableFile + 1) != 0) fail(fatalText::cannotRead);
  if (bytes.size() > largestReadableFile) fail(fatalText::fileTooLarge);
  if (stamp) {
    // The file read is the one the stamp describes, whatever the name
    // pointed at a moment before.
    *stamp = std::move(entry);
    stamp->present = true;
    stampFile(*stamp, st);
  }
  return bytes;
}

namespace {

// A file opened for reading, with the stamp of its name (its link, when it
// is one) and of the file.
struct OpenedFile {
  Descriptor fd;
  FileStamp stamp;
  struct stat st {};
};

// Opens `path` for reading and looks at what it opened: false unless that
// is a regular file.
bool openRegular(const std::string& path, int extraFlags, OpenedFile& file) {
  file.fd.assign(openFile(path, O_RDONLY | O_NONBLOCK | extraFlags));
  if (file.fd.get() < 0) return false;
  return ::fstat(file.fd.get(), &file.st) == 0 && S_ISREG(file.st.st_mode);
}

// Opens the file `path` names, as findFile finds it; false when the name,
// in any case, holds no regular file.
bool openForReading(const std::string& path, OpenedFile& file) {
  // The name as it stands, not followed: the usual file needs no look-up of
  // its own, and the name and the file opened are one entry.
  if (openRegular(path, O_NOFOLLOW, file)) {
    file.stamp.present = true;
    file.stamp.entryDevice = file.st.st_dev;
    file.stamp.entryInode = file.st.st_ino;
    stampFile(file.stamp, file.st);
    return true;
  }
  if (file.fd.get() < 0) failIfTooLong(errno);
  // A link (O_NOFOLLOW refuses it with ELOOP, or EMLINK on FreeBSD), another
  // spelling of the name, or nothing.
  auto found = findFile(path);
  if (!found) return false;
  file.stamp = stampOf(*found);
  if (!openRegular(*found, 0, file)) fail(fatalText::cannotRead);
  // The file read is the one the stamp describes, whatever the name
  // pointed at a moment before.
  file.stamp.present = true;
  stampFile(file.stamp, file.st);
  return true;
}

}  // namespace

bool readFileInPieces(const std::string& path, const std::function<void(const MoreBytes&)>& reader,
                      FileStamp* stamp) {
  OpenedFile file;
  if (!openForReading(path, file)) return false;
  if (stamp) *stamp = file.stamp;
  const int fd = file.fd.get();
  FilePieces pieces(static_cast<std::uint64_t>(file.st.st_size));
  reader([&](ReadBytes& bytes, std::size_t count) {
    return pieces.more(bytes, count, [&](char* at, std::size_t n) {
      return retryOnInterrupt([&] { return ::read(fd, at, n); });
    });
  });
  return true;
}

std::string backupName(std::string_view hostFile) {
  const std::size_t slash = hostFile.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? hostFile : hostFile.substr(slash + 1);
  const std::string_view stem = name.substr(0, name.rfind('.'));
  bool lower = std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
               std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  std::string backup(hostFile.substr(0, hostFile.size() - name.size()));
  backup.append(stem).append(lower ? ".bak" : ".BAK");
  return backup;
}

}  // namespace kx73
