// The file layer on Windows. Host paths are UTF-8 and full (drive or share
// first); every call to the system takes them as UTF-16. A DOS path comes
// in the terminal's encoding: under Shift-JIS its CP932 bytes are converted
// (a trail byte 0x5C belongs to its character), under UTF-8 it already is
// one. "\" and "/" both separate.
//
// A save writes a temporary file beside the target, flushes it, and moves
// it over the target with MoveFileExW (replace, write-through): on NTFS a
// single rename, so the target is always the old bytes or the new ones.
// The new file takes the old one's attributes and creation time. Where the
// move cannot serve (other hard links; the file held open by another
// program without delete sharing) the old bytes are first copied to the
// backup beside it and the file is rewritten in place.
#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <memory>
#include <random>
#include <vector>

#include "platform/encoding.h"
#include "platform/fatal.h"
#include "platform/text.h"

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

[[noreturn]] void failWrite(DWORD err) {
  if (err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL || err == ERROR_FILE_TOO_LARGE) {
    fail(fatalText::diskFull);
  }
  fail(fatalText::cannotWrite);
}

std::wstring toWide(std::string_view utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string toUtf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The DOS path as UTF-8. A CP932 byte pair that is no character becomes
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

std::wstring fullPathOf(const std::wstring& path) {
  if (path.empty()) return path;
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring out(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, out.data(), nullptr);
  out.resize(n);
  return out;
}

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The directory part ("" or ending in a separator) and the last component.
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
  DWORD attributes = 0;  // of the file a link leads to
  DWORD links = 1;
  DWORD volume = 0;
  std::uint64_t index = 0;
  bool isDisk = false;
  bool sameFile(const FileInfo& o) const { return volume == o.volume && index == o.index; }
};

// What the path names, a link followed; nullopt when nothing.
std::optional<FileInfo> infoOf(const std::wstring& path) {
  Handle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valid()) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h.get(), &info)) return std::nullopt;
  FileInfo out;
  out.attributes = info.dwFileAttributes;
  out.links = info.nNumberOfLinks;
  out.volume = info.dwVolumeSerialNumber;
  out.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  out.isDisk = GetFileType(h.get()) == FILE_TYPE_DISK;
  return out;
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

// The names in a directory ("" for the current one).
std::vector<std::wstring> namesIn(const std::wstring& directory, std::wstring_view pattern = L"*") {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data{};
  std::wstring query = directory + std::wstring(pattern);
  HANDLE find = FindFirstFileExW(query.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.emplace_back(data.cFileName);
  while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

// The file the path names, its last component matched case-insensitively:
// the exact spelling first, else the first of the others in sorted order.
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
    if (isOrdinaryFile(directory + match)) return fullPathOf(directory + match);
  return std::nullopt;
}

std::wstring widePath(std::string_view dosPath, TerminalEncoding encoding) {
  return toWide(utf8FromDos(dosPath, encoding));
}

// Appends everything left to read; the error of a failed read, or 0.
DWORD readRest(HANDLE h, std::string& out) {
  for (;;) {
    const std::size_t used = out.size();
    const std::size_t chunk = out.capacity() > used ? out.capacity() - used : 64 * 1024;
    out.resize(used + chunk);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(chunk, 1u << 30));
    if (!ReadFile(h, out.data() + used, want, &got, nullptr)) {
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
  explicit TempFile(const std::wstring& directory) {
    std::random_device seed;
    std::mt19937_64 random(seed() ^ (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32));
    const std::wstring prefix(tempFilePrefix.begin(), tempFilePrefix.end());
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::wstring path = directory + prefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(random() % 1000000000) + L".tmp";
      HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        handle_ = std::make_unique<Handle>(h);
        path_ = path;
        return;
      }
      if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) failWrite(GetLastError());
    }
    failWrite(ERROR_FILE_EXISTS);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    handle_->reset();
    if (!path_.empty()) DeleteFileW(path_.c_str());
  }
  HANDLE get() const { return handle_->get(); }
  const std::wstring& path() const { return path_; }
  DWORD close() { return handle_->reset(); }
  void moved() { path_.clear(); }

 private:
  std::unique_ptr<Handle> handle_;
  std::wstring path_;
};

// The old file's attributes and creation time, for the new one.
struct Keep {
  DWORD attributes = 0;
  FILETIME created{};
  bool haveCreated = false;
};

Keep keepOf(const std::wstring& target) {
  Keep keep;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &data)) {
    keep.attributes = data.dwFileAttributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    keep.created = data.ftCreationTime;
    keep.haveCreated = true;
  }
  return keep;
}

bool isSharingFailure(DWORD err) {
  return err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION || err == ERROR_ACCESS_DENIED ||
         err == ERROR_USER_MAPPED_FILE;
}

// Writes bytes to a temporary file beside target and moves it over target.
// Returns 0 when done, or the error of a move that a rewrite in place may
// still serve (the target held open by another program); throws for every
// other failure. Nothing is left behind but the target.
DWORD replaceByMove(const std::wstring& target, std::string_view bytes, std::optional<Keep> keep) {
  auto [directory, name] = splitPath(target);
  removeStaleTempFiles(directory);
  TempFile temp(directory);
  if (DWORD err = writeAt(temp.get(), bytes, 0)) failWrite(err);
  if (keep && keep->haveCreated) SetFileTime(temp.get(), &keep->created, nullptr, nullptr);
  if (!FlushFileBuffers(temp.get())) failWrite(GetLastError());
  if (DWORD err = temp.close()) failWrite(err);
  if (keep && keep->attributes) SetFileAttributesW(temp.path().c_str(), keep->attributes);
  if (!MoveFileExW(temp.path().c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD err = GetLastError();
    if (isSharingFailure(err)) return err;
    failWrite(err);
  }
  temp.moved();
  return 0;
}

std::wstring wideBackupName(const std::wstring& target) {
  auto [directory, name] = splitPath(target);
  auto dot = name.rfind(L'.');
  std::wstring stem = dot == std::wstring::npos ? name : name.substr(0, dot);
  bool lower = std::any_of(name.begin(), name.end(), [](wchar_t c) { return c >= L'a' && c <= L'z'; }) &&
               std::none_of(name.begin(), name.end(), [](wchar_t c) { return c >= L'A' && c <= L'Z'; });
  return directory + stem + (lower ? L".bak" : L".BAK");
}

// Rewrites target in place after copying its old bytes to the backup beside
// it. The new bytes past the old end go first, so that a full disk stops the
// save before any old byte has changed; a later failure writes the old bytes
// back.
void rewriteInPlace(const std::wstring& target, std::string_view bytes) {
  Handle h(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) failWrite(GetLastError());
  std::string old;
  if (readRest(h.get(), old) != 0) fail(fatalText::cannotWrite);

  const std::wstring backup = wideBackupName(target);
  if (replaceByMove(backup, old, std::nullopt) != 0) fail(fatalText::cannotWrite);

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
}

// The file a link at `path` leads to, as a full path; the path itself when
// it is no link or cannot be resolved.
std::wstring linkTarget(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
  Handle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valid()) return path;
  DWORD n = GetFinalPathNameByHandleW(h.get(), nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n == 0) return path;
  std::wstring out(n, L'\0');
  n = GetFinalPathNameByHandleW(h.get(), out.data(), n, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n == 0) return path;
  out.resize(n);
  return out;
}

}  // namespace

std::string hostPath(std::string_view dosPath, TerminalEncoding encoding) {
  return toUtf8(fullPathOf(widePath(dosPath, encoding)));
}

std::optional<std::string> findFile(std::string_view dosPath, TerminalEncoding encoding) {
  auto found = findWide(widePath(dosPath, encoding));
  if (!found) return std::nullopt;
  return toUtf8(*found);
}

bool fileExists(std::string_view dosPath, TerminalEncoding encoding) {
  return findWide(widePath(dosPath, encoding)).has_value();
}

std::string readWholeFile(std::string_view dosPath, TerminalEncoding encoding) {
  auto path = findWide(widePath(dosPath, encoding));
  if (!path) fail(fatalText::cannotRead);
  Handle h(CreateFileW(path->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!h.valid()) fail(fatalText::cannotRead);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h.get(), &size)) fail(fatalText::cannotRead);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(size.QuadPart) + 1);
  if (readRest(h.get(), bytes) != 0) fail(fatalText::cannotRead);
  return bytes;
}

std::string backupName(std::string_view hostFile) { return toUtf8(wideBackupName(toWide(hostFile))); }

void saveFileAtomically(std::string_view dosPath, std::string_view bytes, std::string_view keepIntactDosPath,
                        TerminalEncoding encoding) {
  const std::wstring given = widePath(dosPath, encoding);
  std::wstring target = findWide(given).value_or(fullPathOf(given));

  std::optional<FileInfo> keep;
  if (!keepIntactDosPath.empty()) {
    if (auto path = findWide(widePath(keepIntactDosPath, encoding))) keep = infoOf(*path);
  }
  auto isKept = [&](const FileInfo& info) { return keep && info.sameFile(*keep); };

  std::optional<FileInfo> old = infoOf(target);
  // A link is followed to the file it names, unless that file is the one to
  // keep intact: then the link itself is replaced.
  if (old && !isKept(*old)) target = linkTarget(target);

  if (old && (old->attributes & FILE_ATTRIBUTE_DIRECTORY || !old->isDisk)) fail(fatalText::cannotWrite);
  const bool kept = old && isKept(*old);
  // A file the user made read-only stays as it is (a move would replace it).
  if (old && !kept && (old->attributes & FILE_ATTRIBUTE_READONLY)) fail(fatalText::cannotWrite);

  // Other names of the same file would keep the old bytes after a move.
  if (old && !kept && old->links > 1) {
    rewriteInPlace(target, bytes);
    return;
  }
  std::optional<Keep> attributes;
  if (old && !kept) attributes = keepOf(target);
  DWORD err = replaceByMove(target, bytes, attributes);
  if (err == 0) return;
  if (kept || !old) failWrite(err);
  rewriteInPlace(target, bytes);
}

}  // namespace kx73
