// The built kx73cfg as a user starts it: arguments, environment, a pseudo-
// terminal on stdin and stdout (or none), stderr apart. Exit status, what
// goes to stdout and stderr, and which files exist afterwards.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/screen_text.h"
#include "support/settings_fixture.h"
#include "support/temp_dir.h"

// POSIX leaves it to the program to declare this; launch() copies the test's environment from it.
extern char** environ;

namespace kx73 {
namespace {

// The tests fill this by position, as {arguments, environment, directory, terminal, keys,
// killWith}, so a member put in between or moved would shift their values. The later members are
// set by name.
struct Launch {
  std::vector<std::string> arguments;
  // Set (or, with a null value, removed) over the test's own environment.
  std::map<std::string, std::optional<std::string>> environment;
  std::string directory;  // the working directory; empty: the test's
  // When false, stdin is /dev/null and stdout a pipe, and no pseudo-terminal is made.
  bool terminal = true;
  // Keys and signal both wait for pageShows. A launch with neither must end by itself, or it runs
  // into the time limit in launch().
  std::vector<std::string> keys;  // bytes typed once the first page shows
  int killWith = 0;               // a signal sent instead, once the page shows
  // Searched for in the raw output bytes. A test whose program stops before the first page must
  // set another text here, or its keys are never typed.
  std::string pageShows = "KX73.EXE Ver";  // the title, in either encoding
  // With a terminal: one of the two streams elsewhere (stdin /dev/null,
  // stdout a pipe, caught in Outcome::piped).
  bool stdinFromNull = false;
  bool stdoutToPipe = false;
};

// Only one of status and signal is filled in: a process ended by a signal keeps status -1, and one
// that exits keeps signal 0.
struct Outcome {
  int status = -1;
  int signal = 0;
  std::string out;  // all the terminal got (or the pipe, without one)
  std::string err;
  bool pageShown = false;
  std::string piped;  // stdout, when it went to a pipe beside the terminal
};

// What the terminal got after the editor gave it back (after it left the
// alternate screen), without the line end the terminal adds.
std::string afterTheScreen(const std::string& out) {
  // The last such sequence counts. Output without one, from a program that never drew a screen, is
  // taken whole.
  const std::size_t leave = out.rfind("\x1b[?1049l");
  // 8 is the length of the sequence: ESC, "[?", "1049" and "l".
  std::string t = leave == std::string::npos ? out : out.substr(leave + 8);
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  return t;
}

// Appends whatever can be read now. The descriptor must be non-blocking, or the last read would
// hang while the child lives. No data yet, end of file and the error Linux gives on a
// pseudo-terminal whose other side has closed all end the loop alike.
void drain(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    into.append(buffer, static_cast<std::size_t>(n));
  }
}

// Runs the program once to its end: builds its environment and arguments, forks, then collects
// output while typing keys or sending the signal. Failures of the set-up are reported through
// ADD_FAILURE, since ASSERT macros need a function that returns void.
Outcome launch(const Launch& l) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    // Split at the first '=', as a value may hold more of them: "A=b=c" is name "A" and value
    // "b=c".
    const std::size_t eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  // The tester's own settings directory and locale must not decide a result. LC_ALL and
  // LC_MESSAGES have to go because either would win over the LANG set below.
  env.erase("KX73");
  env.erase("LC_ALL");
  env.erase("LC_MESSAGES");
  env.erase("LC_CTYPE");
  env["LANG"] = "C.UTF-8";
  env["TERM"] = "xterm-256color";
  // Applied last, so a test can put back a variable erased above, or take TERM away with a null
  // value.
  for (const auto& [name, value] : l.environment) {
    if (value) {
      env[name] = *value;
    } else {
      env.erase(name);
    }
  }
  std::vector<std::string> envStrings;
  for (const auto& [name, value] : env) envStrings.push_back(name + "=" + value);
  // These pointers lead into the strings of envStrings, so they are taken only once that vector is
  // complete: growing it could move the text. argv below follows the same rule.
  std::vector<char*> envp;
  for (std::string& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings{KX73CFG_BINARY};
  argStrings.insert(argStrings.end(), l.arguments.begin(), l.arguments.end());
  std::vector<char*> argv;
  for (std::string& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  int errPipe[2];
  // -1 marks a pipe that was not made, which is what the close after the fork goes by.
  int outPipe[2] = {-1, -1};
  if (::pipe(errPipe) != 0) ADD_FAILURE() << "pipe";
  int master = -1;
  pid_t pid;
  // The pipe must exist before the fork for the child to inherit it.
  if (l.terminal && l.stdoutToPipe && ::pipe(outPipe) != 0) ADD_FAILURE() << "pipe";
  if (l.terminal) {
    // A new pseudo-terminal has no size of its own, so the usual 24 rows by 80 columns are given.
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = 80;
    // The child starts with the pseudo-terminal as stdin, stdout, stderr and controlling terminal.
    // The child branch below then replaces the streams that should go elsewhere.
    pid = ::forkpty(&master, nullptr, nullptr, &size);
  } else {
    if (::pipe(outPipe) != 0) ADD_FAILURE() << "pipe";
    pid = ::fork();
  }
  if (pid == 0) {
    if (!l.terminal || l.stdinFromNull) ::dup2(::open("/dev/null", O_RDONLY), 0);
    if (!l.terminal || l.stdoutToPipe) ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    // 99 and 98 tell a failed chdir or execve from the statuses the tests expect. _exit leaves
    // without running the test program's exit handlers or flushing its copied buffers. As the
    // chdir comes first, a relative KX73CFG_BINARY would be looked up from the new directory.
    if (!l.directory.empty() && ::chdir(l.directory.c_str()) != 0) _exit(99);
    ::execve(argv[0], argv.data(), envp.data());
    _exit(98);
  }
  ::close(errPipe[1]);
  // For a terminal, the master side serves both to read the screen and to type keys.
  const int out = l.terminal ? master : outPipe[0];
  const int piped = l.terminal && l.stdoutToPipe ? outPipe[0] : -1;
  // While the parent held a write end open, the read end would never reach end of file.
  if (outPipe[1] >= 0) ::close(outPipe[1]);
  if (piped >= 0) ::fcntl(piped, F_SETFL, O_NONBLOCK);
  ::fcntl(out, F_SETFL, O_NONBLOCK);
  ::fcntl(errPipe[0], F_SETFL, O_NONBLOCK);

  Outcome outcome;
  std::size_t nextKey = 0;
  const auto start = std::chrono::steady_clock::now();
  int waitStatus = 0;
  bool ended = false;
  // The limit of 20 seconds turns a program that hangs into a failed test instead of a stuck run.
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    // The wait of at most 20 ms keeps the loop coming back to waitpid even when nothing is
    // written. The separate stdout pipe is not polled, only drained on each round.
    pollfd fds[2] = {{out, POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    ::poll(fds, 2, 20);
    drain(out, outcome.out);
    drain(errPipe[0], outcome.err);
    if (piped >= 0) drain(piped, outcome.piped);
    // The whole output so far is searched, so a text split over two reads is still found. The flag
    // keeps the signal from being sent twice.
    if (!outcome.pageShown && outcome.out.find(l.pageShows) != std::string::npos) {
      outcome.pageShown = true;
      if (l.killWith != 0) ::kill(pid, l.killWith);
    }
    if (outcome.pageShown && nextKey < l.keys.size()) {
      // One key at a time, apart: a lone ESC is settled by a pause.
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      // One key is sent per round, so the output is drained between keys and the program can end
      // before all are typed.
      const std::string& key = l.keys[nextKey++];
      if (::write(out, key.data(), key.size()) < 0) ADD_FAILURE() << "write";
    }
    // WNOHANG only looks whether the child has ended. It comes after the drains, so bytes written
    // between the two are still unread here and are fetched after the loop.
    if (::waitpid(pid, &waitStatus, WNOHANG) == pid) {
      ended = true;
      break;
    }
  }
  // The child is killed and reaped, so that no process outlives the test and waitStatus is valid
  // below.
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &waitStatus, 0);
    ADD_FAILURE() << "kx73cfg did not end; it showed:\n" << outcome.out << "\nstderr:\n" << outcome.err;
  }
  drain(out, outcome.out);
  drain(errPipe[0], outcome.err);
  if (piped >= 0) {
    drain(piped, outcome.piped);
    ::close(piped);
  }
  ::close(out);
  ::close(errPipe[0]);
  if (WIFEXITED(waitStatus)) outcome.status = WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) outcome.signal = WTERMSIG(waitStatus);
  return outcome;
}

// Each test gets a fresh tree with a directory "settings" holding a valid file, an empty directory
// "empty" and a file "plain" that is no settings file. Names in the tests are mostly relative to
// its root.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(tree.file("settings").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(tree.file("empty").c_str(), 0755), 0);
    tree.write("settings/KX73SP.DTF", sample);
    tree.write("plain", "x");
    // The program prints full paths, and the temporary directory may be reached through a symbolic
    // link, so expected lines are built from the resolved path. realpath allocates it, and
    // TearDown frees it.
    real = ::realpath(tree.path().c_str(), nullptr);
  }
  // Runs even when SetUp stopped early; freeing the null pointer then does nothing.
  void TearDown() override { std::free(real); }
  std::string root() const { return real; }

  test::ScratchDirectory tree;
  const std::string sample = test::joinLines(test::sampleSettingsLines());
  char* real = nullptr;
};

// Where the settings are named, and where the editor then saves.
TEST_F(ProgramTest, EscSavesWhereTheArgumentOrKx73PointsAndSaysSo) {
  struct Row {
    std::vector<std::string> arguments;
    std::optional<std::string> kx73;
    std::string directory;  // working directory below root
    std::string saved;      // file written, below root
  };
  // Made here and not in SetUp because other tests compare the exact list of names in the root.
  ASSERT_EQ(::system(("mkdir -p " + tree.file("lower") + " " + tree.file("defaults")).c_str()), 0);
  tree.write("lower/kx73sp.dtf", sample);
  tree.write("defaults/kx73.dtf", sample);
  // An argument wins over KX73: {"settings"} with KX73 "empty" still saves in settings. A relative
  // KX73 is taken from the working directory. Opening defaults/kx73.dtf saves to a new KX73SP.DTF
  // beside it, while lower/kx73sp.dtf is saved under its own lower-case name.
  const Row rows[] = {
      {{}, std::nullopt, "settings", "settings/KX73SP.DTF"},
      {{}, "settings", "", "settings/KX73SP.DTF"},
      {{"settings"}, "empty", "", "settings/KX73SP.DTF"},
      {{root() + "/settings/"}, std::nullopt, "empty", "settings/KX73SP.DTF"},
      {{"settings/KX73SP.DTF"}, "empty", "", "settings/KX73SP.DTF"},
      {{"lower/kx73sp.dtf"}, std::nullopt, "", "lower/kx73sp.dtf"},
      {{"--", "lower/kx73sp.dtf"}, std::nullopt, "", "lower/kx73sp.dtf"},
      {{"defaults/kx73.dtf"}, std::nullopt, "", "defaults/KX73SP.DTF"},
      {{"KX73SP.DTF"}, std::nullopt, "settings", "settings/KX73SP.DTF"},
      // The saved line names the file in full: no "./", no "//".
      {{}, ".", "settings", "settings/KX73SP.DTF"},
      {{}, "./", "settings", "settings/KX73SP.DTF"},
      {{"./KX73SP.DTF"}, std::nullopt, "settings", "settings/KX73SP.DTF"},
      {{"/" + root() + "//settings//"}, std::nullopt, "empty", "settings/KX73SP.DTF"},
      {{}, "/" + root() + "//./settings", "empty", "settings/KX73SP.DTF"},
  };
  for (const Row& row : rows) {
    std::string shown;
    for (const auto& a : row.arguments) shown += " " + a;
    std::map<std::string, std::optional<std::string>> env;
    // Without a value the name stays out of the map, and launch() has already erased it from the
    // environment.
    if (row.kx73) env["KX73"] = *row.kx73;
    const Outcome o = launch({row.arguments, env, root() + "/" + row.directory, true, {"\x1b"}});
    EXPECT_EQ(o.status, 0) << shown << o.err;
    EXPECT_EQ(afterTheScreen(o.out), "kx73cfg: saved " + root() + "/" + row.saved) << shown;
    EXPECT_EQ(o.err, "") << shown;
    // The save writes the bytes it loaded, so rows that share a directory do not disturb each
    // other.
    EXPECT_EQ(tree.read(row.saved), sample) << shown;
  }
  // The file that was read stays, next to the one the save created.
  EXPECT_EQ(test::directoryNames(tree.file("defaults")),
            (std::vector<std::string>{"KX73SP.DTF", "kx73.dtf"}));
}

// Status 1 stands for settings that were not found, 2 for a command line or terminal that cannot
// be used. The same "plain" therefore gives 2 as an argument but 1 through KX73.
TEST_F(ProgramTest, WhatCannotWorkIsRefusedBeforeTheTerminalIsTouched) {
  struct Row {
    std::vector<std::string> arguments;
    std::map<std::string, std::optional<std::string>> environment;
    bool terminal;
    int status;
    std::string err;  // the whole of stderr; "$ROOT" stands for the tree
  };
  const std::string usage = "usage: kx73cfg [--check] [DIRECTORY | SETTINGS-FILE]   (kx73cfg --help for more)\n";
  // The rows with "//" rely on the machine's root directory holding no settings file. The last
  // three show that language and encoding also apply to refusals, and that LC_MESSAGES goes before
  // LANG.
  const Row rows[] = {
      {{"missing"}, {}, true, 1, "kx73cfg: missing: no such file or directory\n"},
      {{"empty/KX73SP.DTF"}, {}, true, 1, "kx73cfg: empty/KX73SP.DTF: no such file or directory\n"},
      {{"plain"}, {}, true, 2,
       "kx73cfg: plain: not a settings file (the name must be KX73SP.DTF or KX73.DTF)\n"},
      {{"empty"}, {}, true, 1,
       "kx73cfg: no settings file in $ROOT/empty (looked for KX73SP.DTF, then KX73.DTF, in any case); nothing "
       "written\n"},
      {{}, {}, true, 1,
       "kx73cfg: no settings file in $ROOT (looked for KX73SP.DTF, then KX73.DTF, in any case); nothing written\n"},
      {{}, {{"KX73", "missing"}}, true, 1, "kx73cfg: KX73=missing: no such directory\n"},
      {{}, {{"KX73", "plain"}}, true, 1, "kx73cfg: KX73=plain: not a directory\n"},
      // "//" is the root directory, and is named so.
      {{"//"}, {}, true, 1,
       "kx73cfg: no settings file in / (looked for KX73SP.DTF, then KX73.DTF, in any case); nothing written\n"},
      {{}, {{"KX73", "//"}}, true, 1,
       "kx73cfg: no settings file in / (looked for KX73SP.DTF, then KX73.DTF, in any case); nothing written\n"},
      {{"-x"}, {}, true, 2, "kx73cfg: unknown option -x\n" + usage},
      {{"settings", "empty"}, {}, true, 2, "kx73cfg: more than one directory or file given\n" + usage},
      {{"settings"}, {{"TERM", "dumb"}}, true, 2,
       "kx73cfg: TERM=dumb: this terminal cannot show the editor's screen; run it in a terminal that follows "
       "xterm's escape sequences\n"},
      {{"settings"}, {{"TERM", std::nullopt}}, true, 2,
       "kx73cfg: TERM is not set; set it to the terminal's type (for example TERM=xterm-256color)\n"},
      {{"settings"}, {{"TERM", ""}}, true, 2,
       "kx73cfg: TERM is not set; set it to the terminal's type (for example TERM=xterm-256color)\n"},
      {{"settings"}, {}, false, 2, "kx73cfg: needs a terminal on standard input and output\n"},
      {{"-x"}, {{"LANG", "ja_JP.UTF-8"}}, true, 2,
       "kx73cfg: -x というオプションはありません\n使い方: kx73cfg [--check] [ディレクトリ | 設定ファイル]   "
       "(詳しくは kx73cfg --help)\n"},
      {{"missing"}, {{"LANG", "C.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, true, 1,
       "kx73cfg: missing: ファイルもディレクトリもありません\n"},
      {{"missing"}, {{"LANG", "ja_JP.SJIS"}}, true, 1,
       "kx73cfg: missing: " + test::cp932("ファイルもディレクトリもありません") + "\n"},
  };
  for (const Row& row : rows) {
    std::string shown;
    for (const auto& a : row.arguments) shown += " " + a;
    const Outcome o = launch({row.arguments, row.environment, root(), row.terminal, {}});
    std::string err = row.err;
    // The root is known only at run time, after SetUp, so its mark is replaced here; 5 is the
    // length of "$ROOT".
    for (std::size_t p; (p = err.find("$ROOT")) != std::string::npos;) err.replace(p, 5, root());
    EXPECT_EQ(o.status, row.status) << shown;
    EXPECT_EQ(o.err, err) << shown;
    // Nothing was started: the terminal got no byte, no file appeared.
    EXPECT_EQ(o.out, "") << shown;
    // This exact list would also show a settings file created in the root by the rows that start
    // there without an argument.
    EXPECT_EQ(test::directoryNames(root()), (std::vector<std::string>{"empty", "plain", "settings"})) << shown;
    EXPECT_EQ(test::directoryNames(tree.file("settings")), std::vector<std::string>{"KX73SP.DTF"}) << shown;
  }
}

// The editor needs both: a terminal on one stream only is refused before
// anything is drawn on it.
TEST_F(ProgramTest, OneStreamATerminalIsNotEnough) {
  for (const bool stdoutPiped : {true, false}) {
    // The members up to the keys go in by position, and the two redirections by name. Exactly one
    // of them is on in each round.
    Launch l{{"settings"}, {}, root(), true, {}};
    l.stdoutToPipe = stdoutPiped;
    l.stdinFromNull = !stdoutPiped;
    const Outcome o = launch(l);
    EXPECT_EQ(o.status, 2) << stdoutPiped;
    EXPECT_EQ(o.err, "kx73cfg: needs a terminal on standard input and output\n") << stdoutPiped;
    EXPECT_EQ(o.out, "") << stdoutPiped;
    // With stdout on the terminal no pipe exists and this is empty anyway; it tells something only
    // in the first round.
    EXPECT_EQ(o.piped, "") << stdoutPiped;
    EXPECT_EQ(tree.read("settings/KX73SP.DTF"), sample);
  }
}

TEST_F(ProgramTest, HelpAndVersionNeedNoTerminal) {
  for (const char* option : {"-h", "--help"}) {
    // With TERM unset and no terminal, this passes only if the option is answered before either is
    // looked at.
    const Outcome o = launch({{option}, {{"TERM", std::nullopt}}, root(), false, {}});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out.rfind("usage: kx73cfg\n", 0), 0u) << o.out;
    EXPECT_NE(o.out.find("--check"), std::string::npos);
    EXPECT_EQ(o.err, "");
  }
  const Outcome ja = launch({{"--help"}, {{"LANG", "ja_JP.UTF-8"}}, root(), false, {}});
  EXPECT_EQ(ja.out.rfind("使い方: kx73cfg\n", 0), 0u) << ja.out;
  const Outcome sjis = launch({{"--help"}, {{"LC_ALL", "ja_JP.SJIS"}}, root(), false, {}});
  EXPECT_EQ(sjis.out.rfind(test::cp932("使い方: kx73cfg") + "\n", 0), 0u) << sjis.out;
  const Outcome o = launch({{"--version"}, {}, root(), false, {}});
  EXPECT_EQ(o.status, 0);
  // The version macro has to be a string literal, since it is joined to its neighbours at compile
  // time.
  EXPECT_EQ(o.out, "kx73cfg " KX73CFG_VERSION "\n");
}

TEST_F(ProgramTest, CheckNeedsNoTerminalAndReportsOnStdout) {
  tree.write("empty/KX73.DTF", "\"H\",36,38,270,1008\r\n7,2.0\r\n");
  // Larger than the editor reads: the same refusal, as a fault.
  ASSERT_EQ(::mkdir(tree.file("big").c_str(), 0755), 0);
  // The comma operator creates the empty file first, then hands its path to truncate, which
  // stretches it to 65 MiB (68157440 bytes) without writing data.
  ASSERT_EQ(::truncate((tree.write("big/KX73SP.DTF", ""), tree.file("big/KX73SP.DTF")).c_str(), 65 << 20), 0);
  struct Row {
    std::vector<std::string> arguments;
    int status;
    std::string out;
  };
  // A file named as an argument must match in case: kx73.dtf is not found although KX73.DTF is
  // there, and its message goes to stderr, so stdout is empty. Naming the directory finds the same
  // file, as that search ignores case.
  const Row rows[] = {
      {{"--check", "settings"}, 0, "settings/KX73SP.DTF: loads; a save writes it unchanged\n"},
      {{"--check", "empty/kx73.dtf"}, 1, ""},
      {{"--check", "empty"}, 1,
       "empty/KX73.DTF:3: item 1: the file ends here; 1350 more items were expected\n"
       "empty/KX73.DTF: does not load; the editor would end with the fatal report\n"},
      {{"--check", "big"}, 1,
       "big/KX73SP.DTF: ファイルが大きすぎます\n"
       "big/KX73SP.DTF: does not load; the editor would end with the fatal report\n"},
  };
  for (const Row& row : rows) {
    const Outcome o = launch({row.arguments, {{"TERM", std::nullopt}}, root(), false, {}});
    // Every row has the option first and the path second, so index 1 exists.
    EXPECT_EQ(o.status, row.status) << row.arguments[1];
    EXPECT_EQ(o.out, row.out) << row.arguments[1] << o.err;
  }
  // The file was found under its second name, and a save would have added KX73SP.DTF; a check must
  // not.
  EXPECT_EQ(test::directoryNames(tree.file("empty")), std::vector<std::string>{"KX73.DTF"});
}

TEST_F(ProgramTest, CtrlCAndSignalsSayThatNothingWasSaved) {
  struct Row {
    std::vector<std::string> keys;
    int killWith;
    std::map<std::string, std::optional<std::string>> environment;
    std::string err;
    int status;
  };
  // The statuses are 128 plus the signal number: 130 for SIGINT (2), 143 for SIGTERM (15), 129 for
  // SIGHUP (1). "\x1b[C" is the right arrow and "\x1bOP" is F1, each typed as one key.
  const Row rows[] = {
      {{"\x1b[C", "\x03"}, 0, {}, "kx73cfg: quit with Ctrl-C; nothing was saved\n", 130},
      // Ctrl-C while the F1 summary is shown.
      {{"\x1b[C", "\x1bOP", "\x03"}, 0, {}, "kx73cfg: quit with Ctrl-C; nothing was saved\n", 130},
      {{}, SIGTERM, {}, "kx73cfg: ended by SIGTERM; nothing was saved\n", 143},
      {{}, SIGHUP, {}, "kx73cfg: ended by SIGHUP; nothing was saved\n", 129},
      {{"\x03"}, 0, {{"LANG", "ja_JP.UTF-8"}}, "kx73cfg: Ctrl-C で終了しました。何も保存していません\n", 130},
      {{"\x03"}, 0, {{"LANG", "ja_JP.SJIS"}},
       "kx73cfg: Ctrl-C " + test::cp932("で終了しました。何も保存していません") + "\n", 130},
  };
  for (const Row& row : rows) {
    // launch() sends no signal when killWith is 0, so the rows with keys end by their Ctrl-C
    // alone.
    const Outcome o = launch({{"settings"}, row.environment, root(), true, row.keys, row.killWith});
    EXPECT_TRUE(o.pageShown);
    // Ended by the signal itself, as the shell should see it, or with its status.
    EXPECT_EQ(o.signal != 0 ? 128 + o.signal : o.status, row.status) << row.err;
    EXPECT_EQ(o.err, row.err);
    EXPECT_EQ(tree.read("settings/KX73SP.DTF"), sample);
    EXPECT_EQ(test::directoryNames(tree.file("settings")), std::vector<std::string>{"KX73SP.DTF"});
  }
}

TEST_F(ProgramTest, TheSavedLineInJapanese) {
  for (const char* lang : {"ja_JP.UTF-8", "ja_JP.SJIS"}) {
    const bool sjis = std::string(lang) == "ja_JP.SJIS";
    const Outcome o = launch({{"settings"}, {{"LANG", lang}}, root(), true, {"\x1b"}});
    EXPECT_EQ(o.status, 0) << lang;
    // Only the words after the path differ in their bytes; the path itself is expected as it is in
    // both encodings.
    const std::string tail = sjis ? test::cp932(" に保存しました") : std::string(" に保存しました");
    EXPECT_EQ(afterTheScreen(o.out), "kx73cfg: " + root() + "/settings/KX73SP.DTF" + tail) << lang;
  }
}

}  // namespace
}  // namespace kx73

namespace kx73 {
namespace {

TEST_F(ProgramTest, ALoadFaultIsLocatedOnStderrToo) {
  const std::vector<std::string> lines = test::sampleSettingsLines();
  const std::string head = test::joinLines(std::vector<std::string>(lines.begin(), lines.begin() + 11));
  tree.write("settings/KX73SP.DTF", head + "\"ANN1.MSG\",\"" + test::cp932("実況") + "\",\"C:\\KX73\\ANN");
  struct Row {
    const char* lang;
    std::string located;
  };
  const Row rows[] = {
      {"C.UTF-8", ":12: item 3: the file ends inside a quoted text"},
      {"ja_JP.UTF-8", ":12: 項目 3: 引用符で始まる文字列の途中でファイルが終わっています"},
  };
  for (const Row& row : rows) {
    Launch l{{"settings"}, {{"LANG", row.lang}}, root(), true, {"x"}};
    // The first page never appears for this file. Without the prompt as the mark, the "x" would
    // not be typed and the program would wait until launch() kills it.
    l.pageShows = "何かキーを押してください";
    const Outcome o = launch(l);
    EXPECT_EQ(o.status, 255) << row.lang;
    // Without the key prompt, and with the file's full path as every line has it.
    EXPECT_EQ(o.err, "ファイルにもうデータがありません\nkx73cfg: " + root() + "/settings/KX73SP.DTF" + row.located + "\n")
        << row.lang;
    // The fatal report must not lead to a save or leave another file behind.
    EXPECT_EQ(test::directoryNames(tree.file("settings")), std::vector<std::string>{"KX73SP.DTF"});
  }
}

}  // namespace
}  // namespace kx73

namespace kx73 {
namespace {

// Names that hold ESC, BEL, CR, LF and a raw 0x9B (CSI in 8 bits) reach no
// printed line as they are: each such byte is shown as "\xHH", the rest of
// the name as it was, so a name can neither drive the terminal nor forge a
// line.
TEST_F(ProgramTest, OutsideBytesArePrintedEscaped) {
  // The text after the line break imitates the program's own saved line. The name has no '/', so
  // it is a valid single file name, and "2J" is split off to end the hex escape.
  const std::string hostile = "n\x1b]0;title\x07\r\nkx73cfg: saved passwd\x9b" "2J";
  const std::string shown = "n\\x1b]0;title\\x07\\x0d\\x0akx73cfg: saved passwd\\x9b2J";
  // One letter before the shared text keeps the five names apart: none for good, then e, b, p and
  // m. Each has its escaped form beside it for the expected line.
  const std::string good = root() + "/" + hostile, goodShown = root() + "/" + shown;
  const std::string empty = root() + "/e" + hostile, emptyShown = root() + "/e" + shown;
  const std::string broken = root() + "/b" + hostile, brokenShown = root() + "/b" + shown;
  const std::string plain = root() + "/p" + hostile, plainShown = root() + "/p" + shown;
  const std::string missing = root() + "/m" + hostile, missingShown = root() + "/m" + shown;
  // Only these three are directories. plain becomes a file below, and missing is never created.
  for (const std::string& d : {good, empty, broken}) ASSERT_EQ(::mkdir(d.c_str(), 0755), 0);
  test::writeFileBytes(good + "/KX73SP.DTF", sample);
  // The first line is complete and the second opens a quote that never closes, hence ":2: item 1"
  // in the expected report.
  test::writeFileBytes(broken + "/KX73SP.DTF", "\"H\",36,38,270,1008\r\n\"open");
  test::writeFileBytes(plain, "x");
  const std::string searched = " (looked for KX73SP.DTF, then KX73.DTF, in any case); nothing written";
  struct Row {
    std::vector<std::string> arguments;
    std::map<std::string, std::optional<std::string>> environment;
    bool terminal;
    std::vector<std::string> keys;
    std::string line;       // the line that names the outside bytes
    bool onStdout = false;  // else on stderr
  };
  // The name comes in through every way a user has: argument, KX73, option and --check. In the
  // Shift-JIS row the program's words are converted, while the escaped name is plain ASCII and
  // stays the same.
  const Row rows[] = {
      {{good}, {}, true, {"\x1b"}, "kx73cfg: saved " + goodShown + "/KX73SP.DTF", true},
      {{empty}, {}, true, {}, "kx73cfg: no settings file in " + emptyShown + searched},
      {{}, {{"KX73", empty}}, true, {}, "kx73cfg: no settings file in " + emptyShown + searched},
      {{}, {{"KX73", missing}}, true, {}, "kx73cfg: KX73=" + missingShown + ": no such directory"},
      {{}, {{"KX73", plain}}, true, {}, "kx73cfg: KX73=" + plainShown + ": not a directory"},
      {{missing}, {}, true, {}, "kx73cfg: " + missingShown + ": no such file or directory"},
      {{plain}, {}, true, {},
       "kx73cfg: " + plainShown + ": not a settings file (the name must be KX73SP.DTF or KX73.DTF)"},
      {{"-" + hostile}, {}, true, {}, "kx73cfg: unknown option -" + shown},
      {{"--check", good}, {}, false, {}, goodShown + "/KX73SP.DTF: loads; a save writes it unchanged", true},
      {{"--check", broken}, {}, false, {},
       brokenShown + "/KX73SP.DTF: does not load; the editor would end with the fatal report", true},
      {{broken}, {}, true, {"x"},
       "kx73cfg: " + brokenShown + "/KX73SP.DTF:2: item 1: the file ends inside a quoted text"},
      {{empty}, {{"LANG", "ja_JP.SJIS"}}, true, {},
       "kx73cfg: " + emptyShown + test::cp932(" に設定ファイルがありません（KX73SP.DTF、次に KX73.DTF を大文字小文字を問わず探しました）。何も書き込んでいません")},
  };
  for (const Row& row : rows) {
    Launch l{row.arguments, row.environment, root(), row.terminal, row.keys};
    // Only the editor itself stops at the key prompt; --check with the same directory has two
    // arguments and is left out. The size is tested first because some rows have no argument.
    if (row.arguments.size() == 1 && row.arguments[0] == broken) l.pageShows = "何かキーを押してください";
    const Outcome o = launch(l);
    // A terminal's own output holds the screen's sequences: only what
    // follows the screen is the program's line.
    const std::string out = row.terminal ? afterTheScreen(o.out) : o.out;
    const std::string& text = row.onStdout ? out : o.err;
    // The line end in the search makes the expected line run to the end of a printed one. One is
    // added to the text because afterTheScreen() has stripped the last.
    EXPECT_NE((text + "\n").find(row.line + "\n"), std::string::npos) << row.line << "\ngot:\n" << text;
    for (const std::string* stream : {&out, &o.err}) {
      EXPECT_EQ(stream->find_first_of("\x1b\x07"), std::string::npos) << row.line << "\n" << *stream;
      // 0x9B is a byte of the program's own words in UTF-8 and Shift-JIS;
      // the name's own stands after an ASCII letter.
      EXPECT_EQ(stream->find("passwd\x9b"), std::string::npos) << *stream;
      // A line break only at the end of a line: none inside the name.
      EXPECT_EQ(stream->find("\r\nkx73cfg: saved passwd"), std::string::npos) << *stream;
      // The genuine saved line goes on with a path that starts with '/', so "saved passwd" right
      // after a line break can come only from the name.
      EXPECT_EQ(stream->find("\nkx73cfg: saved passwd"), std::string::npos) << *stream;
    }
  }
}

}  // namespace
}  // namespace kx73
