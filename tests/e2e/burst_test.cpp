// Keys that arrive together (typed ahead in one write, or a bracketed paste)
// must leave the editor exactly where the same keys sent one at a time
// leave it: the same screen and the same saved file. The built kx73cfg runs
// on a pseudo-terminal of the test's own, so the test decides how the bytes
// arrive; "one at a time" waits after each key until the editor has read it
// and sleeps again. The screen is compared through a full repaint (after
// SIGWINCH), whose bytes depend only on what the screen holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/screen_text.h"
#include "support/settings_fixture.h"

namespace kx73 {
namespace {

using Clock = std::chrono::steady_clock;

const std::string down = "\x1b[B", up = "\x1b[A", right = "\x1b[C", left = "\x1b[D";
const std::string pageDown = "\x1b[6~", pageUp = "\x1b[5~", enter = "\r", backspace = "\x7f";

std::string procFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The editor on a fresh 80x24 pseudo-terminal, as a terminal emulator starts
// it: its own session, the pty its controlling terminal.
class PtyEditor {
 public:
  explicit PtyEditor(const std::string& settingsDirectory) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("no pty");
    const std::string slaveName = ptsname(master_);
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = 80;
    ioctl(master_, TIOCSWINSZ, &size);
    // The test's own look at the slave: how many bytes still wait to be read.
    slave_ = open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    const std::string home = "KX73=" + settingsDirectory;
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      int tty = open(slaveName.c_str(), O_RDWR);
      dup2(tty, 0);
      dup2(tty, 1);
      dup2(tty, 2);
      if (tty > 2) close(tty);
      const char* argv[] = {KX73CFG_BINARY, nullptr};
      const char* envp[] = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "TERM=xterm-256color", "PATH=/usr/bin:/bin",
                            home.c_str(), nullptr};
      execve(argv[0], const_cast<char* const*>(argv), const_cast<char* const*>(envp));
      _exit(127);
    }
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }

  ~PtyEditor() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(slave_);
    close(master_);
  }
  PtyEditor(const PtyEditor&) = delete;
  PtyEditor& operator=(const PtyEditor&) = delete;

  // Writes all of `bytes` at once (as far as the pty takes them), reading
  // the editor's output meanwhile so that neither side blocks.
  void send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        drain(1);
      } else {
        throw std::runtime_error("pty write failed");
      }
    }
    sent_ += bytes.size();
  }

  // Until the editor has read every byte sent and sleeps without using CPU
  // time or writing for a few looks in a row. False when that never came.
  bool waitIdle() {
    const auto limit = Clock::now() + std::chrono::seconds(60);
    int calm = 0;
    long long lastCpu = -1;
    while (Clock::now() < limit) {
      const std::size_t before = output_.size();
      drain(1);
      int waiting = 0;
      ioctl(slave_, FIONREAD, &waiting);
      const long long cpu = cpuNs();
      const bool settled = waiting == 0 && ttyBytesRead() >= sent_ && sleeping() && cpu == lastCpu &&
                           output_.size() == before;
      calm = settled ? calm + 1 : 0;
      lastCpu = cpu;
      if (calm >= 2) return true;
    }
    return false;
  }

  // The whole screen drawn anew, as the editor answers a change of size.
  std::string repaint() {
    const std::size_t from = output_.size();
    kill(pid_, SIGWINCH);
    // The repaint is under way once bytes arrive; then wait for the rest.
    const auto limit = Clock::now() + std::chrono::seconds(20);
    while (output_.size() == from && Clock::now() < limit) drain(5);
    waitIdle();
    return output_.substr(from);
  }

  // What the wait saw last, for a failure message.
  std::string state() const {
    int waiting = 0;
    ioctl(slave_, FIONREAD, &waiting);
    return "sent " + std::to_string(sent_) + ", read " + std::to_string(ttyBytesRead()) + ", unread " +
           std::to_string(waiting) + ", /proc stat: " + procFile(pid_, "stat");
  }

  // Everything the editor wrote so far.
  const std::string& output() const { return output_; }

  // ESC, then the exit status once it ends (nullopt when it does not).
  std::optional<int> quit() {
    send("\x1b");
    const auto limit = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < limit) {
      drain(5);
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
      }
    }
    return std::nullopt;
  }

 private:
  void drain(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return;
    char buffer[65536];
    for (;;) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  // Bytes the editor has read since it started, less the settings file: at
  // least the bytes sent once all of them were read.
  long long ttyBytesRead() const {
    const std::string io = procFile(pid_, "io");
    const auto at = io.find("rchar: ");
    if (at == std::string::npos) return -1;
    return std::atoll(io.c_str() + at + 7) - baseRead_;
  }
  bool sleeping() const {
    const std::string stat = procFile(pid_, "stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
  }
  long long cpuNs() const { return std::atoll(procFile(pid_, "schedstat").c_str()); }

 public:
  // Call once the first frame is complete: later reads count from here.
  void markStart() {
    const std::string io = procFile(pid_, "io");
    const auto at = io.find("rchar: ");
    baseRead_ = at == std::string::npos ? 0 : std::atoll(io.c_str() + at + 7);
    sent_ = 0;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  std::string output_;
  long long sent_ = 0;
  long long baseRead_ = 0;
  std::optional<int> status_;
};

std::vector<std::string> times(int n, const std::vector<std::string>& keys) {
  std::vector<std::string> all;
  for (int i = 0; i < n; ++i) all.insert(all.end(), keys.begin(), keys.end());
  return all;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A UTF-8 text as the keys that type it, one character each.
std::vector<std::string> typed(const std::string& utf8) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    keys.push_back(utf8.substr(i, n));
    i += n;
  }
  return keys;
}

struct Burst {
  const char* name;
  std::vector<std::string> before;  // keys
  std::string pasted;               // UTF-8, pasted in the burst, typed one by one
  std::vector<std::string> after;   // keys
  std::string shown;                // UTF-8 the final screen must show
  std::string saved;                // UTF-8 the saved file must hold (as CP932)
};

void PrintTo(const Burst& b, std::ostream* out) { *out << b.name; }

std::string join(const std::vector<std::string>& keys) {
  std::string bytes;
  for (const auto& key : keys) bytes += key;
  return bytes;
}

const Burst bursts[] = {
    {"TypedAheadOverSeveralPages",
     std::vector<std::string>{right} + times(2, {down}) + std::vector<std::string>{left} + times(12, {down}) +
         typed("42") + std::vector<std::string>{enter, pageDown} + times(2, {down}) + times(4, {backspace}) +
         typed("AK") + times(4, {down}) + typed("日本") + std::vector<std::string>{pageDown} + typed("漢字") +
         times(2, {down}) + std::vector<std::string>{backspace} + typed("X") + times(9, {pageDown}) +
         typed("ア") + times(5, {down}) + typed("D") + std::vector<std::string>{pageUp, pageUp},
     "",
     {},
     "【環境設定画面（１０）】",
     "マッチメーカー日本"},
    {"PasteLongerThanTheFieldThenKeys",
     std::vector<std::string>{pageDown} + times(6, {down}) + times(3, {backspace}),
     "闘技場ARENA-ｱﾘｰﾅ第二会場ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789あいうえおかきくけこ",
     std::vector<std::string>{down, up} + typed("z") + std::vector<std::string>{pageDown, pageUp},
     "[マッチメ闘技場ARENA-ｱﾘｰﾅ第二会場ABCDEFGH]",
     "マッチメ闘技場ARENA-ｱﾘｰﾅ第二会場ABCDEFGH\""},
    {"MoreKeysThanOneRead",
     times(400, {down, right, up}) + std::vector<std::string>{pageDown} + times(200, {down, "a", backspace}) +
         typed("Q"),
     "",
     {},
     "【環境設定画面（２）】",
     "Q"},
};

class BurstOfKeys : public ::testing::TestWithParam<Burst> {
 protected:
  struct Outcome {
    std::string screen;
    std::string saved;
    std::optional<int> status;
  };

  // Runs the editor on the sample; `burst` sends everything in one write,
  // otherwise key by key, each waited for.
  Outcome run(const Burst& b, bool burst) {
    test::ScratchDirectory settings;
    settings.write("KX73SP.DTF", sample);
    PtyEditor editor(settings.path());
    Outcome outcome;
    if (!editor.waitIdle() || editor.output().find("環境設定画面") == std::string::npos) {
      ADD_FAILURE() << "no first frame";
      return outcome;
    }
    editor.markStart();
    if (burst) {
      std::string bytes = join(b.before);
      if (!b.pasted.empty()) bytes += "\x1b[200~" + b.pasted + "\x1b[201~";
      editor.send(bytes + join(b.after));
    } else {
      for (const auto& key : b.before + typed(b.pasted) + b.after) {
        editor.send(key);
        if (!editor.waitIdle()) {
          ADD_FAILURE() << "the editor never took a key: " << editor.state();
          return outcome;
        }
      }
    }
    EXPECT_TRUE(editor.waitIdle()) << editor.state();
    outcome.screen = editor.repaint();
    outcome.status = editor.quit();
    if (settings.exists("KX73SP.DTF")) outcome.saved = settings.read("KX73SP.DTF");
    return outcome;
  }

  const std::string sample = test::joinLines(test::sampleSettingsLines());
};

TEST_P(BurstOfKeys, LeavesTheSameScreenAndFileAsKeysOneByOne) {
  const Burst& b = GetParam();
  const Outcome together = run(b, true);
  const Outcome apart = run(b, false);

  ASSERT_EQ(apart.status, std::optional<int>(0));
  ASSERT_EQ(together.status, std::optional<int>(0));
  // The keys did something: what they typed is on the screen and in the file.
  EXPECT_NE(apart.screen.find(b.shown), std::string::npos) << apart.screen;
  EXPECT_NE(apart.saved.find(test::cp932(b.saved)), std::string::npos);
  EXPECT_NE(apart.saved, sample);

  EXPECT_EQ(together.screen, apart.screen);
  EXPECT_EQ(together.saved, apart.saved);
}

INSTANTIATE_TEST_SUITE_P(Keys, BurstOfKeys, ::testing::ValuesIn(bursts),
                         [](const ::testing::TestParamInfo<Burst>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kx73
