// The save as the user meets it, in the whole editor in-process: a file
// changed on disk or a link planted while the editor runs, a save that fails
// and keeps the edits in a rescue copy, and the notice before page 1 when no
// save can succeed.
#include "app/save_flow.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/run_editor.h"
#include "platform/fatal.h"
#include "platform/posix_io.h"
#include "platform/keys.h"
#include "support/scripted_terminal.h"
#include "support/child_process.h"
#include "support/screen_text.h"
#include "support/settings_fixture.h"
#include "support/temp_dir.h"

namespace kx73 {
namespace {

namespace fs = std::filesystem;
using test::directoryNames;
using test::readFileBytes;
using test::TempDir;
using test::writeFileBytes;

const std::string rescueLabel = "編集内容を保存しました: ";

// A scripted terminal that runs actions just before it hands out given
// keys, and keeps what the screen showed at each key.
class ActingTerminal : public ScriptedTerminal {
 public:
  explicit ActingTerminal(std::vector<KeyText> keys) : ScriptedTerminal(std::move(keys)) {}
  void before(std::size_t key, std::function<void()> action) { actions_[key] = std::move(action); }
  std::optional<KeyText> readKey(bool wait) override {
    if (auto action = actions_.find(given_); action != actions_.end()) {
      auto run = std::move(action->second);
      actions_.erase(action);
      if (run) run();
    }
    auto key = ScriptedTerminal::readKey(wait);
    if (key && !key->empty()) {
      ++given_;
      shown.push_back(lastFrame());
    }
    return key;
  }
  std::vector<Screen> shown;  // the screen as each key was read

 private:
  std::size_t given_ = 0;
  std::map<std::size_t, std::function<void()>> actions_;
};

std::vector<std::string> rows(const Screen& screen, int count) {
  std::vector<std::string> out;
  for (int row = 1; row <= count; ++row) out.push_back(test::rowUtf8(screen, row));
  return out;
}

// The trailing blanks of a screen row dropped.
std::string trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

class SaveFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    ::chmod(dir.path().c_str(), 0755);
    edited[1] = "1,2,3,5,4";  // item 1 stepped down once: 7 -> 1
  }
  // The editor with its rescue copies going to the rescue directory.
  EditorOutcome runWithRescue(ActingTerminal& terminal, EditorSetup at) {
    at.rescueDirectories = {rescue.path()};
    return runEditor(terminal, at);
  }
  EditorOutcome run(ActingTerminal& terminal) {
    EditorOutcome outcome = runWithRescue(terminal, setup);
    EXPECT_EQ(terminal.keysLeft(), 0u) << "the editor ended before its last key";
    EXPECT_FALSE(terminal.entered()) << "the terminal was not given back";
    return outcome;
  }
  // The one rescue copy in the rescue directory.
  std::string rescueCopy() const {
    const auto names = directoryNames(rescue.path());
    EXPECT_EQ(names.size(), 1u);
    return names.empty() ? std::string() : rescue.file(names[0]);
  }

  TempDir dir, rescue, elsewhere;
  EditorSetup setup{homeDirectoryFrom(dir.path().c_str())};
  const std::vector<std::string> lines = test::sampleSettingsLines();
  const std::string sample = test::joinLines(lines);
  std::vector<std::string> edited = lines;
};

// The question's screen: what changed, the file, what was found, the answers.
void expectQuestion(const Screen& screen, const std::string& path, const std::string& finding) {
  EXPECT_EQ(trimmed(test::rowUtf8(screen, 1)), "ファイルが他のプログラムで変更されています");
  EXPECT_EQ(trimmed(test::rowUtf8(screen, 3)), path);
  EXPECT_EQ(trimmed(test::rowUtf8(screen, 5)), finding);
  EXPECT_EQ(trimmed(test::rowUtf8(screen, 7)), "Y  上書きする（他のプログラムが加えた変更は失われます）");
  EXPECT_EQ(trimmed(test::rowUtf8(screen, 8)), "N  上書きせずに編集に戻る（編集内容はそのまま残ります）");
  EXPECT_EQ(trimmed(test::rowUtf8(screen, 9)), "R  上書きせずに、編集内容を別のファイルに保存して終了する");
  EXPECT_EQ(trimmed(test::rowUtf8(screen, 11)), "Y・N・R のいずれかのキーを押してください");
  EXPECT_EQ(screen.cell(7, 1).colour, 6) << "the answer's key in the legend's colour";
  EXPECT_EQ(screen.cell(7, 4).colour, 7);
}

const std::string theirs = "\"their settings\"\r\n";

// Another program changed KX73SP.DTF (or what stands under its name) while
// the editor ran: the question names the file and what was found; Y
// overwrites it, R keeps it and puts the edits in a rescue copy, N goes back
// to editing with the edits kept and a later ESC asks again.
TEST_F(SaveFlow, TheChangedFileQuestionHasThreeAnswers) {
  struct Row {
    const char* name;
    const char* start;  // the file the editor loads
    std::function<void(const TempDir& dir, const TempDir& elsewhere)> change;
    const char* finding;
  };
  const Row rows[] = {
      {"rewritten in place", "KX73SP.DTF",
       [&](const TempDir& d, const TempDir&) { writeFileBytes(d.file("KX73SP.DTF"), theirs); },
       "読み込んだ後で、ファイルの大きさと更新日時が変わっています"},
      {"touched", "KX73SP.DTF",
       [&](const TempDir& d, const TempDir&) {
         const struct timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 5}};
         ASSERT_EQ(::utimensat(AT_FDCWD, d.file("KX73SP.DTF").c_str(), times, 0), 0);
       },
       "読み込んだ後で、ファイルの更新日時が変わっています"},
      {"given another name", "KX73SP.DTF",
       [&](const TempDir& d, const TempDir&) { fs::create_hard_link(d.file("KX73SP.DTF"), d.file("OTHER.DTF")); },
       "読み込んだ後で、ファイルの別名（ハードリンク）の数が変わっています"},
      {"replaced by a rename", "KX73SP.DTF",
       [&](const TempDir& d, const TempDir&) {
         writeFileBytes(d.file("new"), theirs);
         fs::rename(d.file("new"), d.file("KX73SP.DTF"));
       },
       "読み込んだ後で、別のファイルに置き換えられています"},
      {"a link planted to another file", "KX73SP.DTF",
       [&](const TempDir& d, const TempDir& e) {
         writeFileBytes(e.file("victim"), theirs);
         fs::remove(d.file("KX73SP.DTF"));
         fs::create_symlink(e.file("victim"), d.file("KX73SP.DTF"));
       },
       "読み込んだ後で、この名前にシンボリックリンクが置かれています"},
      {"a hard link planted to another file", "KX73SP.DTF",
       [&](const TempDir& d, const TempDir& e) {
         writeFileBytes(e.file("victim"), theirs);
         fs::remove(d.file("KX73SP.DTF"));
         fs::create_hard_link(e.file("victim"), d.file("KX73SP.DTF"));
       },
       "読み込んだ後で、別のファイルに置き換えられています"},
      {"removed", "KX73SP.DTF", [&](const TempDir& d, const TempDir&) { fs::remove(d.file("KX73SP.DTF")); },
       "読み込んだ後で、ファイルが削除されています"},
      {"made while editing the defaults", "KX73.DTF",
       [&](const TempDir& d, const TempDir&) { writeFileBytes(d.file("kx73sp.dtf"), theirs); },
       "KX73.DTF を編集している間に、このファイルが作られています"},
      {"a link planted where the defaults' user file would go", "KX73.DTF",
       [&](const TempDir& d, const TempDir& e) {
         writeFileBytes(e.file("victim"), theirs);
         fs::create_symlink(e.file("victim"), d.file("KX73SP.DTF"));
       },
       "読み込んだ後で、この名前にシンボリックリンクが置かれています"},
  };
  enum class Answer { overwrite, rescue, backThenOverwrite };
  for (const auto& row : rows) {
    for (const Answer answer : {Answer::overwrite, Answer::rescue, Answer::backThenOverwrite}) {
      SCOPED_TRACE(std::string(row.name) + ", answer " + std::to_string(static_cast<int>(answer)));
      TempDir here, there;
      ::chmod(here.path().c_str(), 0755);
      EditorSetup at{homeDirectoryFrom(here.path().c_str())};
      writeFileBytes(here.file(row.start), sample);
      // A key that is no answer first: the question stays.
      std::vector<KeyText> keys{keys::right, keys::esc, "x"};
      if (answer == Answer::overwrite) keys.push_back("y");
      if (answer == Answer::rescue) keys.insert(keys.end(), {"R", "x"});  // R, then the report's key
      if (answer == Answer::backThenOverwrite) keys.insert(keys.end(), {"n", keys::right, keys::esc, "Y"});
      ActingTerminal terminal(keys);
      std::optional<std::string> changed;  // what the other program left
      terminal.before(1, [&] {
        row.change(here, there);
        for (const char* name : {"KX73SP.DTF", "kx73sp.dtf"})
          if (fs::exists(here.file(name))) changed = readFileBytes(here.file(name));
      });
      for (const auto& name : directoryNames(rescue.path())) fs::remove(rescue.file(name));

      const EditorOutcome outcome = runWithRescue(terminal, at);
      EXPECT_EQ(terminal.keysLeft(), 0u);
      EXPECT_FALSE(terminal.entered());
      ASSERT_GE(terminal.shown.size(), 4u);
      const std::string userName = fs::exists(here.file("kx73sp.dtf")) ? "kx73sp.dtf" : "KX73SP.DTF";
      expectQuestion(terminal.shown[2], here.file(userName), row.finding);
      expectQuestion(terminal.shown[3], here.file(userName), row.finding);

      const bool planted = fs::exists(there.file("victim"));
      if (planted) {
        EXPECT_TRUE(readFileBytes(there.file("victim")) == theirs) << "written through a planted link";
      }
      if (answer == Answer::rescue) {
        EXPECT_EQ(outcome.status, 255);
        EXPECT_EQ(fs::exists(here.file(userName)), changed.has_value());
        if (changed) {
          EXPECT_TRUE(readFileBytes(here.file(userName)) == *changed) << "the other program's change was lost";
        }
        if (planted) {
          EXPECT_TRUE(fs::equivalent(here.file(userName), there.file("victim")));
        }
        const std::string copy = rescueCopy();
        EXPECT_TRUE(readFileBytes(copy) == test::joinLines(edited)) << "not the edits";
        ASSERT_EQ(terminal.shown.size(), 5u);
        EXPECT_EQ(trimmed(test::rowUtf8(terminal.shown[4], 1)), "ファイルが他のプログラムで変更されています");
        EXPECT_EQ(trimmed(test::rowUtf8(terminal.shown[4], 3)), rescueLabel + copy);
      } else {
        EXPECT_EQ(outcome.status, 0);
        // Back to editing kept the first edit, and the second one went on top.
        std::vector<std::string> expected = lines;
        expected[1] = answer == Answer::overwrite ? "1,2,3,5,4" : "2,2,3,5,4";
        EXPECT_TRUE(readFileBytes(here.file(userName)) == test::joinLines(expected)) << "not saved";
        // A planted link is replaced by the file, never written through.
        EXPECT_FALSE(fs::is_symlink(here.file(userName)));
        EXPECT_TRUE(directoryNames(rescue.path()).empty());
        if (answer == Answer::backThenOverwrite) {
          ASSERT_EQ(terminal.shown.size(), 7u);
          EXPECT_NE(test::rowUtf8(terminal.shown[4], 1).find("【環境設定画面（１）】"), std::string::npos);
          expectQuestion(terminal.shown[6], here.file(userName), row.finding);
        }
      }
      if (row.start == std::string("KX73.DTF")) {
        EXPECT_EQ(readFileBytes(here.file("KX73.DTF")), sample);
      }
    }
  }
}

// N goes back to the page the user left with ESC.
TEST_F(SaveFlow, BackToEditingReturnsToThePageLeft) {
  writeFileBytes(dir.file("KX73SP.DTF"), sample);
  ActingTerminal terminal({keys::pageDown, keys::pageDown, keys::esc, "n", keys::esc, "r", "x"});
  terminal.before(2, [&] { writeFileBytes(dir.file("KX73SP.DTF"), theirs); });
  EXPECT_EQ(run(terminal).status, 255);
  ASSERT_EQ(terminal.shown.size(), 7u);
  expectQuestion(terminal.shown[3], dir.file("KX73SP.DTF"), "読み込んだ後で、ファイルの大きさと更新日時が変わっています");
  EXPECT_NE(test::rowUtf8(terminal.shown[4], 1).find("【環境設定画面（３）】"), std::string::npos)
      << test::rowUtf8(terminal.shown[4], 1);
  EXPECT_EQ(readFileBytes(dir.file("KX73SP.DTF")), theirs);
  EXPECT_TRUE(readFileBytes(rescueCopy()) == sample);
}

// Ctrl-C at the question is R: the terminal is back, the file as the other
// program left it, the edits in the rescue copy, named on stderr.
TEST_F(SaveFlow, CtrlCAtTheQuestionKeepsTheEditsInTheRescueCopy) {
  writeFileBytes(dir.file("KX73SP.DTF"), sample);
  ActingTerminal terminal({keys::right, keys::esc, "y"});
  terminal.before(1, [&] { writeFileBytes(dir.file("KX73SP.DTF"), theirs); });
  terminal.before(2, [&] {
    terminal.leave();  // as the tty backend does before it says so
    throw Interrupted{SIGINT};
  });
  const EditorOutcome outcome = runWithRescue(terminal, setup);
  EXPECT_EQ(outcome.status, 255);
  EXPECT_FALSE(terminal.entered());
  EXPECT_EQ(readFileBytes(dir.file("KX73SP.DTF")), theirs);
  EXPECT_TRUE(readFileBytes(rescueCopy()) == test::joinLines(edited));
}

// Keys typed ahead of the question never answer it: a Y behind the ESC
// (typed before the editor showed that the file had changed) is dropped, and
// the key pressed after the question decides.
TEST_F(SaveFlow, KeysTypedAheadNeverAnswerTheQuestion) {
  // Everything typed before the editor was told to drop it, then R and the
  // report's key, pressed after the question was shown.
  class TypingAhead : public ActingTerminal {
   public:
    using ActingTerminal::ActingTerminal;
    void discardTypedAhead() override {
      ++discards;
      clearKeys();
      addKeys({"r", "x"});
    }
    int discards = 0;
  };
  writeFileBytes(dir.file("KX73SP.DTF"), sample);
  TypingAhead terminal({keys::right, keys::esc, "Y"});
  terminal.before(1, [&] { writeFileBytes(dir.file("KX73SP.DTF"), theirs); });

  const EditorOutcome outcome = run(terminal);
  EXPECT_EQ(terminal.discards, 1);
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(readFileBytes(dir.file("KX73SP.DTF")), theirs) << "a key typed ahead overwrote the other program's change";
  EXPECT_TRUE(readFileBytes(rescueCopy()) == test::joinLines(edited));
}

// The swap a test makes at the save's last moment: just before the first
// sync (the temporary file's, right before the rename) or the opening of
// the file for an in-place rewrite, whichever comes first; once.
std::function<void()> swapAtTheWrite;
void swapOnce() {
  if (swapAtTheWrite) std::exchange(swapAtTheWrite, nullptr)();
}

// The file calls of the save, with the swap in front of them.
class SwappingFileCalls {
 public:
  SwappingFileCalls() : saved_(fileCalls()) {
    fileCalls().fsync = [](int fd) {
      swapOnce();
      return ::fsync(fd);
    };
    fileCalls().open = [](const char* path, int flags, mode_t mode) {
      if ((flags & O_ACCMODE) == O_RDWR) swapOnce();
      return ::open(path, flags, mode);
    };
  }
  ~SwappingFileCalls() {
    fileCalls() = saved_;
    swapAtTheWrite = nullptr;
  }

 private:
  FileCalls saved_;
};

// Another user swaps a link to someone else's file in under KX73SP.DTF,
// while the question waits or between the answer and the write: the save
// never writes through it. The question comes again, naming what is there
// now; Y then replaces the link with the file, R keeps the edits aside.
TEST_F(SaveFlow, ALinkSwappedInAfterTheQuestionIsNeverWrittenThrough) {
  enum class Start { file, fileWithTwoNames, defaults };
  enum class Link { symbolic, hard };
  enum class When { whileAsked, atTheWrite };
  const std::string victimBytes = "victim's own bytes\n";
  for (const Start start : {Start::file, Start::fileWithTwoNames, Start::defaults})
    for (const Link link : {Link::symbolic, Link::hard})
      for (const When when : {When::whileAsked, When::atTheWrite})
        for (const uid_t victimOwner : {uid_t{0}, uid_t{65534}})
          for (const char* secondAnswer : {"y", "r"}) {
            SCOPED_TRACE(testing::Message() << "start " << static_cast<int>(start) << ", link "
                                            << static_cast<int>(link) << ", when " << static_cast<int>(when)
                                            << ", victim of " << victimOwner << ", then " << secondAnswer);
            TempDir here, there;
            for (const auto& name : directoryNames(rescue.path())) fs::remove(rescue.file(name));
            const std::string user = here.file("KX73SP.DTF"), victim = there.file("victim");
            writeFileBytes(here.file(start == Start::defaults ? "KX73.DTF" : "KX73SP.DTF"), sample);
            if (start == Start::fileWithTwoNames) fs::create_hard_link(user, here.file("SECOND.DTF"));
            writeFileBytes(victim, victimBytes);
            ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
            ASSERT_EQ(::chown(victim.c_str(), victimOwner, victimOwner), 0);
            const struct stat victimBefore = [&] {
              struct stat st {};
              ::stat(victim.c_str(), &st);
              return st;
            }();

            SwappingFileCalls calls;
            auto swap = [&] {
              fs::remove(user);
              if (link == Link::symbolic) fs::create_symlink(victim, user);
              else fs::create_hard_link(victim, user);
            };
            std::vector<KeyText> keys{keys::right, keys::esc, "y", secondAnswer};
            if (secondAnswer == std::string("r")) keys.push_back("x");  // the report's key
            ActingTerminal terminal(keys);
            // The first question: the file changed (in place) or appeared.
            terminal.before(1, [&] { writeFileBytes(user, theirs); });
            if (when == When::whileAsked) terminal.before(2, swap);
            else terminal.before(2, [&] { swapAtTheWrite = swap; });

            const EditorOutcome outcome = runWithRescue(terminal, EditorSetup{homeDirectoryFrom(here.path().c_str())});
            EXPECT_EQ(terminal.keysLeft(), 0u);
            ASSERT_GE(terminal.shown.size(), 4u);
            expectQuestion(terminal.shown[3], user,
                           link == Link::symbolic ? "読み込んだ後で、この名前にシンボリックリンクが置かれています"
                                                  : "読み込んだ後で、別のファイルに置き換えられています");

            struct stat victimAfter {};
            ASSERT_EQ(::stat(victim.c_str(), &victimAfter), 0);
            EXPECT_EQ(readFileBytes(victim), victimBytes) << "written through the swapped-in link";
            EXPECT_EQ(victimAfter.st_mode, victimBefore.st_mode);
            EXPECT_EQ(victimAfter.st_uid, victimOwner);
            EXPECT_EQ(victimAfter.st_mtim.tv_nsec, victimBefore.st_mtim.tv_nsec);
            EXPECT_FALSE(fs::exists(here.file("KX73SP.BAK"))) << "the victim's bytes copied to a backup";
            if (secondAnswer == std::string("y")) {
              EXPECT_EQ(outcome.status, 0);
              EXPECT_FALSE(fs::is_symlink(user));
              EXPECT_FALSE(fs::equivalent(user, victim));
              EXPECT_TRUE(readFileBytes(user) == test::joinLines(edited));
            } else {
              EXPECT_EQ(outcome.status, 255);
              EXPECT_TRUE(fs::equivalent(user, victim));
              EXPECT_TRUE(readFileBytes(rescueCopy()) == test::joinLines(edited));
            }
            if (start == Start::fileWithTwoNames) {
              EXPECT_EQ(readFileBytes(here.file("SECOND.DTF")), theirs);
            }
          }
}
// A link that was there at load is still followed, to the file it names.
TEST_F(SaveFlow, TheLinkFoundAtLoadIsFollowedWithoutAQuestion) {
  writeFileBytes(elsewhere.file("real.dtf"), sample);
  fs::create_symlink(elsewhere.file("real.dtf"), dir.file("KX73SP.DTF"));
  ActingTerminal terminal({keys::right, keys::esc});
  EXPECT_EQ(run(terminal).status, 0);
  EXPECT_TRUE(fs::is_symlink(dir.file("KX73SP.DTF")));
  EXPECT_EQ(readFileBytes(elsewhere.file("real.dtf")), test::joinLines(edited));
}

// What a child run of the editor leaves for the test to check.
struct ChildRun {
  std::string status, screenAtReport, stderrText, fileAfter, firstScreen;
};

// Fields sent back from the child, each as its length and its bytes.
std::string packed(const std::vector<std::string>& fields) {
  std::string out;
  for (const auto& field : fields) out += std::to_string(field.size()) + ":" + field;
  return out;
}
std::vector<std::string> unpacked(const std::string& bytes) {
  std::vector<std::string> fields;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t colon = bytes.find(':', at);
    if (colon == std::string::npos) break;
    const std::size_t size = std::stoul(bytes.substr(at, colon - at));
    fields.push_back(bytes.substr(colon + 1, size));
    at = colon + 1 + size;
  }
  return fields;
}

// Runs the editor in a child with a mount namespace of its own: `prepare`
// sets up the settings directory (mounting what it needs), `change` runs
// before the key numbered `changeAt`. What it saw comes back through the
// child's report, since the child may have made every directory read-only.
// Skips where namespaces are not allowed.
std::optional<ChildRun> runInNamespace(const TempDir& dir, const TempDir& rescue, const std::vector<KeyText>& keys,
                                       const std::function<void()>& prepare, std::size_t changeAt,
                                       const std::function<void()>& change, const std::string& fileName) {
  auto outcome = test::runInChild([&] {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      throw test::ChildSkip{};
    const int err = ::memfd_create("stderr", 0);
    if (err < 0) throw test::ChildSkip{};
    prepare();
    ::dup2(err, STDERR_FILENO);
    ActingTerminal terminal(keys);
    terminal.before(changeAt, change);
    EditorSetup setup{homeDirectoryFrom(dir.path().c_str())};
    setup.rescueDirectories = {rescue.path()};
    const EditorOutcome ended = runEditor(terminal, setup);
    std::string stderrText(1 << 16, '\0');
    const ssize_t n = ::pread(err, stderrText.data(), stderrText.size(), 0);
    stderrText.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    throw FatalError{packed({std::to_string(ended.status),
                             terminal.shown.empty() ? "" : test::screenUtf8(terminal.shown.back()), stderrText,
                             readFileBytes(dir.file(fileName)),
                             terminal.shown.empty() ? "" : test::screenUtf8(terminal.shown.front())})};
  });
  if (outcome.skipped) return std::nullopt;
  EXPECT_TRUE(outcome.fatal) << outcome.message;
  const auto fields = unpacked(outcome.message);
  if (fields.size() != 5) return ChildRun{};
  return ChildRun{fields[0], fields[1], fields[2], fields[3], fields[4]};
}

// Saves that fail after the whole session: the old file stays byte for
// byte, the edits are in a rescue copy, named on the screen and on stderr;
// where even the copy cannot be written, both say so.
TEST_F(SaveFlow, AFailedSaveKeepsTheEditsInARescueCopy) {
  struct Row {
    const char* name;
    bool fillTheDisk;      // else the directory turns read-only after loading
    bool rescueWritable;   // else every rescue directory is read-only
    const char* report;
  };
  const Row rows[] = {
      {"a full file system", true, true, "ディスクの空き容量が不足です"},
      {"a directory turned read-only", false, true, "ファイルに書き込めません"},
      {"nowhere to put the rescue copy", true, false, "ディスクの空き容量が不足です"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir home;
    for (const auto& name : directoryNames(rescue.path())) fs::remove(rescue.file(name));
    auto prepare = [&] {
      if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=256k") != 0) throw test::ChildSkip{};
      writeFileBytes(dir.file("KX73SP.DTF"), sample);
      if (row.fillTheDisk) {
        // Room for nothing the size of a settings file.
        const int fd = ::open(dir.file("filler").c_str(), O_WRONLY | O_CREAT, 0600);
        std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
      }
      if (!row.rescueWritable) {
        setenv("HOME", home.path().c_str(), 1);
        for (const std::string& path : {rescue.path(), std::string("/tmp"), home.path()}) {
          if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0 ||
              ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            throw test::ChildSkip{};
        }
      }
    };
    auto readOnly = [&] {
      if (!row.fillTheDisk && ::mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        throw std::runtime_error("remount");
    };
    auto result = runInNamespace(dir, rescue, {keys::right, keys::esc, "x"}, prepare, 1, readOnly, "KX73SP.DTF");
    if (!result) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(result->status, "255");
    EXPECT_TRUE(result->fileAfter == sample) << "the old file changed";
    const auto shown = [&] {
      std::vector<std::string> r;
      std::size_t at = 0;
      for (int i = 0; i < 3; ++i) {
        std::size_t end = result->screenAtReport.find('\n', at);
        r.push_back(trimmed(result->screenAtReport.substr(at, end - at)));
        at = end + 1;
      }
      return r;
    }();
    EXPECT_EQ(shown[0], row.report);
    EXPECT_EQ(shown[1], "何かキーを押してください");
    if (row.rescueWritable) {
      const std::string copy = rescueCopy();
      EXPECT_TRUE(readFileBytes(copy) == test::joinLines(edited)) << "not the edits";
      EXPECT_EQ(shown[2], rescueLabel + copy);
      EXPECT_EQ(result->stderrText,
                std::string(row.report) + "\n" + rescueLabel + copy + "\n");
    } else {
      EXPECT_TRUE(directoryNames(rescue.path()).empty());
      EXPECT_EQ(shown[2], "編集内容の控えも書き込めません");
      EXPECT_EQ(result->stderrText, std::string(row.report) + "\n編集内容の控えも書き込めません\n");
    }
  }
}

// Settings no save can write: the notice before page 1, a key, page 1, and
// at ESC the edits go to a rescue copy.
TEST_F(SaveFlow, AnUnsavableFileIsNoticedBeforePageOne) {
  struct Row {
    const char* name;
    std::function<void(const TempDir&)> setUp;  // in the child, before the editor starts
    const char* loaded;                          // the file the editor reads
  };
  auto readOnlyMount = [](const TempDir& d) {
    if (::mount(nullptr, d.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) throw test::ChildSkip{};
  };
  auto unprivileged = [] {
    if (::geteuid() != 0) return;
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) throw test::ChildSkip{};
  };
  const Row rows[] = {
      {"KX73SP.DTF is a directory",
       [&](const TempDir& d) {
         writeFileBytes(d.file("KX73.DTF"), sample);
         fs::create_directory(d.file("KX73SP.DTF"));
       },
       "KX73.DTF"},
      {"KX73SP.DTF is a FIFO",
       [&](const TempDir& d) {
         writeFileBytes(d.file("KX73.DTF"), sample);
         ::mkfifo(d.file("KX73SP.DTF").c_str(), 0666);
       },
       "KX73.DTF"},
      {"a read-only file",
       [&](const TempDir& d) {
         writeFileBytes(d.file("KX73SP.DTF"), sample);
         ::chmod(d.file("KX73SP.DTF").c_str(), 0444);
         ::chown(d.file("KX73SP.DTF").c_str(), 65534, 65534);
         ::chown(d.path().c_str(), 65534, 65534);
         unprivileged();
       },
       "KX73SP.DTF"},
      {"a directory that takes no new file",
       [&](const TempDir& d) {
         writeFileBytes(d.file("KX73.DTF"), sample);
         readOnlyMount(d);
       },
       "KX73.DTF"},
      {"a file that cannot be rewritten",
       [&](const TempDir& d) {
         writeFileBytes(d.file("KX73SP.DTF"), sample);
         readOnlyMount(d);
       },
       "KX73SP.DTF"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ::chmod(rescue.path().c_str(), 0777);
    for (const auto& name : directoryNames(rescue.path())) fs::remove(rescue.file(name));
    auto prepare = [&] {
      if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0) throw test::ChildSkip{};
      row.setUp(dir);
    };
    auto result = runInNamespace(dir, rescue, {"x", keys::right, keys::esc, "x"}, prepare, 0, nullptr, row.loaded);
    if (!result) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(result->firstScreen.rfind("ファイルに書き込めません。編集内容は終了時に別のファイルへ保存されます", 0), 0u)
        << result->firstScreen.substr(0, 200);
    EXPECT_EQ(result->status, "255");
    EXPECT_TRUE(result->fileAfter == sample) << "the old file changed";
    const std::string copy = rescueCopy();
    EXPECT_TRUE(readFileBytes(copy) == test::joinLines(edited)) << "not the edits";
    EXPECT_NE(result->stderrText.find(rescueLabel + copy), std::string::npos) << result->stderrText;
  }
}

// The notice itself, where it shows and that page 1 follows it.
TEST_F(SaveFlow, TheNoticeComesBeforePageOneAndNotWhenTheFileIsSavable) {
  writeFileBytes(dir.file("KX73.DTF"), sample);
  fs::create_directory(dir.file("KX73SP.DTF"));
  ActingTerminal terminal({"x", keys::esc, "x"});
  EXPECT_EQ(run(terminal).status, 255);
  ASSERT_EQ(terminal.shown.size(), 3u);
  EXPECT_EQ(rows(terminal.shown[0], 3),
            (std::vector<std::string>{
                "ファイルに書き込めません。編集内容は終了時に別のファイルへ保存されます" + std::string(10, ' '),
                "何かキーを押してください" + std::string(56, ' '), std::string(80, ' ')}));
  EXPECT_NE(test::rowUtf8(terminal.shown[1], 1).find("【環境設定画面（１）】"), std::string::npos);

  // A savable file starts at page 1 at once.
  TempDir fine;
  writeFileBytes(fine.file("KX73SP.DTF"), sample);
  ActingTerminal plain({keys::esc});
  EXPECT_EQ(runWithRescue(plain, EditorSetup{homeDirectoryFrom(fine.path().c_str())}).status, 0);
  ASSERT_EQ(plain.shown.size(), 1u);
  EXPECT_NE(test::rowUtf8(plain.shown[0], 1).find("【環境設定画面（１）】"), std::string::npos);
}

}  // namespace
}  // namespace kx73
