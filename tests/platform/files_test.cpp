// The file layer: host paths, the case-insensitive look-up, whole-file
// reads, and saves that leave either the old bytes or the new ones.
#include "platform/files.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/fatal.h"
#include "platform/file_texts.h"
#include "support/child_process.h"
#include "support/fatal_message.h"
#include "support/temp_dir.h"

namespace kx73 {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::directoryNames;
using test::fatalMessage;
using test::readFileBytes;
using test::runInChild;
using test::TempDir;
using test::writeFileBytes;

// Uses lstat, so a symbolic link is described itself and not the file it leads to; the link tests
// rely on that to see S_ISLNK. A failed call is recorded as a test failure and leaves a zeroed
// struct to return, so the caller goes on with inode 0 and mode 0.
struct stat statOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

bool runningAsRoot() { return ::geteuid() == 0; }

// Limits writes of the child to `bytes` per file.
std::function<void()> fileSizeLimit(rlim_t bytes) {
  // Soft and hard limit are set together, and because this runs inside a child process the test
  // program keeps its own limits. Going over the limit raises SIGXFSZ, which ends a process by
  // default, so a test that expects a message needs the saving process to outlive that signal and
  // see the write fail.
  return [bytes] {
    struct rlimit limit {bytes, bytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit");
  };
}

// A mount namespace of the child's own, so that it may mount without
// touching the machine; skips where the machine does not allow it.
void privateMounts() {
  // The order matters: unshare first gives the child its own copy of the mount table, and only
  // then is the whole tree made private. Changing the propagation first would alter the machine's
  // own mounts, and leaving it shared would let the child's later mounts spread back out.
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    throw test::ChildSkip{};
}

// 14 bytes long. The size limits in FailuresLeaveTheOldFile are chosen around this: 4096 leaves
// room for the old contents, 4 does not.
const std::string oldBytes = "old settings\r\n";

// The options of a save that never writes `path`.
SaveOptions keeping(const std::string& path) {
  SaveOptions options;
  options.keepIntact = path;
  return options;
}
// 100,000 bytes, more than the 4096-byte file limit and more than the 65,536 bytes of the small
// tmpfs used below, so a save of it is bound to fail in both.
const std::string newBytes(100 * 1000, 'n');

TEST(HostPath, BackslashesBecomeSlashes) {
  struct Row {
    const char* dos;
    const char* host;
  };
  // The mapping works byte for byte: a drive letter stays in front, slashes already there are left
  // alone, and doubled separators are not merged, so `rel\dir\\x` keeps both as `rel/dir//x`.
  const Row rows[] = {
      {"", ""},
      {"KX73SP.DTF", "KX73SP.DTF"},
      {"C:\\KX73\\KX73SP.DTF", "C:/KX73/KX73SP.DTF"},
      {"\\home\\user\\kx73\\KX73.DTF", "/home/user/kx73/KX73.DTF"},
      {"/already/host/", "/already/host/"},
      {"rel\\dir\\\\x", "rel/dir//x"},
  };
  for (const auto& row : rows) EXPECT_EQ(hostPath(row.dos), row.host) << row.dos;
}

// The directory and the name are joined as host paths: the separator
// between them never passes through the DOS mapping, where a last byte
// that looks like a Shift-JIS lead byte would swallow it.
TEST(HostPathIn, TheNameFollowsTheDirectoryWithASeparator) {
  struct Row {
    std::string directory;
    TerminalEncoding encoding;
    std::string host;
  };
  // An empty directory gives the bare name, with no slash, since a slash would turn the current
  // directory into the root. A trailing backslash counts as the separator itself, so `/data/`
  // followed by one yields a single slash and not two.
  const Row rows[] = {
      {"", TerminalEncoding::Utf8, "KX73SP.DTF"},
      {"/data/kx73\\", TerminalEncoding::Utf8, "/data/kx73/KX73SP.DTF"},
      {"C:\\KX73\\", TerminalEncoding::Utf8, "C:/KX73/KX73SP.DTF"},
      {"/data/\\", TerminalEncoding::Utf8, "/data/KX73SP.DTF"},
      {"\\", TerminalEncoding::Utf8, "/KX73SP.DTF"},
      // UTF-8 "ぁ" ends in 0x81, a Shift-JIS lead byte.
      {"/data/\xe3\x81\x81\\", TerminalEncoding::ShiftJis, "/data/\xe3\x81\x81/KX73SP.DTF"},
      {"/data/\xe3\x81\x81\\", TerminalEncoding::Utf8, "/data/\xe3\x81\x81/KX73SP.DTF"},
      // A Shift-JIS "表" (0x95 0x5C) keeps its trail byte; the separator after it is one.
      {"/data/\x95\x5c\\", TerminalEncoding::ShiftJis, "/data/\x95\x5c/KX73SP.DTF"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(hostPathIn(row.directory, "KX73SP.DTF", row.encoding), row.host) << row.directory;
  }
}

// A path longer than the system takes is reported, never taken for a
// missing file.
TEST(FindFile, APathTooLongIsReported) {
  TempDir dir;
  // One byte more than a single name may have. The second path in the loop puts this name in the
  // middle, as a directory, so both positions of an overlong component are tried.
  const std::string longName(NAME_MAX + 1, 'x');
  // Grows by 201 bytes a round until it passes PATH_MAX. Each component is only 200 bytes, within
  // NAME_MAX, so the total length alone is at fault here.
  std::string longPath = dir.path();
  while (longPath.size() <= PATH_MAX) longPath += "/" + std::string(200, 'd');
  for (const std::string& path : {dir.file(longName), dir.file(longName + "/KX73SP.DTF"), longPath + "/KX73SP.DTF"}) {
    EXPECT_EQ(fatalMessage([&] { findFile(path); }), fatalText::pathTooLong) << path.size();
  }
  // The counterpart: a short name that does not exist raises nothing, which fatalMessage reports
  // as an empty string.
  EXPECT_EQ(fatalMessage([&] { findFile(dir.file("KX73SP.DTF")); }), "");
}

TEST(FindFile, MatchesTheNameIgnoringCase) {
  struct Row {
    const char* name;
    std::vector<std::string> files;  // regular files to create
    std::vector<std::string> dirs;   // directories to create
    std::string found;               // "" when none
  };
  // An exact spelling wins over other spellings, but only if it is a regular file: with a
  // directory `KX73SP.DTF` beside a file `kx73sp.dtf`, the file is found. With two inexact
  // spellings the expected one is fixed, so the result must not depend on the order in which the
  // directory lists its entries.
  const Row rows[] = {
      {"exact", {"KX73SP.DTF"}, {}, "KX73SP.DTF"},
      {"lower case", {"kx73sp.dtf"}, {}, "kx73sp.dtf"},
      {"mixed case", {"Kx73Sp.dTf"}, {}, "Kx73Sp.dTf"},
      {"exact preferred", {"kx73sp.dtf", "KX73SP.DTF"}, {}, "KX73SP.DTF"},
      {"two other spellings: the same one each time", {"kx73sp.dtf", "Kx73sp.dtf"}, {}, "Kx73sp.dtf"},
      {"a directory is no file", {}, {"kx73sp.dtf"}, ""},
      {"a directory of the exact name, a file of another case", {"kx73sp.dtf"}, {"KX73SP.DTF"}, "kx73sp.dtf"},
      {"longer name", {"KX73SP.DTF.OLD"}, {}, ""},
      {"shorter name", {"KX73SP.DT"}, {}, ""},
      {"the other settings file", {"KX73.DTF"}, {}, ""},
      {"nothing there", {}, {}, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new directory for each row, since files left from an earlier row would count as other
    // spellings of the same name.
    TempDir dir;
    for (const auto& f : row.files) writeFileBytes(dir.file(f), "x");
    for (const auto& d : row.dirs) fs::create_directory(dir.file(d));
    auto found = findFile(dir.file("KX73SP.DTF"));
    EXPECT_EQ(found.value_or(""), row.found.empty() ? "" : dir.file(row.found));
    // fileExists has to agree with findFile in every row, including those where only a directory
    // has the name.
    EXPECT_EQ(fileExists(dir.file("KX73SP.DTF")), !row.found.empty());
  }
}

TEST(FindFile, LinksCountWhenTheyNameAFile) {
  TempDir dir;
  writeFileBytes(dir.file("real"), "x");
  fs::create_directory(dir.file("sub"));
  struct Row {
    const char* link;
    const char* pointsTo;
    bool found;
  };
  const Row rows[] = {
      {"kx73sp.dtf", "real", true},
      {"KX73.DTF", "missing", false},
      {"kx73.dtf", "sub", false},
  };
  // All links are made before the first look-up, so `KX73.DTF` and `kx73.dtf` exist side by side.
  // Looking up either one meets two candidates, one dangling and one leading to a directory, and
  // must reject both.
  for (const auto& row : rows) fs::create_symlink(row.pointsTo, dir.file(row.link));
  for (const auto& row : rows) {
    EXPECT_EQ(fileExists(dir.file(row.link)), row.found) << row.link;
  }
  // A FIFO matches by name when asked for in upper case, yet is not a regular file. Accepting it
  // would matter, because opening a FIFO for reading can block until a writer appears.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(fileExists(dir.file("FIFO")));
}

TEST(FindFile, EmptyDirectoryPrefixIsTheCurrentDirectory) {
  TempDir dir;
  writeFileBytes(dir.file("kx73.dtf"), "x");
  // The current directory belongs to the whole process, so it is put back before the results are
  // checked and before the temporary directory goes away.
  const auto cwd = fs::current_path();
  fs::current_path(dir.path());
  auto found = findFile("KX73.DTF");
  auto missing = findFile("KX73SP.DTF");
  fs::current_path(cwd);
  // The result carries no directory part: the name as spelled on disk, not `./kx73.dtf` or an
  // absolute path.
  EXPECT_EQ(found.value_or(""), "kx73.dtf");
  EXPECT_FALSE(missing.has_value());
}

TEST(ReadWholeFile, ReadsEveryByte) {
  TempDir dir;
  // The `s` suffix keeps the embedded zero byte; as a plain C string the text would end after `a`.
  // The other bytes would show a text-mode read, which might stop at 0x1A or change the line
  // ending.
  std::string bytes = "a\0b\x1a\r\n\xff"s;
  // 7 is odd, so i * 7 modulo 256 runs through all byte values before it repeats. With the 7 bytes
  // above this makes 200,007 bytes.
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7);
  writeFileBytes(dir.file("kx73sp.dtf"), bytes);
  EXPECT_EQ(readWholeFile(dir.file("KX73SP.DTF")), bytes);
  writeFileBytes(dir.file("EMPTY"), "");
  EXPECT_EQ(readWholeFile(dir.file("EMPTY")), "");
}

TEST(ReadWholeFile, FailuresAreReported) {
  TempDir dir;
  writeFileBytes(dir.file("KX73SP.DTF"), oldBytes);
  EXPECT_EQ(fatalMessage([&] { readWholeFile(dir.file("MISSING")); }), fatalText::cannotRead);
  // No descriptor left to open it with.
  auto outcome = runInChild([&] { readWholeFile(dir.file("KX73SP.DTF")); },
                            [] {
                              // Descriptors 0, 1 and 2 are taken by the standard streams, and a
                              // limit of 3 allows none above 2, so any further open fails. The
                              // limit is set in the child only, and has to take hold before the
                              // read begins.
                              struct rlimit limit {3, 3};
                              ::setrlimit(RLIMIT_NOFILE, &limit);
                            });
  EXPECT_TRUE(outcome.fatal);
  EXPECT_EQ(outcome.message, fatalText::cannotRead);
}

// Files larger than any the editor writes are refused before they are
// read: a sparse file of 100 GB costs no memory.
TEST(ReadWholeFile, FilesAboveTheLimitAreReported) {
  TempDir dir;
  struct Row {
    const char* name;
    std::uint64_t size;
    std::string_view message;  // "" when it is read
  };
  // The limit itself is still allowed: exactly largestReadableFile bytes are read in full, and one
  // more byte is refused.
  const Row rows[] = {
      {"at the limit", largestReadableFile, ""},
      {"one byte more", largestReadableFile + 1, fatalText::fileTooLarge},
      {"100 GB", 100ull << 30, fatalText::fileTooLarge},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = dir.file("KX73SP.DTF");
    writeFileBytes(path, "");
    // truncate extends the empty file with a hole, which reads as zeros and takes up next to no
    // disk space. A file system that cannot represent the size makes the test skip, not fail.
    if (::truncate(path.c_str(), static_cast<off_t>(row.size)) != 0) GTEST_SKIP() << "no sparse file of that size";
    // Stays 0 when the read is refused; it is compared with the size only in the row that expects
    // no message.
    std::size_t read = 0;
    EXPECT_EQ(fatalMessage([&] { read = readWholeFile(path).size(); }), row.message);
    if (row.message.empty()) {
      EXPECT_EQ(read, row.size);
    }
  }
}

// Reads `path` in pieces of `piece` bytes, handing each to `after` (with
// the bytes so far) until it returns false or the file ends; the bytes.
std::string readInPieces(const std::string& path, std::size_t piece, FileStamp* stamp,
                         const std::function<bool(const std::string&)>& after = [](const std::string&) { return true; }) {
  ReadBytes bytes;
  const bool found = readFileInPieces(
      path,
      [&](const MoreBytes& more) {
        // `bytes` is not cleared between calls, so the pieces add up and `after` sees everything
        // read so far. `after` runs only when `more` returned true, and its own false ends the
        // reading early.
        while (more(bytes, piece) && after(std::string(bytes.view()))) {
        }
      },
      stamp);
  EXPECT_TRUE(found) << path;
  return std::string(bytes.view());
}

TEST(ReadFileInPieces, ReadsTheStartAsFarAsAskedWithTheWholeFilesStamp) {
  TempDir dir;
  std::string bytes = "a\0b\x1a\r\n\xff"s;
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7);
  writeFileBytes(dir.file("kx73sp.dtf"), bytes);
  fs::create_symlink("kx73sp.dtf", dir.file("LINK"));
  writeFileBytes(dir.file("EMPTY"), "");
  for (const char* name : {"kx73sp.dtf", "KX73SP.DTF", "LINK"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.file(name);
    FileStamp stamp;
    int pieces = 0;
    // The callback returns true after pieces one and two and false after the third, so 3 times
    // 1000 bytes are read and the rest of the file is left alone.
    EXPECT_EQ(readInPieces(path, 1000, &stamp, [&](const std::string&) { return ++pieces < 3; }),
              bytes.substr(0, 3000));
    // The stamp is the file's, whatever part was read, as readWholeFile's.
    EXPECT_EQ(stamp, stampOf(findFile(path).value()));
    // The full 200,007 bytes although only 3000 were read. For the link too it is the size of the
    // file behind it, not the length of the link text.
    EXPECT_EQ(stamp.size, bytes.size());
    EXPECT_EQ(stamp.isLink, name == std::string("LINK"));
    // 70,000 does not divide the length: two full pieces are followed by one of 60,007 bytes, so
    // the short last piece must not be lost. A null stamp is allowed.
    EXPECT_EQ(readInPieces(path, 70000, nullptr), bytes);
  }
  // An empty file counts as found and gives no bytes; readInPieces would record a failure if it
  // were taken for a missing one.
  EXPECT_EQ(readInPieces(dir.file("EMPTY"), 1000, nullptr), "");
  // A missing file, like the directory below, is answered with false and no fatal error, and the
  // reader is not called at all.
  EXPECT_FALSE(readFileInPieces(dir.file("MISSING"), [](const MoreBytes&) { ADD_FAILURE() << "read"; }));
  fs::create_directory(dir.file("DIR"));
  EXPECT_FALSE(readFileInPieces(dir.file("DIR"), [](const MoreBytes&) { ADD_FAILURE() << "read"; }));
  // No descriptor left to open it with: there, but not readable.
  auto outcome = runInChild([&] { readInPieces(dir.file("kx73sp.dtf"), 1000, nullptr); },
                            [] {
                              struct rlimit limit {3, 3};
                              ::setrlimit(RLIMIT_NOFILE, &limit);
                            });
  EXPECT_TRUE(outcome.fatal);
  EXPECT_EQ(outcome.message, fatalText::cannotRead);
}

// A file another program changes while it is read: what is there when each
// piece is read, and the stamp of the file as it was opened, which a later
// save then finds changed.
TEST(ReadFileInPieces, AFileThatGrowsOrShrinksWhileItIsRead) {
  TempDir dir;
  const std::string path = dir.file("KX73SP.DTF");
  const std::string bytes(10000, 'a');
  struct Row {
    const char* name;
    std::function<void()> change;
    std::string expected;
  };
  // The change happens once the first 1000 bytes have been read. Cut to 2500, the file yields 1500
  // more; cut to 500, it ends behind the reader, which keeps the 1000 it has. The rewritten file
  // is read on from offset 1000, giving 1000 old bytes and 19,000 new ones. All four changes alter
  // the size of 10,000, so the stamps differ even within one clock tick.
  const Row rows[] = {
      {"cut short", [&] { ASSERT_EQ(::truncate(path.c_str(), 2500), 0); }, bytes.substr(0, 2500)},
      {"cut inside the piece read", [&] { ASSERT_EQ(::truncate(path.c_str(), 500), 0); }, bytes.substr(0, 1000)},
      {"grown", [&] { std::ofstream(path, std::ios::binary | std::ios::app) << std::string(5000, 'b'); },
       bytes + std::string(5000, 'b')},
      {"emptied and written again", [&] { writeFileBytes(path, std::string(20000, 'c')); },
       bytes.substr(0, 1000) + std::string(19000, 'c')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    writeFileBytes(path, bytes);
    const FileStamp before = stampOf(path);
    FileStamp stamp;
    bool changed = false;
    EXPECT_EQ(readInPieces(path, 1000, &stamp,
                           [&](const std::string&) {
                             // Only after the first piece: the callback runs again for later
                             // pieces, and in the `grown` row repeated changes would add 5000
                             // bytes per 1000 read, so the end would never be reached.
                             if (!changed) row.change();
                             changed = true;
                             return true;
                           }),
              row.expected);
    // The stamp describes the file as it was before the change made during the read, which is what
    // lets the comparison below notice that change.
    EXPECT_EQ(stamp, before);
    EXPECT_NE(stampOf(path), stamp);
  }
}

// The limit is on what a reader keeps: a file above it is read to its end
// by a reader that keeps a piece at a time, and refused to one that would
// keep it whole.
TEST(ReadFileInPieces, TheLimitIsOnWhatTheReaderKeeps) {
  TempDir dir;
  const std::string path = dir.file("KX73SP.DTF");
  writeFileBytes(path, "");
  if (::truncate(path.c_str(), static_cast<off_t>(largestReadableFile + 1)) != 0) GTEST_SKIP() << "no sparse file";
  std::uint64_t total = 0;
  ReadBytes piece;
  EXPECT_TRUE(readFileInPieces(path, [&](const MoreBytes& more) {
    // The size is added in the loop's last expression, which also runs after the call that
    // returned false, so bytes delivered together with the end are counted. Clearing `piece` first
    // keeps no more than 1 MiB at a time, and so the file as a whole may exceed the limit.
    for (bool goesOn = true; goesOn; total += piece.size()) {
      piece.clear();
      goesOn = more(piece, 1 << 20);
    }
  }));
  EXPECT_EQ(total, largestReadableFile + 1);
  // The same file and the same piece size, but readInPieces keeps what it has read, so what it
  // holds would pass the limit.
  EXPECT_EQ(fatalMessage([&] { readInPieces(path, 1 << 20, nullptr); }), fatalText::fileTooLarge);
}

// What the stamp of a name tells apart.
TEST(StampOf, ChangesOfTheNameOrItsFileShow) {
  TempDir dir;
  const std::string path = dir.file("KX73SP.DTF");
  EXPECT_FALSE(stampOf(path).present);
  writeFileBytes(path, oldBytes);
  FileStamp read;
  readWholeFile(path, &read);
  // The stamp handed out by a read and the one taken from the name afterwards must be equal when
  // nothing has changed; otherwise each save would look like a conflict.
  EXPECT_EQ(stampOf(path), read);
  EXPECT_TRUE(read.isFile);
  EXPECT_FALSE(read.isLink);

  struct Row {
    const char* name;
    std::function<void()> change;
  };
  // The changes run from the most visible to the least: the two replacements bring the same bytes
  // and the same size, so only the identity of the file, its times or its being a link can give
  // them away.
  const Row rows[] = {
      {"rewritten in place, same size", [&] { writeFileBytes(path, std::string(oldBytes.size(), 'x')); }},
      {"grown", [&] { writeFileBytes(path, oldBytes + "more"); }},
      {"replaced by another file",
       [&] {
         writeFileBytes(dir.file("other"), oldBytes);
         fs::rename(dir.file("other"), path);
       }},
      {"replaced by a link", [&] {
         writeFileBytes(dir.file("target"), oldBytes);
         fs::remove(path);
         fs::create_symlink("target", path);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from a newly made regular file with the old contents. It is built under
    // another name and moved in, so nothing is written through a link that might stand at `path`.
    writeFileBytes(path + ".new", oldBytes);
    fs::remove(path);
    fs::rename(path + ".new", path);
    const FileStamp before = stampOf(path);
    // The modification time set back, so that a rewrite of the same size
    // within one tick of the clock still shows.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    const FileStamp aged = stampOf(path);
    row.change();
    EXPECT_NE(stampOf(path), aged);
    EXPECT_NE(stampOf(path), before);
  }

  // A link: the same link leading to a changed file is still the same link.
  writeFileBytes(dir.file("linked"), oldBytes);
  fs::remove(path);
  fs::create_symlink("linked", path);
  const FileStamp link = stampOf(path);
  EXPECT_TRUE(link.isLink);
  // A link to a regular file is both a link and a file: isFile speaks of what it leads to, while
  // linkText holds the link's own text, unresolved.
  EXPECT_TRUE(link.isFile);
  EXPECT_EQ(link.linkText, "linked");
  writeFileBytes(dir.file("linked"), oldBytes + "changed");
  // Inequality covers the file behind the link as well, whereas sameLink looks past it. The two
  // answers differ here because the target has grown and the link has not been touched.
  EXPECT_NE(stampOf(path), link);
  EXPECT_TRUE(stampOf(path).sameLink(link));
  fs::remove(path);
  fs::create_symlink("elsewhere", path);
  // The new link leads nowhere, and its text alone is enough to make it a different link.
  EXPECT_FALSE(stampOf(path).sameLink(link));
}

TEST(BackupName, BesideTheFileInItsCase) {
  // The extension is lower case only if the name has no capital: `Kx73sp.dtf` gets `.BAK` because
  // of its K. The directory has no say in this, and a dot in it, as in `/d.x/NAME`, does not start
  // an extension.
  EXPECT_EQ(backupName("/d/KX73SP.DTF"), "/d/KX73SP.BAK");
  EXPECT_EQ(backupName("/d/kx73sp.dtf"), "/d/kx73sp.bak");
  EXPECT_EQ(backupName("Kx73sp.dtf"), "Kx73sp.BAK");
  EXPECT_EQ(backupName("/d.x/NAME"), "/d.x/NAME.BAK");
}

// Gives each test an empty directory and a fixed umask. target() is the upper-case path whatever
// spelling is on disk, and keep() names a second file that must not be written, which need not
// exist.
class AtomicSave : public ::testing::Test {
 protected:
  // With 022 a new file made with 0666 ends up as 0644, whatever the user's own setting. The umask
  // belongs to the whole process, so TearDown puts the old one back.
  void SetUp() override { oldMask = ::umask(022); }
  void TearDown() override { ::umask(oldMask); }
  std::string target() const { return dir.file("KX73SP.DTF"); }
  SaveOptions keep() const { return keeping(dir.file("KX73.DTF")); }

  TempDir dir;
  mode_t oldMask = 0;
};

TEST_F(AtomicSave, CreatesANewFile) {
  saveFileAtomically(target(), newBytes, keep());
  EXPECT_EQ(readFileBytes(dir.file("KX73SP.DTF")), newBytes);
  EXPECT_EQ(statOf(dir.file("KX73SP.DTF")).st_mode & 07777, 0644u);
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"KX73SP.DTF"});
}

TEST_F(AtomicSave, ReplacesTheOldFileKeepingItsPermissions) {
  writeFileBytes(dir.file("KX73SP.DTF"), oldBytes);
  ::chmod(dir.file("KX73SP.DTF").c_str(), 0604);
  // Comparing inodes is reliable here: a replacement is created while the old file still exists,
  // so it cannot be given the same number.
  const ino_t oldInode = statOf(dir.file("KX73SP.DTF")).st_ino;
  saveFileAtomically(target(), newBytes, keep());
  EXPECT_EQ(readFileBytes(dir.file("KX73SP.DTF")), newBytes);
  const struct stat st = statOf(dir.file("KX73SP.DTF"));
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_NE(st.st_ino, oldInode) << "replaced by a rename, not rewritten";
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"KX73SP.DTF"});
}

TEST_F(AtomicSave, RewritesAnExistingFileUnderItsOwnName) {
  writeFileBytes(dir.file("kx73sp.dtf"), oldBytes);
  saveFileAtomically(target(), newBytes, keep());
  // The save has to look the name up ignoring case first. Otherwise a second file in upper case
  // would appear next to this one.
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"kx73sp.dtf"});
  EXPECT_EQ(readFileBytes(dir.file("kx73sp.dtf")), newBytes);
}

TEST_F(AtomicSave, KeepsTheOwnerOfTheOldFile) {
  if (!runningAsRoot()) GTEST_SKIP() << "only root can give a file to another owner";
  writeFileBytes(dir.file("KX73SP.DTF"), oldBytes);
  // User and group get different numbers, so that mixing up the two would show.
  ASSERT_EQ(::chown(dir.file("KX73SP.DTF").c_str(), 4321, 4322), 0);
  saveFileAtomically(target(), newBytes, keep());
  const struct stat st = statOf(dir.file("KX73SP.DTF"));
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
  EXPECT_EQ(readFileBytes(dir.file("KX73SP.DTF")), newBytes);
}

// A file of another owner that we may write but not give away: rewritten
// in place, so that it keeps its owner.
TEST_F(AtomicSave, AnOwnerThatCannotBeKeptMeansRewritingInPlace) {
  if (!runningAsRoot()) GTEST_SKIP() << "needs root to set up a file of another owner";
  // The file starts out owned by root; the wide permissions set below let another user write it
  // and create files beside it, so ownership is the only obstacle left.
  writeFileBytes(dir.file("KX73SP.DTF"), oldBytes);
  ::chmod(dir.file("KX73SP.DTF").c_str(), 0666);
  ::chmod(dir.path().c_str(), 0777);
  auto outcome = runInChild([&] { saveFileAtomically(target(), newBytes, keep()); },
                            [] {
                              // The group goes first, because after giving up root the process may
                              // no longer change it. Neither step can be undone, hence the child
                              // process.
                              if (::setgid(65534) != 0 || ::setuid(65534) != 0) throw test::ChildSkip{};
                            });
  if (outcome.skipped) GTEST_SKIP() << "cannot change to another user";
  EXPECT_TRUE(outcome.completed) << outcome.message;
  const struct stat st = statOf(dir.file("KX73SP.DTF"));
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(readFileBytes(dir.file("KX73SP.DTF")), newBytes);
  EXPECT_EQ(readFileBytes(dir.file("KX73SP.BAK")), oldBytes);
}

TEST_F(AtomicSave, ALinkIsFollowedToItsFile) {
  fs::create_directory(dir.file("data"));
  writeFileBytes(dir.file("data/real.dtf"), oldBytes);
  ::chmod(dir.file("data/real.dtf").c_str(), 0600);
  // The link text is relative and counts from the directory of the link, not from the current
  // directory, so a save that follows it must resolve it there.
  fs::create_symlink("data/real.dtf", dir.file("KX73SP.DTF"));
  saveFileAtomically(target(), newBytes, keep());
  EXPECT_TRUE(S_ISLNK(statOf(dir.file("KX73SP.DTF")).st_mode));
  EXPECT_EQ(readFileBytes(dir.file("data/real.dtf")), newBytes);
  EXPECT_EQ(statOf(dir.file("data/real.dtf")).st_mode & 07777, 0600u);
  EXPECT_EQ(directoryNames(dir.file("data")), std::vector<std::string>{"real.dtf"});
}

TEST_F(AtomicSave, OtherHardLinksSeeTheNewBytesAndABackupHoldsTheOld) {
  writeFileBytes(dir.file("KX73SP.DTF"), oldBytes);
  fs::create_hard_link(dir.file("KX73SP.DTF"), dir.file("shared.dtf"));
  const ino_t inode = statOf(dir.file("KX73SP.DTF")).st_ino;
  // First 100,000 bytes, then 5: the second save shrinks the file in place, and without cutting it
  // off the tail of the first would remain behind `short`.
  for (const std::string& bytes : {newBytes, std::string("short")}) {
    // Read anew in each round, as the backup is replaced too: after the second save it holds the
    // 100,000 bytes of the first, no longer the old settings.
    const std::string before = readFileBytes(dir.file("KX73SP.DTF"));
    saveFileAtomically(target(), bytes, keep());
    EXPECT_EQ(readFileBytes(dir.file("KX73SP.DTF")), bytes);
    EXPECT_EQ(readFileBytes(dir.file("shared.dtf")), bytes);
    // A rename would give this name a new inode and leave `shared.dtf` with the old contents, so
    // the save must write into the existing file.
    EXPECT_EQ(statOf(dir.file("KX73SP.DTF")).st_ino, inode);
    EXPECT_EQ(readFileBytes(dir.file("KX73SP.BAK")), before);
  }
  EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{"KX73SP.BAK", "KX73SP.DTF", "shared.dtf"}));
}

// Whatever links the user made, the default settings are never written.
TEST_F(AtomicSave, TheFileToKeepIsNeverWrittenThroughALink) {
  struct Row {
    const char* name;
    void (*link)(const std::string& from, const std::string& to);
  };
  const Row rows[] = {
      {"symbolic link", [](const std::string& to, const std::string& from) { fs::create_symlink(to, from); }},
      {"hard link", [](const std::string& to, const std::string& from) { fs::create_hard_link(to, from); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir here;
    writeFileBytes(here.file("KX73.DTF"), oldBytes);
    ::chmod(here.file("KX73.DTF").c_str(), 0444);
    // The existing file is passed first and the name to create second. For both kinds of link the
    // save target then leads to the very file that keepIntact names.
    row.link(here.file("KX73.DTF"), here.file("KX73SP.DTF"));
    saveFileAtomically(here.file("KX73SP.DTF"), newBytes, keeping(here.file("KX73.DTF")));
    EXPECT_EQ(readFileBytes(here.file("KX73.DTF")), oldBytes);
    EXPECT_EQ(readFileBytes(here.file("KX73SP.DTF")), newBytes);
    EXPECT_TRUE(S_ISREG(statOf(here.file("KX73SP.DTF")).st_mode));
    EXPECT_NE(statOf(here.file("KX73SP.DTF")).st_ino, statOf(here.file("KX73.DTF")).st_ino);
    // The protected file's 0444 is not passed on: the link is replaced by an independent file with
    // the mode of a new one.
    EXPECT_EQ(statOf(here.file("KX73SP.DTF")).st_mode & 07777, 0644u);
    EXPECT_EQ(directoryNames(here.path()), (std::vector<std::string>{"KX73.DTF", "KX73SP.DTF"}));
  }
}

TEST_F(AtomicSave, StaleTempFilesOfKilledSavesAreRemoved) {
  const std::string stale = std::string(tempFilePrefix) + "999999-1.tmp";
  const std::string live = std::string(tempFilePrefix) + "999999-2.tmp";
  const std::string notOurs = std::string(tempFilePrefix) + "notes.txt";
  const std::string linkName = std::string(tempFilePrefix) + "999999-3.tmp";
  // Four names with the same prefix: one unlocked leftover, one locked, one that does not fit the
  // numbered form, and one symbolic link that fits it. Only the first may be removed.
  writeFileBytes(dir.file(stale), "half");
  writeFileBytes(dir.file(live), "busy");
  writeFileBytes(dir.file(notOurs), "keep");
  fs::create_symlink("elsewhere", dir.file(linkName));
  // A save still running holds the lock on its file.
  int liveFd = ::open(dir.file(live).c_str(), O_RDONLY);
  ASSERT_GE(liveFd, 0);
  // An flock lock belongs to the open file description, so another open of the file conflicts with
  // it even within this process. The descriptor therefore stays open until the save is done;
  // closing it would release the lock.
  ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);
  saveFileAtomically(target(), newBytes, keep());
  ::close(liveFd);
  EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{live, linkName, notOurs, "KX73SP.DTF"}));
}

// Each failure leaves the old file byte for byte and nothing else behind.
TEST_F(AtomicSave, FailuresLeaveTheOldFile) {
  struct Row {
    const char* name;
    bool hardLink;      // forces the in-place rewrite
    rlim_t sizeLimit;   // RLIMIT_FSIZE of the saving process
    std::string_view message;
  };
  // At 4096 the 100,000 new bytes do not fit, by either way of saving. At 4 not even the 14 old
  // bytes could be written again, so the in-place save must fail before it damages the original:
  // there would be no way to restore it.
  const Row rows[] = {
      {"file size limit, rename", false, 4096, fatalText::diskFull},
      {"file size limit, in place", true, 4096, fatalText::diskFull},
      {"file size limit below the old size, in place", true, 4, fatalText::diskFull},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir here;
    writeFileBytes(here.file("KX73SP.DTF"), oldBytes);
    if (row.hardLink) fs::create_hard_link(here.file("KX73SP.DTF"), here.file("other"));
    const auto namesBefore = directoryNames(here.path());
    // No keepIntact is given, so this also runs a save with default options. The limit applies to
    // the child alone, and the parent can inspect the directory freely afterwards.
    auto outcome = runInChild([&] { saveFileAtomically(here.file("KX73SP.DTF"), newBytes); },
                              fileSizeLimit(row.sizeLimit));
    EXPECT_TRUE(outcome.fatal) << outcome.message;
    EXPECT_EQ(outcome.message, row.message);
    EXPECT_EQ(readFileBytes(here.file("KX73SP.DTF")), oldBytes);
    auto names = directoryNames(here.path());
    // An in-place rewrite may have made its backup before it failed.
    std::erase(names, "KX73SP.BAK");
    EXPECT_EQ(names, namesBefore);
  }
}

TEST_F(AtomicSave, WhatCannotBeWrittenIsReported) {
  fs::create_directory(dir.file("KX73SP.DTF"));
  // With an entry inside, the directory cannot be replaced by a rename or removed as empty, and
  // its contents must still be there afterwards.
  writeFileBytes(dir.file("KX73SP.DTF/inside"), oldBytes);
  EXPECT_EQ(fatalMessage([&] { saveFileAtomically(target(), newBytes, keep()); }), fatalText::cannotWrite);
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"KX73SP.DTF"});
  EXPECT_EQ(directoryNames(dir.file("KX73SP.DTF")), std::vector<std::string>{"inside"});

  // Here the parent directory is missing: it is not created, and the save ends with the same
  // message.
  EXPECT_EQ(fatalMessage([&] { saveFileAtomically(dir.file("missing/KX73SP.DTF"), newBytes); }),
            fatalText::cannotWrite);
}

TEST_F(AtomicSave, ReadOnlyFileOrDirectoryIsNotWritten) {
  if (runningAsRoot()) GTEST_SKIP() << "root writes through read-only permissions";
  writeFileBytes(dir.file("KX73SP.DTF"), oldBytes);
  ::chmod(dir.file("KX73SP.DTF").c_str(), 0444);
  // The directory is still writable, and a rename needs no permission on the file it replaces. The
  // save must therefore respect the file's own read-only mode and not rely on the system to
  // refuse.
  EXPECT_EQ(fatalMessage([&] { saveFileAtomically(target(), newBytes, keep()); }), fatalText::cannotWrite);
  EXPECT_EQ(readFileBytes(dir.file("KX73SP.DTF")), oldBytes);
  ::chmod(dir.file("KX73SP.DTF").c_str(), 0644);
  ::chmod(dir.path().c_str(), 0555);
  // Now the file is writable but nothing can be created beside it. The message is kept for later,
  // so that the directory's permissions are restored before anything is checked and clean-up can
  // remove it.
  Text message = fatalMessage([&] { saveFileAtomically(target(), newBytes, keep()); });
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(message, fatalText::cannotWrite);
  EXPECT_EQ(readFileBytes(dir.file("KX73SP.DTF")), oldBytes);
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"KX73SP.DTF"});
}

// A small file system that fills up: the temporary file cannot be written
// whole, and the old file stays.
TEST_F(AtomicSave, FullFileSystem) {
  auto outcome = runInChild([&] {
    privateMounts();
    // The new file system covers the test directory for the child only, so the old file must be
    // written after the mount; one written before it would be hidden.
    if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k") != 0) throw test::ChildSkip{};
    writeFileBytes(dir.file("KX73SP.DTF"), oldBytes);
    try {
      saveFileAtomically(target(), newBytes, keep());
    } catch (const FatalError&) {
      // The checks are made in here because the mount is not visible to the parent. They throw
      // other errors than FatalError, which keeps a broken file apart from the expected failure,
      // and that one is passed on for its message.
      if (readFileBytes(dir.file("KX73SP.DTF")) != oldBytes) throw std::runtime_error("old file changed");
      if (directoryNames(dir.path()) != std::vector<std::string>{"KX73SP.DTF"})
        throw std::runtime_error("something left behind");
      throw;
    }
  });
  if (outcome.skipped) GTEST_SKIP() << "no mount namespace here";
  EXPECT_TRUE(outcome.fatal) << outcome.message;
  EXPECT_EQ(outcome.message, fatalText::diskFull);
}

// A bind-mounted settings file cannot be renamed over: it is rewritten in
// place after a backup.
TEST_F(AtomicSave, BindMountedFileIsRewrittenInPlace) {
  fs::create_directory(dir.file("elsewhere"));
  writeFileBytes(dir.file("elsewhere/source.dtf"), oldBytes);
  // A bind mount of a file needs an existing file to sit on. Its text differs from the old bytes,
  // so the backup shows which of the two was read.
  writeFileBytes(dir.file("KX73SP.DTF"), "mount point");
  auto outcome = runInChild([&] {
    privateMounts();
    // The system refuses to rename over a mount point, so replacing the file is ruled out and the
    // bytes must go into the mounted file itself.
    if (::mount(dir.file("elsewhere/source.dtf").c_str(), dir.file("KX73SP.DTF").c_str(), nullptr, MS_BIND,
                nullptr) != 0)
      throw test::ChildSkip{};
    saveFileAtomically(target(), newBytes, keep());
    // Checked inside the child, since outside its namespace this name still shows the text `mount
    // point`.
    if (readFileBytes(dir.file("KX73SP.DTF")) != newBytes) throw std::runtime_error("not saved");
  });
  if (outcome.skipped) GTEST_SKIP() << "no mount namespace here";
  EXPECT_TRUE(outcome.completed) << outcome.message;
  // The mount is gone with the child, but writes went through to the source file. The backup was
  // made in the ordinary directory beside the mount, so both can be seen from here.
  EXPECT_EQ(readFileBytes(dir.file("elsewhere/source.dtf")), newBytes);
  EXPECT_EQ(readFileBytes(dir.file("KX73SP.BAK")), oldBytes);
  EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{"KX73SP.BAK", "KX73SP.DTF", "elsewhere"}));
}

}  // namespace
}  // namespace kx73
