// The save beyond the plain rename: extended attributes and ACLs, backups
// that are never the file itself, writes cut short, the directory sync, the
// in-place rewrite in a directory that takes no new file, and the check of
// whether a save can succeed at all.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/posix_io.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace kx73 {
namespace {

namespace fs = std::filesystem;
using test::directoryNames;
using test::readFileBytes;
using test::runInChild;
using test::TempDir;
using test::writeFileBytes;

const std::string oldBytes = "old settings\r\n" + std::string(3000, 'o');
const std::string newBytes = "new settings\r\n" + std::string(5000, 'n');

constexpr uid_t nobody = 65534;

struct stat statOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// The value of one extended attribute, or nullopt when there is none.
std::optional<std::string> attribute(const std::string& path, const char* name) {
  std::string value(4096, '\0');
  ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
  if (n < 0) return std::nullopt;
  value.resize(static_cast<std::size_t>(n));
  return value;
}

bool haveSetfacl() { return std::system("command -v setfacl >/dev/null 2>&1") == 0; }

// Runs setfacl; false when it fails (a file system without ACLs).
bool setfacl(const std::string& arguments) {
  return std::system(("setfacl " + arguments + " 2>/dev/null").c_str()) == 0;
}

// The calls of the file layer replaced for one test, put back afterwards.
class ScopedFileCalls {
 public:
  ScopedFileCalls() : saved_(fileCalls()) {}
  ~ScopedFileCalls() { fileCalls() = saved_; }

 private:
  FileCalls saved_;
};

// The child gives up root for the unprivileged user, so that permissions
// count; a child that is not root already counts them.
void asUnprivilegedUser() {
  if (::geteuid() != 0) return;
  if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) throw test::ChildSkip{};
}

// Gives a path to the unprivileged user when the test runs as root.
void giveAway(const std::string& path) {
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path.c_str(), nobody, nobody), 0) << path;
  }
}

// A mount namespace of the child's own; skips where the machine does not
// allow it.
void privateMounts() {
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    throw test::ChildSkip{};
}

class FileSave : public ::testing::Test {
 protected:
  void SetUp() override {
    oldMask = ::umask(022);
    // The unprivileged user of some tests must reach the directory.
    ::chmod(dir.path().c_str(), 0755);
  }
  void TearDown() override { ::umask(oldMask); }
  std::string target() const { return dir.file("KX73SP.DTF"); }

  TempDir dir;
  mode_t oldMask = 0;
};

TEST_F(FileSave, ExtendedAttributesAndTheAclSurviveTheRename) {
  writeFileBytes(target(), oldBytes);
  ::chmod(target().c_str(), 0640);
  if (::setxattr(target().c_str(), "user.kx73", "kept", 4, 0) != 0) GTEST_SKIP() << "no user attributes here";
  const bool acl = haveSetfacl() && setfacl("-m u:" + std::to_string(nobody) + ":rw " + target());
  const auto aclBefore = attribute(target(), "system.posix_acl_access");
  const struct stat before = statOf(target());

  saveFileAtomically(target(), newBytes);

  const struct stat after = statOf(target());
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a rename";
  EXPECT_EQ(readFileBytes(target()), newBytes);
  EXPECT_EQ(attribute(target(), "user.kx73").value_or("(none)"), "kept");
  // The ACL's mask stands in the group bits: the mode alone would be wrong.
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  if (acl) {
    ASSERT_TRUE(aclBefore.has_value());
    EXPECT_EQ(attribute(target(), "system.posix_acl_access"), aclBefore);
  } else {
    std::printf("setfacl missing or refused: ACL part not checked\n");
  }
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"KX73SP.DTF"});
}

// An attribute the new file cannot take: the old file is rewritten in
// place, so that it keeps every attribute it has.
TEST_F(FileSave, AttributesThatCannotBeCopiedMeanRewritingInPlace) {
  writeFileBytes(target(), oldBytes);
  if (::setxattr(target().c_str(), "user.kx73", "kept", 4, 0) != 0) GTEST_SKIP() << "no user attributes here";
  const ino_t inode = statOf(target()).st_ino;
  ScopedFileCalls restore;
  fileCalls().fsetxattr = [](int, const char*, const void*, std::size_t, int) -> int {
    errno = EPERM;
    return -1;
  };
  saveFileAtomically(target(), newBytes);
  EXPECT_EQ(statOf(target()).st_ino, inode);
  EXPECT_EQ(readFileBytes(target()), newBytes);
  EXPECT_EQ(attribute(target(), "user.kx73").value_or("(none)"), "kept");
  EXPECT_EQ(readFileBytes(dir.file("KX73SP.BAK")), oldBytes);
  EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{"KX73SP.BAK", "KX73SP.DTF"}));
}

// A new file is made as any program makes one: 0666 through the umask, or
// through the directory's default ACL, which then replaces the umask.
TEST_F(FileSave, ANewFileTakesTheUmaskOrTheDefaultAcl) {
  saveFileAtomically(dir.file("PLAIN.DTF"), newBytes);
  EXPECT_EQ(statOf(dir.file("PLAIN.DTF")).st_mode & 07777, 0644u);

  if (!haveSetfacl()) GTEST_SKIP() << "no setfacl";
  fs::create_directory(dir.file("shared"));
  if (!setfacl("-d -m u:" + std::to_string(nobody) + ":rw " + dir.file("shared")))
    GTEST_SKIP() << "this file system takes no ACLs";
  const std::string inShared = dir.file("shared/KX73SP.DTF");
  saveFileAtomically(inShared, newBytes);
  EXPECT_EQ(readFileBytes(inShared), newBytes);
  EXPECT_TRUE(attribute(inShared, "system.posix_acl_access").has_value()) << "the default ACL was not applied";
  // The default ACL's mask (rw) stands in the group bits; the umask (022) does not apply.
  EXPECT_EQ(statOf(inShared).st_mode & 07777, 0664u);
}

// A file whose own name (or another name of it) is the backup name: the
// backup goes elsewhere and never replaces the file.
TEST_F(FileSave, TheBackupIsNeverTheFileItself) {
  struct Row {
    const char* name;
    std::function<std::string(const TempDir&)> setUp;  // returns the file that gets the new bytes
    std::vector<std::string> names;                     // in the directory afterwards
    const char* backup;
  };
  const Row rows[] = {
      {"a link to a hard-linked file named .BAK",
       [](const TempDir& d) {
         writeFileBytes(d.file("KX73SP.BAK"), oldBytes);
         fs::create_hard_link(d.file("KX73SP.BAK"), d.file("other"));
         fs::create_symlink("KX73SP.BAK", d.file("KX73SP.DTF"));
         return d.file("KX73SP.BAK");
       },
       {"KX73SP.BAK", "KX73SP.BAK.BAK", "KX73SP.DTF", "other"}, "KX73SP.BAK.BAK"},
      {"the backup name is another name of the file",
       [](const TempDir& d) {
         writeFileBytes(d.file("KX73SP.DTF"), oldBytes);
         fs::create_hard_link(d.file("KX73SP.DTF"), d.file("KX73SP.BAK"));
         return d.file("KX73SP.DTF");
       },
       {"KX73SP.BAK", "KX73SP.BAK.BAK", "KX73SP.DTF"}, "KX73SP.BAK.BAK"},
      {"a lower-case name that is its own backup name",
       [](const TempDir& d) {
         writeFileBytes(d.file("kx73sp.bak"), oldBytes);
         fs::create_hard_link(d.file("kx73sp.bak"), d.file("other"));
         fs::create_symlink("kx73sp.bak", d.file("KX73SP.DTF"));
         return d.file("kx73sp.bak");
       },
       {"KX73SP.DTF", "kx73sp.bak", "kx73sp.bak.bak", "other"}, "kx73sp.bak.bak"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir here;
    const std::string written = row.setUp(here);
    const ino_t inode = statOf(written).st_ino;
    saveFileAtomically(here.file("KX73SP.DTF"), newBytes);
    EXPECT_EQ(readFileBytes(written), newBytes);
    EXPECT_EQ(statOf(written).st_ino, inode);
    EXPECT_EQ(readFileBytes(here.file(row.backup)), oldBytes);
    EXPECT_NE(statOf(here.file(row.backup)).st_ino, inode);
    EXPECT_EQ(directoryNames(here.path()), row.names);
  }
}

// Writes that take only a few bytes at a time: every save still ends with
// exactly the new bytes, each piece written where it belongs.
TEST_F(FileSave, ShortWritesAreResumedWhereTheyStopped) {
  struct Row {
    const char* name;
    std::string bytes;
    bool hardLink;  // forces the in-place rewrite
  };
  std::string pattern;
  for (int i = 0; i < 4000; ++i) pattern += static_cast<char>('A' + i % 26);
  const Row rows[] = {
      {"rename", pattern, false},
      {"in place, longer than the old file", pattern, true},
      {"in place, shorter than the old file", pattern.substr(0, 1234), true},
  };
  ScopedFileCalls restore;
  fileCalls().write = [](int fd, const void* data, std::size_t size) {
    return ::write(fd, data, std::min<std::size_t>(size, 7));
  };
  fileCalls().pwrite = [](int fd, const void* data, std::size_t size, off_t offset) {
    return ::pwrite(fd, data, std::min<std::size_t>(size, 7), offset);
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir here;
    writeFileBytes(here.file("KX73SP.DTF"), oldBytes);
    if (row.hardLink) fs::create_hard_link(here.file("KX73SP.DTF"), here.file("other"));
    saveFileAtomically(here.file("KX73SP.DTF"), row.bytes);
    EXPECT_EQ(readFileBytes(here.file("KX73SP.DTF")), row.bytes);
    if (row.hardLink) {
      EXPECT_EQ(readFileBytes(here.file("KX73SP.BAK")), oldBytes);
    }
  }
}

// Which directories were synced, and what the target was at that moment.
struct SyncRecord {
  ino_t directory;
  ino_t targetThen;
};
std::vector<SyncRecord> syncs;
std::string syncTarget;

TEST_F(FileSave, TheDirectoryIsSyncedAfterTheRename) {
  struct Row {
    const char* name;
    bool oldFile;
  };
  const Row rows[] = {{"replacing a file", true}, {"a new file", false}};
  ScopedFileCalls restore;
  fileCalls().fsync = [](int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      struct stat target {};
      ::lstat(syncTarget.c_str(), &target);
      syncs.push_back({st.st_ino, target.st_ino});
    }
    return ::fsync(fd);
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir here;
    syncTarget = here.file("KX73SP.DTF");
    if (row.oldFile) writeFileBytes(syncTarget, oldBytes);
    syncs.clear();
    saveFileAtomically(syncTarget, newBytes);
    const ino_t directory = statOf(here.path()).st_ino;
    const ino_t saved = statOf(syncTarget).st_ino;
    const bool syncedAfterRename = std::any_of(syncs.begin(), syncs.end(), [&](const SyncRecord& r) {
      return r.directory == directory && r.targetThen == saved;
    });
    EXPECT_TRUE(syncedAfterRename) << syncs.size() << " directory syncs, none after the rename";
  }
}

// A file the user may write in a directory they may not: rewritten in place,
// the backup kept in the rescue directory while the rewrite runs and
// removed after it.
TEST_F(FileSave, AFileInADirectoryThatTakesNoNewFileIsRewrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up a directory of another owner";
  TempDir rescue;
  ::chmod(rescue.path().c_str(), 0777);
  writeFileBytes(target(), oldBytes);
  giveAway(target());
  const ino_t inode = statOf(target()).st_ino;
  SaveOptions options;
  options.rescueDirectories = {rescue.path()};
  auto outcome = runInChild([&] { saveFileAtomically(target(), newBytes, options); }, asUnprivilegedUser);
  if (outcome.skipped) GTEST_SKIP() << "cannot change to another user";
  EXPECT_TRUE(outcome.completed) << outcome.message;
  EXPECT_EQ(readFileBytes(target()), newBytes);
  EXPECT_EQ(statOf(target()).st_ino, inode);
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"KX73SP.DTF"});
  EXPECT_TRUE(directoryNames(rescue.path()).empty()) << "the backup was not removed";

  // The same save cut short by a file size limit: the old file stays, and
  // the backup in the rescue directory holds it too.
  writeFileBytes(target(), oldBytes);
  auto cut = runInChild([&] { saveFileAtomically(target(), newBytes + newBytes, options); }, [] {
    asUnprivilegedUser();
    struct rlimit limit {8000, 8000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_TRUE(cut.fatal) << cut.message;
  EXPECT_EQ(cut.message, fatalText::diskFull);
  EXPECT_EQ(readFileBytes(target()), oldBytes);
  const auto left = directoryNames(rescue.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind("KX73SP-backup-", 0), 0u) << left[0];
  EXPECT_EQ(readFileBytes(rescue.file(left[0])), oldBytes);
}

// What the start-up check says of each kind of settings file, and that a
// save then does as it said.
TEST_F(FileSave, CanSaveTellsWhetherASaveCouldSucceed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up files of another owner";
  struct Row {
    const char* name;
    std::function<void(const TempDir&)> setUp;
    bool savable;
  };
  auto file = [](mode_t mode) {
    return [mode](const TempDir& d) {
      writeFileBytes(d.file("KX73SP.DTF"), oldBytes);
      ::chmod(d.file("KX73SP.DTF").c_str(), mode);
      giveAway(d.file("KX73SP.DTF"));
    };
  };
  auto writableDirectory = [](const TempDir& d) { giveAway(d.path()); };
  const Row rows[] = {
      {"a directory of that name",
       [&](const TempDir& d) {
         writableDirectory(d);
         fs::create_directory(d.file("KX73SP.DTF"));
       },
       false},
      {"a FIFO of that name",
       [&](const TempDir& d) {
         writableDirectory(d);
         ::mkfifo(d.file("KX73SP.DTF").c_str(), 0666);
       },
       false},
      {"a read-only file", [&](const TempDir& d) { writableDirectory(d); file(0444)(d); }, false},
      {"no file, a directory that takes none", [](const TempDir&) {}, false},
      {"a writable file in a directory that takes none", file(0644), true},
      {"a writable file", [&](const TempDir& d) { writableDirectory(d); file(0644)(d); }, true},
      {"no file, a writable directory", writableDirectory, true},
      {"a dangling link in a writable directory",
       [&](const TempDir& d) {
         writableDirectory(d);
         fs::create_symlink("nowhere", d.file("KX73SP.DTF"));
       },
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir here;
    ::chmod(here.path().c_str(), 0755);
    row.setUp(here);
    const std::string path = here.file("KX73SP.DTF");
    TempDir rescue;
    ::chmod(rescue.path().c_str(), 0777);
    SaveOptions options;
    options.rescueDirectories = {rescue.path()};
    auto check = runInChild([&] {
      if (!canSave(path, options)) throw FatalError{"unsavable"};
    }, asUnprivilegedUser);
    if (check.skipped) GTEST_SKIP() << "cannot change to another user";
    EXPECT_EQ(check.completed, row.savable) << check.message;
    // The save itself agrees.
    auto save = runInChild([&] { saveFileAtomically(path, newBytes, options); }, asUnprivilegedUser);
    EXPECT_EQ(save.completed, row.savable) << save.message;
  }
}

// A file on a file system mounted read-only cannot be rewritten at all.
TEST_F(FileSave, AFileOnAReadOnlyFileSystemIsUnsavable) {
  auto outcome = runInChild([&] {
    privateMounts();
    if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k") != 0) throw test::ChildSkip{};
    writeFileBytes(target(), oldBytes);
    if (!canSave(target())) throw std::runtime_error("unsavable while writable");
    if (::mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) throw test::ChildSkip{};
    if (canSave(target())) throw std::runtime_error("savable on a read-only file system");
    saveFileAtomically(target(), newBytes);
  });
  if (outcome.skipped) GTEST_SKIP() << "no mount namespace here";
  EXPECT_TRUE(outcome.fatal) << outcome.message;
  EXPECT_EQ(outcome.message, fatalText::cannotWrite);
}

}  // namespace
}  // namespace kx73

namespace kx73 {
namespace {

// The swap a test makes in front of the save's last step: the first sync
// (the temporary file's, right before the rename) or the opening for an
// in-place rewrite, whichever comes first; once.
std::function<void()> swapAtTheWrite;
void swapOnce() {
  if (swapAtTheWrite) std::exchange(swapAtTheWrite, nullptr)();
}

// A save made on a stamp writes nothing when the name is something else by
// the time the new bytes would take its place: a link or a hard link to
// another user's file swapped in just before the rename or the in-place
// open. Nothing is written through it, no temporary file or backup is left,
// and the save says so; the same save made on the new stamp replaces the
// link. As root and as an unprivileged user who may write the other file.
TEST_F(FileSave, ANameSwappedInAfterTheStampIsNeverWrittenThrough) {
  struct Row {
    const char* name;
    bool oldFile;    // else a new file
    bool twoNames;   // the old file has another name: the in-place rewrite
    bool symbolic;   // else a hard link
  };
  const Row rows[] = {
      {"rename, symbolic link", true, false, true},   {"rename, hard link", true, false, false},
      {"in place, symbolic link", true, true, true},  {"in place, hard link", true, true, false},
      {"new file, symbolic link", false, false, true}, {"new file, hard link", false, false, false},
  };
  ScopedFileCalls restore;
  fileCalls().fsync = [](int fd) {
    swapOnce();
    return ::fsync(fd);
  };
  fileCalls().open = [](const char* path, int flags, mode_t mode) {
    if ((flags & O_ACCMODE) == O_RDWR) swapOnce();
    return ::open(path, flags, mode);
  };
  for (const bool unprivileged : {false, true})
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (unprivileged ? ", unprivileged" : ", as this user"));
      TempDir here, there;
      ::chmod(here.path().c_str(), 0777);
      const std::string target = here.file("KX73SP.DTF"), victim = there.file("victim");
      if (row.oldFile) writeFileBytes(target, oldBytes);
      if (row.twoNames) fs::create_hard_link(target, here.file("SECOND.DTF"));
      if (unprivileged && row.oldFile) giveAway(target);
      // Root's file: writable by the unprivileged user, as a careless one is.
      writeFileBytes(victim, "victim\n");
      ::chmod(victim.c_str(), unprivileged ? 0666 : 0600);
      const struct stat victimBefore = statOf(victim);
      const FileStamp stamp = stampOf(target);

      auto outcome = runInChild(
          [&] {
            SaveOptions options;
            options.expected = stamp;
            options.rescueDirectories = {there.path()};
            swapAtTheWrite = [&] {
              // Another user's doing: the saving user may not be able to.
              if (unprivileged && ::seteuid(0) != 0) throw std::runtime_error("seteuid");
              fs::remove(target);
              if (row.symbolic) fs::create_symlink(victim, target);
              else fs::create_hard_link(victim, target);
              if (unprivileged && ::seteuid(nobody) != 0) throw std::runtime_error("seteuid");
            };
            if (saveFileAtomically(target, newBytes, options) != SaveResult::changedMeanwhile)
              throw std::runtime_error("the save did not see the swap");
            // Made on what is there now, as the editor makes it for a name
            // that is not the file it loaded, the save replaces the name; a
            // hard link to root's file cannot be replaced by a file of root's
            // when unprivileged, and stays as it is.
            if (unprivileged && !row.symbolic) return;
            options.expected = stampOf(target);
            options.followLink = false;
            options.rewriteInPlace = false;
            if (saveFileAtomically(target, newBytes, options) != SaveResult::saved)
              throw std::runtime_error("the second save did not save");
          },
          [&] {
            if (!unprivileged) return;
            if (::geteuid() != 0) throw test::ChildSkip{};
            if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, 0) != 0 ||
                ::setresuid(nobody, nobody, 0) != 0)
              throw test::ChildSkip{};
          });
      if (outcome.skipped) continue;
      EXPECT_TRUE(outcome.completed) << outcome.message;
      EXPECT_EQ(readFileBytes(victim), "victim\n") << "written through the swapped-in name";
      EXPECT_EQ(statOf(victim).st_mode, victimBefore.st_mode);
      EXPECT_EQ(statOf(victim).st_mtim.tv_nsec, victimBefore.st_mtim.tv_nsec);
      if (unprivileged && !row.symbolic) {
        EXPECT_TRUE(fs::equivalent(target, victim));
      } else {
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_TRUE(readFileBytes(target) == newBytes);
        EXPECT_FALSE(fs::equivalent(target, victim));
      }
      // No temporary file, no backup of the victim's bytes.
      std::vector<std::string> expected{"KX73SP.DTF"};
      if (row.twoNames) expected = {"KX73SP.DTF", "SECOND.DTF"};
      EXPECT_EQ(directoryNames(here.path()), expected);
      EXPECT_EQ(directoryNames(there.path()), std::vector<std::string>{"victim"});
      if (row.twoNames) {
        EXPECT_TRUE(readFileBytes(here.file("SECOND.DTF")) == oldBytes);
      }
    }
}

}  // namespace
}  // namespace kx73
