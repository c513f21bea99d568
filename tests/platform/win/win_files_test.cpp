// The Windows file layer: CP932 names to UTF-16, the look-up that ignores
// case and passes over hidden and system files, the save that replaces the
// file in one move, and its fallbacks where a move cannot serve (another
// name of the file, a program holding it open) or nothing may be written.
#include <windows.h>
// After windows.h:
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fatal.h"
#include "platform/file_texts.h"
#include "platform/files.h"
#include "platform/win/win_file_calls.h"
#include "support/fatal_message.h"
#include "support/temp_dir.h"

namespace kx73 {
namespace {

using test::directoryNames;
using test::fatalMessage;
using test::readFileBytes;
using test::TempDir;
using test::writeFileBytes;

std::wstring wide(const std::string& utf8) {
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// A full test path in the extended form, which the system takes at any
// length whether or not its long-path switch is on.
std::wstring longForm(const std::string& path) { return L"\\\\?\\" + wide(path); }

// By its UTF-16 name: a narrow stream would take the name in the ANSI code page.
void writeWide(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileW(longForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  CloseHandle(h);
}

std::string readWide(const std::string& path) {
  HANDLE h = CreateFileW(longForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "(cannot be read)";
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(h);
  return bytes;
}

bool setCreationTime(const std::string& path, const FILETIME& created) {
  HANDLE h = CreateFileW(wide(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool done = SetFileTime(h, &created, nullptr, nullptr);
  CloseHandle(h);
  return done;
}

FILETIME creationTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data);
  return data.ftCreationTime;
}

void setAttributes(const std::string& path, DWORD attributes) {
  ASSERT_TRUE(SetFileAttributesW(wide(path).c_str(), attributes)) << path;
}

// A handle another program holds on a file, with the sharing it allows.
class HeldOpen {
 public:
  HeldOpen(const std::string& path, DWORD share)
      : h_(CreateFileW(longForm(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~HeldOpen() { release(); }
  bool held() const { return h_ != INVALID_HANDLE_VALUE; }
  void release() {
    if (held()) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

const std::string oldBytes = "old settings\r\n";
const std::string newBytes(100 * 1000, 'n');

TEST(WinFindFile, MatchesTheNameIgnoringCaseAndSkipsWhatIsNoOrdinaryFile) {
  struct Row {
    const char* name;
    std::vector<std::string> files;
    DWORD attributes;  // given to every file
    std::string found;
  };
  const Row rows[] = {
      {"exact", {"KX73SP.DTF"}, FILE_ATTRIBUTE_NORMAL, "KX73SP.DTF"},
      {"lower case, named as spelt", {"kx73sp.dtf"}, FILE_ATTRIBUTE_NORMAL, "kx73sp.dtf"},
      {"mixed case", {"Kx73Sp.dTf"}, FILE_ATTRIBUTE_NORMAL, "Kx73Sp.dTf"},
      {"read-only counts", {"KX73SP.DTF"}, FILE_ATTRIBUTE_READONLY, "KX73SP.DTF"},
      {"archived counts", {"KX73SP.DTF"}, FILE_ATTRIBUTE_ARCHIVE, "KX73SP.DTF"},
      {"hidden does not", {"KX73SP.DTF"}, FILE_ATTRIBUTE_HIDDEN, ""},
      {"system does not", {"KX73SP.DTF"}, FILE_ATTRIBUTE_SYSTEM, ""},
      {"longer name", {"KX73SP.DTF.OLD"}, FILE_ATTRIBUTE_NORMAL, ""},
      {"the other settings file", {"KX73.DTF"}, FILE_ATTRIBUTE_NORMAL, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    for (const auto& f : row.files) {
      writeFileBytes(dir.file(f), "x");
      setAttributes(dir.file(f), row.attributes);
    }
    const std::string path = hostPathIn(dir.dosPrefix(), "KX73SP.DTF");
    EXPECT_EQ(findFile(path).value_or(""), row.found.empty() ? "" : dir.file(row.found));
    EXPECT_EQ(fileExists(path), !row.found.empty());
    for (const auto& f : row.files) setAttributes(dir.file(f), FILE_ATTRIBUTE_NORMAL);
  }
  TempDir dir;
  ASSERT_TRUE(CreateDirectoryW(wide(dir.file("kx73sp.dtf")).c_str(), nullptr));
  EXPECT_FALSE(fileExists(hostPathIn(dir.dosPrefix(), "KX73SP.DTF")));
}

// 表 is 0x95 0x5C in CP932: under Shift-JIS its trail byte is part of the
// name, and the directory is found by its UTF-16 name.
TEST(WinHostPath, Cp932NamesBecomeTheirCharacters) {
  TempDir dir;
  const std::string named = dir.file("\xe8\xa1\xa8");  // 表 in UTF-8
  ASSERT_TRUE(CreateDirectoryW(wide(named).c_str(), nullptr));
  writeWide(named + "\\kx73.dtf", oldBytes);
  // The test directory's own name is ASCII: the same bytes in both encodings.
  const std::string cp932Home = dir.path() + "\\\x95\x5c\\";
  EXPECT_EQ(hostPathIn(cp932Home, "KX73.DTF", TerminalEncoding::ShiftJis), named + "\\KX73.DTF");
  EXPECT_EQ(findFile(hostPathIn(cp932Home, "KX73.DTF", TerminalEncoding::ShiftJis)).value_or(""),
            named + "\\kx73.dtf");
  EXPECT_EQ(findFile(hostPathIn(named + "\\", "KX73.DTF", TerminalEncoding::Utf8)).value_or(""),
            named + "\\kx73.dtf");
  EXPECT_EQ(readWholeFile(hostPathIn(cp932Home, "KX73.DTF", TerminalEncoding::ShiftJis)), oldBytes);
}

class WinSaveTest : public ::testing::Test {
 protected:
  void SetUp() override { writeFileBytes(dir.file("KX73SP.DTF"), oldBytes); }
  std::string target() const { return dir.file("KX73SP.DTF"); }
  SaveOptions keep() const {
    SaveOptions options;
    options.keepIntact = dir.file("KX73.DTF");
    return options;
  }
  TempDir dir;
};

TEST_F(WinSaveTest, ReplacesTheFileAndLeavesNothingElse) {
  saveFileAtomically(target(), newBytes, keep());
  EXPECT_EQ(readFileBytes(target()), newBytes);
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"KX73SP.DTF"});
  // A new file, and a lower-case one rewritten under its own name.
  saveFileAtomically(dir.file("NEW.DTF"), oldBytes);
  EXPECT_EQ(readFileBytes(dir.file("NEW.DTF")), oldBytes);
  TempDir lower;
  writeFileBytes(lower.file("kx73sp.dtf"), oldBytes);
  saveFileAtomically(hostPathIn(lower.dosPrefix(), "KX73SP.DTF"), newBytes);
  EXPECT_EQ(directoryNames(lower.path()), std::vector<std::string>{"kx73sp.dtf"});
  EXPECT_EQ(readFileBytes(lower.file("kx73sp.dtf")), newBytes);
}

TEST_F(WinSaveTest, KeepsTheAttributesAndCreationTimeOfTheOldFile) {
  setAttributes(target(), FILE_ATTRIBUTE_ARCHIVE);
  FILETIME created{};
  created.dwHighDateTime = 0x01d00000;  // 2014
  ASSERT_TRUE(setCreationTime(target(), created));
  // Wine on a POSIX file system keeps no creation time of its own.
  const bool keepsCreation = creationTime(target()).dwHighDateTime == created.dwHighDateTime;
  saveFileAtomically(target(), newBytes, keep());
  EXPECT_EQ(readFileBytes(target()), newBytes);
  const DWORD attributes = GetFileAttributesW(wide(target()).c_str());
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_ARCHIVE);
  if (keepsCreation) {
    EXPECT_EQ(creationTime(target()).dwHighDateTime, created.dwHighDateTime);
  }
}

// The move would replace a read-only file: it is refused, as on POSIX.
TEST_F(WinSaveTest, RefusesAReadOnlyFile) {
  setAttributes(target(), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(canSave(target(), keep()));
  EXPECT_EQ(fatalMessage([&] { saveFileAtomically(target(), newBytes, keep()); }), fatalText::cannotWrite);
  setAttributes(target(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(readFileBytes(target()), oldBytes);
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"KX73SP.DTF"});
}

// A program that holds the file open and lets nobody write it: nothing can
// be saved, and the old file is as it was, with nothing left beside it.
TEST_F(WinSaveTest, KeepsTheOldFileWhenNothingCanBeWritten) {
  HeldOpen other(target(), FILE_SHARE_READ);
  ASSERT_TRUE(other.held());
  EXPECT_EQ(fatalMessage([&] { saveFileAtomically(target(), newBytes, keep()); }), fatalText::cannotWrite);
  other.release();
  EXPECT_EQ(readFileBytes(target()), oldBytes);
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"KX73SP.DTF"});
  // A directory that does not exist takes no file either.
  EXPECT_EQ(fatalMessage([&] { saveFileAtomically(dir.file("missing\\KX73SP.DTF"), newBytes); }),
            fatalText::cannotWrite);
}

// A program that holds the file open but lets others write it: the move
// cannot replace it, so the old bytes go to the backup and the file is
// rewritten in place.
TEST_F(WinSaveTest, AFileHeldOpenIsRewrittenInPlaceAfterABackup) {
  HeldOpen other(target(), FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(other.held());
  saveFileAtomically(target(), newBytes, keep());
  other.release();
  EXPECT_EQ(readFileBytes(target()), newBytes);
  EXPECT_EQ(readFileBytes(dir.file("KX73SP.BAK")), oldBytes);
  EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{"KX73SP.BAK", "KX73SP.DTF"}));
}

// A hold of a moment (a virus scanner, the indexer, a sync client) is
// waited out: the file is replaced by the move, no backup made.
TEST_F(WinSaveTest, AHoldOfAMomentIsWaitedOut) {
  HeldOpen other(target(), FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(other.held());
  std::thread scanner([&] {
    Sleep(300);
    other.release();
  });
  saveFileAtomically(target(), newBytes, keep());
  scanner.join();
  EXPECT_EQ(readFileBytes(target()), newBytes);
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"KX73SP.DTF"});
}

std::wstring daclText(const std::string& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::wstring text;
  if (GetNamedSecurityInfoW(wide(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                            nullptr, &descriptor) == ERROR_SUCCESS) {
    LPWSTR sddl = nullptr;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &sddl, nullptr)) {
      text = sddl;
      LocalFree(sddl);
    }
    LocalFree(descriptor);
  }
  return text;
}

// The SID of the user running the tests, as SDDL names it.
std::wstring userSid() {
  HANDLE token = nullptr;
  std::wstring text;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return text;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  LPWSTR sid = nullptr;
  if (size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid)) {
    text = sid;
    LocalFree(sid);
  }
  CloseHandle(token);
  return text;
}

// The new file has the old one's access rules, not those its directory
// would give a new file: here the file is the user's alone, where a new
// file would let everyone read it. (Wine keeps such rules as the file's
// POSIX mode.)
TEST_F(WinSaveTest, KeepsTheAccessRulesOfTheOldFile) {
  const std::wstring rules = L"D:P(A;;FA;;;SY)(A;;FA;;;" + userSid() + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.c_str(), SDDL_REVISION_1, &descriptor, nullptr));
  const bool set = SetFileSecurityW(wide(target()).c_str(), DACL_SECURITY_INFORMATION, descriptor);
  LocalFree(descriptor);
  ASSERT_TRUE(set);
  const std::wstring before = daclText(target());
  if (before.find(L";;;WD)") != std::wstring::npos) GTEST_SKIP() << "access rules are not kept here";
  saveFileAtomically(target(), newBytes, keep());
  EXPECT_EQ(readFileBytes(target()), newBytes);
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"KX73SP.DTF"}) << "replaced by the move";
  EXPECT_EQ(daclText(target()), before);
  // A new file beside it gets the directory's rules, which let everyone read.
  saveFileAtomically(dir.file("NEW.DTF"), newBytes);
  EXPECT_NE(daclText(dir.file("NEW.DTF")), before) << "the check would prove nothing";
}

// Another name of the same file sees the new bytes too.
TEST_F(WinSaveTest, AFileWithAnotherNameIsRewrittenInPlace) {
  ASSERT_TRUE(CreateHardLinkW(wide(dir.file("OTHER.DTF")).c_str(), wide(target()).c_str(), nullptr));
  saveFileAtomically(target(), newBytes, keep());
  EXPECT_EQ(readFileBytes(target()), newBytes);
  EXPECT_EQ(readFileBytes(dir.file("OTHER.DTF")), newBytes);
  EXPECT_EQ(readFileBytes(dir.file("KX73SP.BAK")), oldBytes);
}

// KX73SP.DTF as another name of KX73.DTF: the name is replaced, KX73.DTF
// keeps its bytes.
TEST_F(WinSaveTest, NeverWritesTheFileToKeepIntact) {
  ASSERT_TRUE(DeleteFileW(wide(target()).c_str()));
  writeFileBytes(dir.file("KX73.DTF"), oldBytes);
  ASSERT_TRUE(CreateHardLinkW(wide(target()).c_str(), wide(dir.file("KX73.DTF")).c_str(), nullptr));
  saveFileAtomically(target(), newBytes, keep());
  EXPECT_EQ(readFileBytes(target()), newBytes);
  EXPECT_EQ(readFileBytes(dir.file("KX73.DTF")), oldBytes);
  EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{"KX73.DTF", "KX73SP.DTF"}));
}

TEST_F(WinSaveTest, TheStampTellsAChangedFile) {
  FileStamp loaded;
  EXPECT_EQ(readWholeFile(target(), &loaded), oldBytes);
  EXPECT_TRUE(loaded.present && loaded.isFile);
  EXPECT_EQ(loaded, stampOf(target()));
  saveFileAtomically(target(), newBytes, keep());
  EXPECT_NE(loaded, stampOf(target()));
  EXPECT_FALSE(stampOf(dir.file("NONE.DTF")).present);
}

// The save's calls as the system has them again when the test ends.
class ScopedFileCalls {
 public:
  ScopedFileCalls() : saved_(winFileCalls()) {}
  ~ScopedFileCalls() { winFileCalls() = saved_; }

 private:
  WinFileCalls saved_;
};

// The swap a test makes in front of the save's last step: the flush of the
// new file (right before the move) or the opening for an in-place rewrite,
// whichever comes first; once.
std::function<void()> swapAtTheWrite;
void swapOnce() {
  if (swapAtTheWrite) std::exchange(swapAtTheWrite, nullptr)();
}

// A save made on a stamp writes nothing when the name is another file by
// the time the new bytes would take its place: another program's file put
// there (here another name of it) just before the move or the in-place
// open. That file keeps its bytes, nothing is left beside it, and the save
// says so; the same save made on the new stamp then replaces the name.
TEST(WinSaveIdentity, AFileSwappedInAfterTheStampIsNeverOverwritten) {
  struct Row {
    const char* name;
    bool oldFile;   // else a new file
    bool twoNames;  // the old file has another name: the in-place rewrite
  };
  const Row rows[] = {
      {"moved over", true, false},
      {"rewritten in place", true, true},
      {"a new file", false, false},
  };
  const std::string ours = "ours\r\n";
  ScopedFileCalls restore;
  winFileCalls().flush = [](HANDLE file) -> BOOL {
    swapOnce();
    return FlushFileBuffers(file);
  };
  winFileCalls().create = [](LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                             DWORD disposition, DWORD flags, HANDLE templateFile) -> HANDLE {
    if ((access & GENERIC_WRITE) && disposition == OPEN_EXISTING) swapOnce();
    return CreateFileW(path, access, share, security, disposition, flags, templateFile);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const std::string target = dir.file("KX73SP.DTF"), theirs = dir.file("THEIRS.DTF");
    if (row.oldFile) writeFileBytes(target, oldBytes);
    if (row.twoNames) {
      ASSERT_TRUE(CreateHardLinkW(wide(dir.file("SECOND.DTF")).c_str(), wide(target).c_str(), nullptr));
    }
    writeFileBytes(theirs, "theirs\r\n");
    SaveOptions options;
    options.expected = stampOf(target);
    bool swapped = false;
    swapAtTheWrite = [&] {
      DeleteFileW(wide(target).c_str());
      swapped = CreateHardLinkW(wide(target).c_str(), wide(theirs).c_str(), nullptr);
    };
    EXPECT_EQ(saveFileAtomically(target, ours, options), SaveResult::changedMeanwhile);
    swapAtTheWrite = nullptr;
    ASSERT_TRUE(swapped) << "the save never reached its last step";
    EXPECT_EQ(readFileBytes(target), "theirs\r\n");
    EXPECT_EQ(readFileBytes(theirs), "theirs\r\n");
    std::vector<std::string> names{"KX73SP.DTF", "THEIRS.DTF"};
    if (row.twoNames) {
      names.insert(names.begin() + 1, "SECOND.DTF");
      EXPECT_EQ(readFileBytes(dir.file("SECOND.DTF")), oldBytes);
    }
    EXPECT_EQ(directoryNames(dir.path()), names) << "no temporary file or backup left";
    // Made on what is there now, as the editor makes it for a name that is
    // not the file it loaded: the name is replaced, the other file kept.
    options.expected = stampOf(target);
    options.rewriteInPlace = false;
    EXPECT_EQ(saveFileAtomically(target, ours, options), SaveResult::saved);
    EXPECT_EQ(readFileBytes(target), ours);
    EXPECT_EQ(readFileBytes(theirs), "theirs\r\n");
  }
}

// A directory inside `base` whose full path is exactly `length` characters,
// made unless `make` is false.
std::string directoryOfLength(const std::string& base, std::size_t length, bool make = true) {
  std::string path = base;
  while (path.size() < length) {
    std::size_t part = std::min<std::size_t>(200, length - path.size() - 1);
    if (length - path.size() - 1 - part == 1) --part;  // no last component of nothing
    path += "\\" + std::string(part, 'd');
    if (make && !CreateDirectoryW(longForm(path).c_str(), nullptr)) return "(cannot be made)";
  }
  return path;
}

// 250 characters: the settings file's path is past MAX_PATH, the temporary
// file's and the backup's further still. All of them are taken, and the
// file is named in the form the user knows.
TEST(WinLongPaths, ADirectoryOf250CharactersIsReadAndSavedInto) {
  TempDir dir;
  const std::string deep = directoryOfLength(dir.path(), 250);
  ASSERT_EQ(deep.size(), 250u) << deep;
  const std::string target = deep + "\\KX73SP.DTF";
  writeWide(target, oldBytes);
  EXPECT_EQ(findFile(hostPathIn(deep + "\\", "KX73SP.DTF")).value_or(""), target);
  FileStamp loaded;
  EXPECT_EQ(readWholeFile(target, &loaded), oldBytes);
  EXPECT_EQ(loaded, stampOf(target));
  EXPECT_NO_THROW(checkSaveNamesFit(target));
  EXPECT_TRUE(canSave(target));
  SaveOptions options;
  options.expected = loaded;
  EXPECT_EQ(saveFileAtomically(target, newBytes, options), SaveResult::saved);
  EXPECT_EQ(readWide(target), newBytes);
  EXPECT_EQ(directoryNames(deep), std::vector<std::string>{"KX73SP.DTF"});
  // Held open by another program: rewritten in place after its backup.
  HeldOpen other(target, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(other.held());
  EXPECT_EQ(saveFileAtomically(target, oldBytes), SaveResult::saved);
  other.release();
  EXPECT_EQ(readWide(target), oldBytes);
  EXPECT_EQ(readWide(deep + "\\KX73SP.BAK"), newBytes);
  const auto copy = writeRescueCopy(oldBytes, {deep});
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->substr(0, deep.size() + 1), deep + "\\");
  EXPECT_EQ(readWide(*copy), oldBytes);
}

// A component longer than any volume takes is said to be too long, not
// taken for a missing file.
TEST(WinLongPaths, AComponentTooLongIsSaid) {
  TempDir dir;
  for (const std::string& path : {dir.file(std::string(256, 'n')), dir.file(std::string(256, 'd') + "\\KX73SP.DTF")}) {
    EXPECT_EQ(fatalMessage([&] { findFile(path); }), fatalText::pathTooLong) << path.size();
    EXPECT_EQ(fatalMessage([&] { saveFileAtomically(path, newBytes); }), fatalText::pathTooLong) << path.size();
  }
}

// Before the first page: every name a save makes (the file, the temporary
// file and the backup beside it) fits, or the save is refused with its own
// text and the file named.
TEST(WinLongPaths, ASaveWhoseNamesDoNotFitIsRefusedBeforehand) {
  TempDir dir;
  struct Row {
    const char* name;
    std::string path;
    bool fits;
  };
  const Row rows[] = {
      {"the settings file", dir.file("KX73SP.DTF"), true},
      {"a name of 255 whose backup has as many", dir.file(std::string(251, 'n') + ".DTF"), true},
      {"a name of 252 without extension: its backup has 256", dir.file(std::string(252, 'n')), false},
      // 32750 characters of directory: the file's extended path has 32765,
      // its temporary file's more than the system takes.
      {"the temporary file past the system's limit", directoryOfLength(dir.path(), 32750, false) + "\\KX73SP.DTF",
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      checkSaveNamesFit(row.path);
      EXPECT_TRUE(row.fits);
    } catch (const FatalError& error) {
      EXPECT_FALSE(row.fits);
      EXPECT_EQ(error.message, fatalText::pathTooLongToSave);
      EXPECT_EQ(error.noteOnStderr, row.path);
    }
  }
}

TEST(WinRescueCopy, ANewFileNamedForTheMomentInTheFirstDirectoryThatTakesIt) {
  TempDir dir;
  const std::vector<std::string> directories{dir.file("missing"), dir.path()};
  auto first = writeRescueCopy(oldBytes, directories);
  auto second = writeRescueCopy(newBytes, directories);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(readFileBytes(*first), oldBytes);
  EXPECT_EQ(readFileBytes(*second), newBytes);
  const std::vector<std::string> names = directoryNames(dir.path());
  ASSERT_EQ(names.size(), 2u);
  // KX73SP-rescue-YYYYMMDD-HHMMSS.DTF, the second one -2 when in the same second.
  const std::string firstName = first->substr(dir.path().size() + 1);
  EXPECT_EQ(firstName.size(), std::string("KX73SP-rescue-20260101-000000.DTF").size()) << firstName;
  EXPECT_EQ(firstName.substr(0, 14), "KX73SP-rescue-");
  EXPECT_EQ(firstName.substr(firstName.size() - 4), ".DTF");
  EXPECT_NE(std::find(names.begin(), names.end(), firstName), names.end());
  EXPECT_EQ(*second, dir.file(names[0] == firstName ? names[1] : names[0]));
  EXPECT_FALSE(writeRescueCopy(oldBytes, {dir.file("missing")}));
  const std::vector<std::string> rescue = rescueDirectories(nullptr, nullptr);
  ASSERT_FALSE(rescue.empty());
  EXPECT_NE(rescue.front().find(':'), std::string::npos) << rescue.front();
}

}  // namespace
}  // namespace kx73
