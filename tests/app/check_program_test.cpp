// kx73cfg --check as a script runs it: the built program, its exit status
// and what it prints, for the files a user meets.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/screen_text.h"
#include "support/settings_fixture.h"
#include "support/temp_dir.h"

namespace kx73 {
namespace {

struct CheckRun {
  // Stays -1 when the pipe can't be opened, a value no exit status takes, so a run that never
  // started fails every status comparison.
  int status = -1;
  std::string output;  // stdout and stderr together
};

// Runs the built program through the shell. KX73CFG_BINARY has to be a string literal, since it is
// joined to the literals beside it, and path stands between single quotes, so it must not hold one
// itself. Input comes from /dev/null: a program that tried to read a key would meet end of file
// instead of holding up the test.
CheckRun check(const std::string& path, const std::string& locale = "C.UTF-8") {
  const std::string command =
      "LC_ALL=" + locale + " '" KX73CFG_BINARY "' --check '" + path + "' 2>&1 </dev/null";
  CheckRun run;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  // Reads until end of file before pclose, so that a long report can't fill the pipe and block the
  // program.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  // pclose gives a wait status, not an exit code. Death by a signal is counted the shell's way,
  // 128 plus its number: signal 11 becomes 139, apart from the 0, 1 and 3 expected here.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// The report's lines that name a place in the file ("FILE:LINE: ...").
std::vector<std::string> findingLines(const std::string& output, const std::string& file) {
  std::vector<std::string> found;
  std::size_t start = 0;
  // Only lines ended by LF are seen; text after the last LF is dropped.
  for (std::size_t lf; (lf = output.find('\n', start)) != std::string::npos; start = lf + 1) {
    const std::string line = output.substr(start, lf - start);
    // The digit tells "FILE:7: ..." from a line about the whole file such as "FILE: loads; ...".
    // The size test comes first so that the index after the colon is within the line.
    if (line.rfind(file + ":", 0) == 0 && line.size() > file.size() + 1 &&
        std::isdigit(static_cast<unsigned char>(line[file.size() + 1])))
      found.push_back(line);
  }
  return found;
}

// The sample file with one line replaced. line counts from 1 and must exist in the sample; text
// comes without its line end.
std::string withLine(int line, const std::string& text) {
  std::vector<std::string> lines = test::sampleSettingsLines();
  lines[static_cast<std::size_t>(line - 1)] = text;
  return test::joinLines(lines);
}

TEST(CheckProgram, StatusAndOneLinePerCause) {
  std::string lfOnly;
  for (const std::string& line : test::sampleSettingsLines()) lfOnly += line + "\n";
  struct Row {
    const char* name;
    std::string bytes;
    int status;
    std::vector<std::string> findings;  // a text each finding line holds, in order
  };
  const Row rows[] = {
      {"sample", test::joinLines(test::sampleSettingsLines()), 0, {}},
      {"LF only", lfOnly, 3, {":1: lines 1 to 275 (275 lines): the line ends in LF alone"}},
      {"doubled quote", withLine(7, "\"say \"\"hi\"\"\",\"x\",\"y\""), 3, {":7: lines 7 to "}},
      // A value the page never gives: named by its label, and kept by a save.
      {"outside its range", withLine(2, "7,2,3,5,9"), 0,
       {":2: item 5 (コンピュータ(２), page 1): the value 9 is outside its range 1 to 7"}},
      {"a save changes it", withLine(2, "7,2.0,3,5,4"), 3, {":2: item 2 (パイロット(１), page 1): 2.0 is saved as 2"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test::ScratchDirectory directory;
    directory.write("KX73SP.DTF", row.bytes);
    const std::string file = directory.path() + "/KX73SP.DTF";
    const CheckRun run = check(directory.path());
    EXPECT_EQ(run.status, row.status) << run.output;
    const std::vector<std::string> lines = findingLines(run.output, file);
    // Stops here on a different count, because the loop below and lines[0] further down index
    // without checking.
    ASSERT_EQ(lines.size(), row.findings.size()) << run.output;
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_NE(lines[i].find(row.findings[i]), std::string::npos) << lines[i];
    // Status 0 alone doesn't mean a silent check: the row with 9 outside 1 to 7 also ends with 0,
    // yet has a finding.
    if (row.status == 0 && row.findings.empty()) {
      EXPECT_EQ(run.output, file + ": loads; a save writes it unchanged\n");
    }
    if (row.name == std::string("LF only")) {
      // The lines' ends differ: shown, escaped like every control byte.
      EXPECT_NE(run.output.find(",1008\\x0a\n  + "), std::string::npos) << run.output;
      EXPECT_NE(run.output.find(",1008\\x0d\\x0a\n"), std::string::npos) << run.output;
    }
    if (row.name == std::string("doubled quote")) {
      EXPECT_NE(lines[0].find("doubled quote"), std::string::npos);
      // The "-" line is the file's, the "+" line what a save would write: the quotes inside split
      // the first value into "say ", "hi" and an empty one.
      EXPECT_NE(run.output.find("  - \"say \"\"hi\"\"\",\"x\",\"y\"\n  + \"say \",\"hi\",\"\"\n"), std::string::npos)
          << run.output;
    }
    EXPECT_EQ(directory.read("KX73SP.DTF"), row.bytes) << "the check wrote to the file";
  }
}

TEST(CheckProgram, PathsThatAreNoFileToLoad) {
  test::ScratchDirectory directory;
  directory.write("KX73SP.DTF", test::joinLines(test::sampleSettingsLines()));
  ASSERT_EQ(::mkdir((directory.path() + "/fifo").c_str(), 0755), 0);
  // Opening a FIFO that has no writer blocks a plain read, so a check that opened it before
  // looking at its type could hang here.
  ASSERT_EQ(::mkfifo((directory.path() + "/fifo/KX73SP.DTF").c_str(), 0644), 0);
  // A name of 300 bytes is over the usual limit of 255, so looking up the path itself fails.
  const std::string tooLong = directory.path() + "/" + std::string(300, 'd') + "/KX73SP.DTF";
  struct Row {
    std::string path;
    int status;
    std::string says;
  };
  const Row rows[] = {
      {directory.path() + "/fifo/KX73SP.DTF", 1, "fifo/KX73SP.DTF: not a regular file\n"},
      {tooLong, 1, "does not load"},
  };
  for (const Row& row : rows) {
    for (const char* locale : {"C.UTF-8", "ja_JP.UTF-8"}) {
      const CheckRun run = check(row.path, locale);
      EXPECT_EQ(run.status, row.status) << run.output;
      // The wording is compared in the C locale only; the status and the absent key prompts hold
      // for both.
      if (locale == std::string("C.UTF-8")) {
        EXPECT_NE(run.output.find(row.says), std::string::npos) << run.output;
      }
      // Nobody can press a key for a check.
      EXPECT_EQ(run.output.find("何かキーを押してください"), std::string::npos) << run.output;
      EXPECT_EQ(run.output.find("press any key"), std::string::npos) << run.output;
    }
  }
}

}  // namespace
}  // namespace kx73
