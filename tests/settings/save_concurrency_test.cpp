// Editors saving the same file at the same moment, as real processes: each
// save cleans up the temporary files of killed saves, and none may take a
// running save's file for one of those. Every save succeeds; the last
// rename wins; nothing is left behind.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace kx73 {
namespace {

using test::directoryNames;
using test::readFileBytes;
using test::TempDir;
using test::writeFileBytes;

pid_t startSave(const std::string& source, const std::string& dosTarget) {
  const char* argv[] = {KX73_SAVE_HELPER, source.c_str(), dosTarget.c_str(), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, KX73_SAVE_HELPER, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  return pid;
}

TEST(SaveConcurrency, EverySaveOfManyAtOnceSucceeds) {
  constexpr int editors = 16;
  constexpr int rounds = 25;
  TempDir dir, sources;
  std::vector<std::string> contents, files;
  for (int e = 0; e < editors; ++e) {
    contents.push_back("editor " + std::to_string(e) + "\r\n" + std::string(64 * 1024, static_cast<char>('a' + e)));
    files.push_back(sources.file("source" + std::to_string(e)));
    writeFileBytes(files.back(), contents.back());
  }
  writeFileBytes(dir.file("KX73SP.DTF"), "old\r\n");
  int failed = 0;
  for (int round = 0; round < rounds; ++round) {
    std::vector<pid_t> pids;
    for (int e = 0; e < editors; ++e) {
      pids.push_back(startSave(files[e], dir.dosPrefix() + "KX73SP.DTF"));
      ASSERT_GT(pids.back(), 0);
    }
    for (pid_t pid : pids) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    const std::string now = readFileBytes(dir.file("KX73SP.DTF"));
    EXPECT_NE(std::find(contents.begin(), contents.end(), now), contents.end()) << "a mixture in round " << round;
    EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"KX73SP.DTF"}) << "round " << round;
  }
  EXPECT_EQ(failed, 0) << "of " << editors * rounds << " saves";
}

}  // namespace
}  // namespace kx73
