// The file layer on Windows, behind the same files.h as the POSIX one.
// Host paths are UTF-8 and full (a drive or share first); every call to the
// system takes them as UTF-16 in the extended form (\\?\), so that a path
// past MAX_PATH works whether or not the system's long-path switch is on,
// and host paths handed back are in the plain form. A DOS path comes in the terminal's encoding:
// under Shift-JIS its CP932 bytes are converted (a trail byte 0x5C belongs
// to its character), under UTF-8 it already is UTF-8. "\" and "/" both
// separate.
//
// A save writes a temporary file beside the target, flushes it, and moves
// it over the target with MoveFileExW (replace, write-through): on NTFS one
// rename, so the target is always the old bytes or the new ones. The new
// file takes the old one's attributes, creation time and access rules (its
// DACL). A move that another program's brief hold refuses (a virus
// scanner, the search indexer, a sync client) is tried again for about a
// second. Where the move cannot serve (other hard links; the file held open by another program
// without delete sharing; a directory that takes no new file) the old
// bytes are first copied to a backup and the file is rewritten in place.
// A save made on a stamp checks the name against it before anything is
// written, right before the move and on the opened file of an in-place
// rewrite, so that a file put in its place meanwhile is never overwritten.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "platform/encoding.h"
#include "platform/fatal.h"
#include "platform/file_pieces.h"
#include "platform/file_texts.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/win/win_file_calls.h"
#include "platform/win/win_paths.h"

namespace kx73 {
namespace {

// Closes a handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  void assign(HANDLE h) {
    reset();
    h_ = h;
  }
  // Closes now; the error of a failed close, or 0.
  DWORD reset() {
    DWORD err = 0;
    if (valid() && !CloseHandle(h_)) err = GetLastError();
    h_ = INVALID_HANDLE_VALUE;
    return err;
  }

 private:
  HANDLE h_;
};

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

[[noreturn]] void failWrite(DWORD err) {
  if (err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL || err == ERROR_FILE_TOO_LARGE) {
    fail(fatalText::diskFull);
  }
  fail(fatalText::cannotWrite);
}

// A path the system refuses as too long is reported, not taken for a
// missing file: the editor would otherwise end as if there were none.
void failIfTooLong(DWORD err) {
  if (err == ERROR_FILENAME_EXCED_RANGE) fail(fatalText::pathTooLong);
}

// The DOS path as UTF-8. A CP932 byte or pair that is no character becomes
// U+FFFD, which names no file.
std::string utf8FromDos(std::string_view dosPath, TerminalEncoding encoding) {
  if (encoding == TerminalEncoding::Utf8) return std::string(dosPath);
  std::string out;
  for (std::size_t i = 0; i < dosPath.size(); ++i) {
    auto b = static_cast<unsigned char>(dosPath[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      continue;
    }
    std::size_t length = isLeadByte(b) && i + 1 < dosPath.size() ? 2 : 1;
    char32_t cp = cp932CodePoint(dosPath.substr(i, length));
    appendUtf8(out, cp == 0 ? 0xFFFD : cp);
    i += length - 1;
  }
  return out;
}

// The directory part ("" or ending in a separator or "X:") and the last component.
std::pair<std::wstring, std::wstring> splitPath(const std::wstring& path) {
  std::size_t i = path.size();
  while (i > 0 && !isSeparator(path[i - 1]) && !(i == 2 && path[1] == L':')) --i;
  return {path.substr(0, i), path.substr(i)};
}

wchar_t asciiUpper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// File names compare with ASCII letters folded; other characters exactly.
bool sameNameIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  return true;
}

struct FileInfo {
  DWORD attributes = 0;
  DWORD links = 1;
  DWORD volume = 0;
  std::uint64_t index = 0;
  std::uint64_t size = 0;
  FILETIME modified{};
  bool isDisk = false;
  bool sameFile(const FileInfo& o) const { return volume == o.volume && index == o.index; }
  bool isDirectory() const { return attributes & FILE_ATTRIBUTE_DIRECTORY; }
};

FileInfo infoOfHandle(HANDLE h) {
  FileInfo out;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return out;
  out.attributes = info.dwFileAttributes;
  out.links = info.nNumberOfLinks;
  out.volume = info.dwVolumeSerialNumber;
  out.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  out.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  out.modified = info.ftLastWriteTime;
  out.isDisk = GetFileType(h) == FILE_TYPE_DISK;
  return out;
}

// What the path names (a link followed, or the link itself); nullopt when
// nothing, or what cannot be looked at.
std::optional<FileInfo> infoOf(const std::wstring& path, bool followLink = true) {
  Handle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, shareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr));
  if (!h.valid()) {
    failIfTooLong(GetLastError());
    return std::nullopt;
  }
  return infoOfHandle(h.get());
}

bool isLink(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// An ordinary file: no directory or device; hidden and system files do not
// count, read-only and archived ones do.
bool isOrdinaryFile(const FileInfo& info) {
  return info.isDisk && !(info.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

bool isOrdinaryFile(const std::wstring& path) {
  auto info = infoOf(path);
  return info && isOrdinaryFile(*info);
}

std::int64_t fileTimeTicks(const FILETIME& t) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

void stampFile(FileStamp& stamp, const FileInfo& info) {
  stamp.isFile = isOrdinaryFile(info);
  stamp.device = info.volume;
  stamp.inode = info.index;
  stamp.links = info.links;
  stamp.size = info.size;
  // 100-ns ticks since 1601.
  const std::int64_t ticks = fileTimeTicks(info.modified);
  stamp.modifiedSeconds = ticks / 10000000;
  stamp.modifiedNanoseconds = (ticks % 10000000) * 100;
}

// The names in a directory ("" for the current one) that match a pattern.
std::vector<std::wstring> namesIn(const std::wstring& directory, std::wstring_view pattern = L"*") {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data{};
  std::wstring query = directory + std::wstring(pattern);
  HANDLE find = FindFirstFileExW(query.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    failIfTooLong(GetLastError());
    return names;
  }
  do names.emplace_back(data.cFileName);
  while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

// The file the path (a system path) names, its last component matched
// case-insensitively: the exact spelling first, else the first of the
// others in sorted order. The name comes from the directory, so a file is
// named as it is spelt.
std::optional<std::wstring> findWide(const std::wstring& path) {
  auto [directory, name] = splitPath(path);
  if (name.empty()) return std::nullopt;
  std::vector<std::wstring> matches;
  for (auto& entry : namesIn(directory))
    if (sameNameIgnoringCase(entry, name)) matches.push_back(std::move(entry));
  std::sort(matches.begin(), matches.end(), [&](const std::wstring& a, const std::wstring& b) {
    if ((a == name) != (b == name)) return a == name;
    return a < b;
  });
  for (const auto& match : matches)
    if (isOrdinaryFile(directory + match)) return directory + match;
  return std::nullopt;
}

// Appends what is left to read, at most `limit` bytes in all; the error of
// a failed read, or 0.
DWORD readRest(HANDLE h, std::string& out, std::uint64_t limit) {
  for (;;) {
    const std::size_t used = out.size();
    if (used >= limit) return 0;
    std::size_t chunk = out.capacity() > used ? out.capacity() - used : 64 * 1024;
    chunk = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, limit - used));
    out.resize(used + chunk);
    DWORD got = 0;
    if (!ReadFile(h, out.data() + used, static_cast<DWORD>(std::min<std::size_t>(chunk, 1u << 30)), &got, nullptr)) {
      DWORD err = GetLastError();
      out.resize(used);
      return err;
    }
    out.resize(used + got);
    if (got == 0) return 0;
  }
}

// Writes all of bytes at offset; the error of a failure, or 0.
DWORD writeAt(HANDLE h, std::string_view bytes, std::uint64_t offset) {
  while (!bytes.empty()) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(h, bytes.data(), size, &written, &at)) return GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes.remove_prefix(written);
    offset += written;
  }
  return 0;
}

DWORD truncateAt(HANDLE h, std::uint64_t size) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) return GetLastError();
  return 0;
}

bool isOurTempName(std::wstring_view name) {
  const std::wstring prefix(tempFilePrefix.begin(), tempFilePrefix.end());
  return name.size() > prefix.size() + 4 && name.substr(0, prefix.size()) == prefix &&
         name.substr(name.size() - 4) == L".tmp";
}

// Removes temporary files of saves that are no longer running: a live save
// holds its file open without delete sharing, so only a dead one's go.
void removeStaleTempFiles(const std::wstring& directory) {
  for (const auto& name : namesIn(directory, L".kx73cfg-save-*.tmp"))
    if (isOurTempName(name)) DeleteFileW((directory + name).c_str());
}

// A temporary file beside the target, removed again unless it was moved.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    handle_.reset();
    if (!path_.empty()) DeleteFileW(path_.c_str());
  }
  // Makes it in `directory`; 0, or the error that stopped it.
  DWORD create(const std::wstring& directory) {
    std::random_device seed;
    std::mt19937_64 random(seed() ^ (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32));
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::wstring path = directory + toWide(tempFileName(GetCurrentProcessId(), random()));
      HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        handle_.assign(h);
        path_ = path;
        return 0;
      }
      DWORD err = GetLastError();
      if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) return err;
    }
    return ERROR_FILE_EXISTS;
  }
  HANDLE get() const { return handle_.get(); }
  const std::wstring& path() const { return path_; }
  DWORD close() { return handle_.reset(); }
  void moved() { path_.clear(); }

 private:
  Handle handle_;
  std::wstring path_;
};

// What replaceByMove leaves to the in-place rewrite.
enum class MoveResult {
  done,
  rewriteInPlace,      // the target is held open by another program
  rewriteWithoutTemp,  // the directory takes no new file
  changedMeanwhile,    // the name is no longer what the decision was made on
};

// The name a save was asked for and what it must still be (see
// SaveOptions::expected); holds always when nothing is expected.
struct Expected {
  const std::string& path;
  const std::optional<FileStamp>& stamp;
  bool holds() const { return !stamp || stampOf(path) == *stamp; }
  // The file open on h is the one the stamp describes, unchanged.
  bool isOpenOn(HANDLE h) const {
    if (!stamp) return true;
    FileStamp now = *stamp;
    stampFile(now, infoOfHandle(h));
    return now == *stamp;
  }
};

// The old file's attributes, creation time and access rules, for the new one.
struct Shape {
  bool replacing = false;  // an existing file is replaced
  DWORD attributes = 0;
  FILETIME created{};
  std::vector<unsigned char> dacl;  // a self-relative security descriptor; empty where none is kept
};

// The DACL as the file has it, protection from inheritance included; empty
// where the volume keeps none (FAT) or it cannot be read.
std::vector<unsigned char> daclOf(const std::wstring& path) {
  DWORD needed = 0;
  GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<unsigned char> descriptor(needed);
  if (!GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed)) return {};
  return descriptor;
}

Shape shapeOf(const std::wstring& target) {
  Shape shape;
  shape.replacing = true;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &data)) {
    shape.attributes = data.dwFileAttributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    shape.created = data.ftCreationTime;
  }
  shape.dacl = daclOf(target);
  return shape;
}

bool isSharingFailure(DWORD err) {
  return err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION || err == ERROR_ACCESS_DENIED ||
         err == ERROR_USER_MAPPED_FILE;
}

// How long a move refused by another program's hold is tried again.
constexpr int moveAttempts = 20;
constexpr DWORD moveRetryMs = 50;

// Writes bytes to a temporary file beside target and moves it over target,
// the move tried again while another program holds the target for a
// moment. Throws for every failure an in-place rewrite cannot serve;
// nothing is left behind but the target.
MoveResult replaceByMove(const std::wstring& target, std::string_view bytes, const Shape& shape,
                         const Expected* expected = nullptr) {
  auto [directory, name] = splitPath(target);
  removeStaleTempFiles(directory);
  TempFile temp;
  if (DWORD err = temp.create(directory)) {
    if (shape.replacing && err == ERROR_ACCESS_DENIED) return MoveResult::rewriteWithoutTemp;
    failWrite(err);
  }
  if (DWORD err = writeAt(temp.get(), bytes, 0)) failWrite(err);
  if (shape.replacing) SetFileTime(temp.get(), &shape.created, nullptr, nullptr);
  if (!winFileCalls().flush(temp.get())) failWrite(GetLastError());
  if (DWORD err = temp.close()) failWrite(err);
  // The old file's access rules, or the file keeps its own: a new file
  // with other rules would open it to others, or shut out its owner.
  if (!shape.dacl.empty() &&
      !SetFileSecurityW(temp.path().c_str(), DACL_SECURITY_INFORMATION,
                        reinterpret_cast<PSECURITY_DESCRIPTOR>(const_cast<unsigned char*>(shape.dacl.data())))) {
    return MoveResult::rewriteInPlace;
  }
  if (shape.attributes) SetFileAttributesW(temp.path().c_str(), shape.attributes);
  for (int attempt = 1;; ++attempt) {
    // Right before the name is replaced, it is still what the user decided on.
    if (expected && !expected->holds()) return MoveResult::changedMeanwhile;
    if (MoveFileExW(temp.path().c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) break;
    const DWORD err = GetLastError();
    if (!shape.replacing || !isSharingFailure(err)) failWrite(err);
    if (attempt == moveAttempts) return MoveResult::rewriteInPlace;
    Sleep(moveRetryMs);
  }
  temp.moved();
  return MoveResult::done;
}

std::wstring wideBackupName(const std::wstring& target) {
  auto [directory, name] = splitPath(target);
  auto dot = name.rfind(L'.');
  std::wstring stem = dot == std::wstring::npos ? name : name.substr(0, dot);
  bool lower = std::any_of(name.begin(), name.end(), [](wchar_t c) { return c >= L'a' && c <= L'z'; }) &&
               std::none_of(name.begin(), name.end(), [](wchar_t c) { return c >= L'A' && c <= L'Z'; });
  return directory + stem + (lower ? L".bak" : L".BAK");
}

// The backup beside the target: its .BAK name, unless that name is the
// file itself (KX73SP.BAK saved as KX73SP.BAK, or a link to it).
std::wstring backupBeside(const std::wstring& target, const FileInfo& file) {
  std::wstring backup = wideBackupName(target);
  for (int attempt = 0; attempt < 4; ++attempt) {
    auto info = infoOf(backup);
    const bool isTheFile = sameNameIgnoringCase(backup, target) || (info && info->sameFile(file));
    if (!isTheFile) return backup;
    backup += backup.back() == L'k' ? L".bak" : L".BAK";
  }
  fail(fatalText::cannotWrite);
}

// Rewrites target in place after copying its old bytes to a backup: beside
// it, or (when its directory takes no new file) in the first rescue
// directory, removed again after success. The new bytes past the old end go
// first, so that a full disk stops the save before any old byte has
// changed; a later failure writes the old bytes back.
SaveResult rewriteInPlace(const std::wstring& target, const FileInfo& checked, std::string_view bytes,
                          bool backupElsewhere, const std::vector<std::string>& rescueDirectories,
                          const Expected& expected) {
  if (!expected.holds()) return SaveResult::changedMeanwhile;
  Handle h(winFileCalls().create(target.c_str(), GENERIC_READ | GENERIC_WRITE, shareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) {
    const DWORD err = GetLastError();
    if (!expected.holds()) return SaveResult::changedMeanwhile;
    failWrite(err);
  }
  // The file the decision was made on, unchanged, and no other that took
  // its name since.
  if (!expected.isOpenOn(h.get())) return SaveResult::changedMeanwhile;
  if (!infoOfHandle(h.get()).sameFile(checked)) fail(fatalText::cannotWrite);
  std::string old;
  if (readRest(h.get(), old, largestReadableFile + 1) != 0 || old.size() > largestReadableFile) {
    fail(fatalText::cannotWrite);
  }

  std::wstring backup;
  if (backupElsewhere) {
    auto copy = writeRescueCopy(old, rescueDirectories, "KX73SP-backup", ".BAK");
    if (!copy) fail(fatalText::cannotWrite);
    backup = extendedPathOf(toWide(*copy));
  } else if (replaceByMove(backupBeside(target, checked), old, Shape{}) != MoveResult::done) {
    fail(fatalText::cannotWrite);
  }

  auto restore = [&](DWORD err) {
    writeAt(h.get(), old, 0);
    truncateAt(h.get(), old.size());
    FlushFileBuffers(h.get());
    failWrite(err);
  };
  const std::size_t common = std::min(old.size(), bytes.size());
  if (bytes.size() > old.size()) {
    if (DWORD err = writeAt(h.get(), bytes.substr(common), common)) {
      truncateAt(h.get(), old.size());
      FlushFileBuffers(h.get());
      failWrite(err);
    }
  }
  if (DWORD err = writeAt(h.get(), bytes.substr(0, common), 0)) restore(err);
  if (bytes.size() < old.size()) {
    if (DWORD err = truncateAt(h.get(), bytes.size())) restore(err);
  }
  if (!FlushFileBuffers(h.get())) restore(GetLastError());
  if (DWORD err = h.reset()) failWrite(err);
  if (!backup.empty()) DeleteFileW(backup.c_str());
  return SaveResult::saved;
}

// The full path of the file a link leads to; the path itself when that
// cannot be told.
std::wstring linkTarget(const std::wstring& path) {
  Handle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, shareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                       nullptr));
  if (!h.valid()) return path;
  DWORD n = GetFinalPathNameByHandleW(h.get(), nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n == 0) return path;
  std::wstring out(n, L'\0');
  n = GetFinalPathNameByHandleW(h.get(), out.data(), n, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n == 0) return path;
  out.resize(n);
  return out;
}

struct Destination {
  std::wstring target;  // the name written: the path, or the file its link leads to
  bool exists = false;  // target is an existing name that the save must keep the look of
  FileInfo file;        // what target is, when it exists
};

Destination destinationOf(const std::string& path, const SaveOptions& options) {
  Destination d;
  const std::wstring given = systemPath(path);
  d.target = findWide(given).value_or(given);
  std::optional<FileInfo> keep;
  if (!options.keepIntact.empty()) {
    if (auto kept = findWide(systemPath(options.keepIntact))) keep = infoOf(*kept);
  }
  auto isKept = [&](const FileInfo& info) { return keep && info.sameFile(*keep); };

  auto entry = infoOf(d.target, false);
  if (!entry) return d;
  d.file = *entry;
  if (isLink(d.target)) {
    // A link is followed to the file it names when asked to, unless that
    // file is the one to keep intact; otherwise, and when it dangles, the
    // link itself is replaced.
    auto pointed = infoOf(d.target);
    if (!options.followLink || !pointed || isKept(*pointed)) return d;
    d.target = linkTarget(d.target);
    auto file = infoOf(d.target, false);
    if (!file) return d;
    d.file = *file;
  }
  // Another name of the file to keep is replaced, not written.
  d.exists = !isKept(d.file);
  return d;
}

// Whether a new file can be made in the directory of target.
bool directoryTakesNewFiles(const std::wstring& target) {
  TempFile probe;
  return probe.create(splitPath(target).first) == 0;
}

// "YYYYMMDD-HHMMSS" in local time.
std::string timeStamp() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  char text[32];
  std::snprintf(text, sizeof text, "%04u%02u%02u-%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return text;
}

// Writes the whole file at path, created exclusively; 0, or the error.
DWORD writeNewFile(const std::wstring& path, std::string_view bytes) {
  Handle h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return GetLastError();
  DWORD err = writeAt(h.get(), bytes, 0);
  if (err == 0 && !FlushFileBuffers(h.get())) err = GetLastError();
  if (err == 0) err = h.reset();
  if (err != 0) {
    h.reset();
    DeleteFileW(path.c_str());
  }
  return err;
}

std::string environmentUtf8(const wchar_t* name) {
  DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  if (length == 0 || length >= size) return {};
  value.resize(length);
  return toUtf8(value);
}

}  // namespace

WinFileCalls& winFileCalls() {
  static WinFileCalls calls{&FlushFileBuffers, &CreateFileW};
  return calls;
}

std::string hostPath(std::string_view dosPath, TerminalEncoding encoding) {
  return toUtf8(fullPathOf(toWide(utf8FromDos(dosPath, encoding))));
}

std::string hostPathIn(std::string_view dosDirectory, std::string_view name, TerminalEncoding encoding) {
  if (dosDirectory.empty()) return toUtf8(fullPathOf(toWide(name)));
  // The separator goes on after the conversion, so that a last byte that
  // looks like a lead byte cannot take it as its trail byte.
  if (dosDirectory.back() == '\\') dosDirectory.remove_suffix(1);
  std::wstring directory = toWide(utf8FromDos(dosDirectory, encoding));
  if (directory.empty() || !isSeparator(directory.back())) directory += L'\\';
  return toUtf8(fullPathOf(directory + toWide(name)));
}

std::optional<std::string> findFile(const std::string& path) {
  auto found = findWide(systemPath(path));
  if (!found) return std::nullopt;
  return toUtf8(plainPathOf(*found));
}

bool fileExists(const std::string& path) { return findWide(systemPath(path)).has_value(); }

FileStamp stampOf(const std::string& path) {
  FileStamp stamp;
  const std::wstring wide = systemPath(path);
  auto entry = infoOf(wide, false);
  if (!entry) return stamp;
  stamp.present = true;
  stamp.entryDevice = entry->volume;
  stamp.entryInode = entry->index;
  if (isLink(wide)) {
    stamp.isLink = true;
    stamp.linkText = toUtf8(plainPathOf(linkTarget(wide)));
    if (auto pointed = infoOf(wide)) stampFile(stamp, *pointed);
  } else {
    stampFile(stamp, *entry);
  }
  return stamp;
}

std::string readWholeFile(const std::string& path, FileStamp* stamp) {
  auto found = findWide(systemPath(path));
  if (!found) fail(fatalText::cannotRead);
  FileStamp entry = stamp ? stampOf(toUtf8(plainPathOf(*found))) : FileStamp{};
  Handle h(CreateFileW(found->c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                       nullptr));
  if (!h.valid()) fail(fatalText::cannotRead);
  const FileInfo info = infoOfHandle(h.get());
  if (!info.isDisk || info.isDirectory()) fail(fatalText::cannotRead);
  if (info.size > largestReadableFile) fail(fatalText::fileTooLarge);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.size) + 1);
  // One byte past the limit tells a file that grew while it was read.
  if (readRest(h.get(), bytes, largestReadableFile + 1) != 0) fail(fatalText::cannotRead);
  if (bytes.size() > largestReadableFile) fail(fatalText::fileTooLarge);
  if (stamp) {
    // The file read is the one the stamp describes, whatever the name
    // pointed at a moment before.
    *stamp = std::move(entry);
    stamp->present = true;
    stampFile(*stamp, info);
  }
  return bytes;
}

bool readFileInPieces(const std::string& path, const std::function<void(const MoreBytes&)>& reader,
                      FileStamp* stamp) {
  auto found = findWide(systemPath(path));
  if (!found) return false;
  FileStamp entry = stamp ? stampOf(toUtf8(*found)) : FileStamp{};
  Handle h(CreateFileW(found->c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                       nullptr));
  if (!h.valid()) fail(fatalText::cannotRead);
  const FileInfo info = infoOfHandle(h.get());
  if (!info.isDisk || info.isDirectory()) fail(fatalText::cannotRead);
  if (stamp) {
    // The file read is the one the stamp describes, whatever the name
    // pointed at a moment before.
    *stamp = std::move(entry);
    stamp->present = true;
    stampFile(*stamp, info);
  }
  FilePieces pieces(info.size);
  reader([&](ReadBytes& bytes, std::size_t count) {
    return pieces.more(bytes, count, [&](char* at, std::size_t n) -> std::int64_t {
      DWORD got = 0;
      if (!ReadFile(h.get(), at, static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30)), &got, nullptr)) return -1;
      return got;
    });
  });
  return true;
}

std::string backupName(std::string_view hostFile) { return toUtf8(wideBackupName(toWide(hostFile))); }

SaveResult saveFileAtomically(const std::string& path, std::string_view bytes, const SaveOptions& options) {
  // Nothing is written over a name that is no longer what the decision was made on.
  const Expected expected{path, options.expected};
  if (!expected.holds()) return SaveResult::changedMeanwhile;
  const Destination d = destinationOf(path, options);
  auto result = [](MoveResult r) {
    if (r == MoveResult::changedMeanwhile) return SaveResult::changedMeanwhile;
    if (r != MoveResult::done) fail(fatalText::cannotWrite);
    return SaveResult::saved;
  };
  if (!d.exists) return result(replaceByMove(d.target, bytes, Shape{}, &expected));
  if (d.file.isDirectory() || !d.file.isDisk) fail(fatalText::cannotWrite);
  // A file the user made read-only stays as it is (a move would replace it).
  if (d.file.attributes & FILE_ATTRIBUTE_READONLY) fail(fatalText::cannotWrite);

  // Other names of the same file would keep the old bytes after a move.
  const MoveResult moved = d.file.links > 1 && options.rewriteInPlace
                               ? MoveResult::rewriteInPlace
                               : replaceByMove(d.target, bytes, shapeOf(d.target), &expected);
  if (moved == MoveResult::done || moved == MoveResult::changedMeanwhile) return result(moved);
  // A file that is not the one loaded is only ever replaced, never written
  // through its other names.
  if (!options.rewriteInPlace) fail(fatalText::cannotWrite);
  return rewriteInPlace(d.target, d.file, bytes, moved == MoveResult::rewriteWithoutTemp, options.rescueDirectories,
                        expected);
}

void checkSaveNamesFit(const std::string& path, const SaveOptions& options) {
  const Destination d = destinationOf(path, options);
  const std::wstring directory = splitPath(d.target).first;
  for (const std::wstring& name : {d.target, directory + toWide(longestTempFileName()), wideBackupName(d.target)})
    if (!fitsTheSystem(name)) throw FatalError{fatalText::pathTooLongToSave, {}, toUtf8(plainPathOf(d.target))};
}

bool canSave(const std::string& path, const SaveOptions& options) {
  const Destination d = destinationOf(path, options);
  if (!d.exists) {
    // A name that is no file (a dangling link, another name of the file to
    // keep) is replaced like a missing one.
    auto entry = infoOf(d.target, false);
    const bool replaceable = !entry || isLink(d.target) || !entry->isDirectory();
    return replaceable && directoryTakesNewFiles(d.target);
  }
  return !d.file.isDirectory() && d.file.isDisk && !(d.file.attributes & FILE_ATTRIBUTE_READONLY);
}

std::vector<std::string> rescueDirectories(const char* tmpdir, const char* home) {
  // TMPDIR and HOME when set (as on POSIX), then the system's temporary
  // directory and the user's profile.
  std::vector<std::string> candidates;
  if (tmpdir != nullptr) candidates.emplace_back(tmpdir);
  wchar_t temp[MAX_PATH + 2];
  DWORD n = GetTempPathW(MAX_PATH + 2, temp);
  if (n > 0 && n <= MAX_PATH + 1) candidates.push_back(toUtf8(std::wstring_view(temp, n)));
  if (home != nullptr) candidates.emplace_back(home);
  candidates.push_back(environmentUtf8(L"USERPROFILE"));
  std::vector<std::string> directories;
  for (std::string path : candidates) {
    if (path.empty()) continue;
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    if (std::find(directories.begin(), directories.end(), path) == directories.end()) directories.push_back(path);
  }
  return directories;
}

std::optional<std::string> writeRescueCopy(std::string_view bytes, const std::vector<std::string>& directories,
                                           std::string_view stem, std::string_view extension) {
  const std::string when = timeStamp();
  for (const auto& directory : directories) {
    std::wstring base = toWide(directory);
    if (base.empty() || !isSeparator(base.back())) base += L'\\';
    // Not systemPath: a directory that cannot take the copy is passed over.
    base = extendedPathOf(base);
    base += toWide(std::string(stem) + "-" + when);
    for (int n = 1; n < 100; ++n) {
      const std::wstring path = base + (n > 1 ? L"-" + std::to_wstring(n) : std::wstring()) + toWide(extension);
      DWORD err = writeNewFile(path, bytes);
      if (err == 0) return toUtf8(plainPathOf(path));
      if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) break;  // the next directory
    }
  }
  return std::nullopt;
}

}  // namespace kx73
