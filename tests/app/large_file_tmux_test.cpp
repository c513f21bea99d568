// A 60 MB settings file, its 275 lines first and valid lines like them
// after the last item, as the built editor meets it in tmux (80x24,
// C.UTF-8): the same pages as its first 275 lines alone, and ESC saves the
// same bytes; --check names what follows the last item as one line with
// its size.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "support/settings_fixture.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace kx73 {
namespace {

using test::TmuxSession;

constexpr std::size_t largeSize = 60u << 20;

// The sample, then its own lines again and again to `size` bytes.
void writeLargeFile(const std::string& path, const std::string& sample, std::size_t size) {
  std::string chunk;
  while (chunk.size() < (1u << 20)) chunk += sample;
  std::ofstream out(path, std::ios::binary);
  out << sample;
  for (std::size_t written = sample.size(); written < size; written += chunk.size()) out << chunk;
}

// Page 1, then page 2, each with every colour, as the pane shows them; ESC
// then saves. Nothing when a page does not show.
std::vector<std::string> pagesThenSave(const std::string& directory) {
  TmuxSession session("sh -c " + test::shellQuote(test::shellQuote(KX73CFG_BINARY) + " " +
                                                  test::shellQuote(directory) + "; echo status=$?; exec sleep 600"));
  auto pane = [&](bool escapes) {
    std::string text;
    for (const std::string& row : session.rows(escapes)) text += row + "\n";
    return text;
  };
  auto settled = [&](const std::string& mark) {
    std::string last;
    return TmuxSession::waitUntil([&] {
      const std::string now = pane(true);
      const bool same = now == last && pane(false).find(mark) != std::string::npos;
      last = now;
      return same;
    });
  };
  std::vector<std::string> pages;
  if (!settled("【環境設定画面（１）】")) return {};
  pages.push_back(pane(true));
  session.sendKeys({"PageDown"});
  if (!settled("【環境設定画面（２）】")) return {};
  pages.push_back(pane(true));
  session.sendKeys({"Escape"});
  if (!TmuxSession::waitUntil([&] { return pane(false).find("status=0") != std::string::npos; })) return {};
  return pages;
}

TEST(LargeFile, OpensAndSavesAsItsFirst275LinesAlone) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  const std::string sample = test::joinLines(test::sampleSettingsLines());
  test::ScratchDirectory alone;
  test::ScratchDirectory large;
  alone.write("KX73SP.DTF", sample);
  writeLargeFile(large.file("KX73SP.DTF"), sample, largeSize);

  const std::vector<std::string> expected = pagesThenSave(alone.path());
  ASSERT_EQ(expected.size(), 2u);
  EXPECT_EQ(pagesThenSave(large.path()), expected);
  // What follows the last item is dropped, as from any file.
  EXPECT_EQ(alone.read("KX73SP.DTF"), sample);
  EXPECT_EQ(large.read("KX73SP.DTF"), sample);
}

TEST(LargeFile, CheckNamesWhatFollowsTheLastItemAsOneLine) {
  const std::string sample = test::joinLines(test::sampleSettingsLines());
  test::ScratchDirectory large;
  const std::string path = large.file("KX73SP.DTF");
  writeLargeFile(path, sample, largeSize);
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::uint64_t size = static_cast<std::uint64_t>(in.tellg());
  const std::uint64_t tail = size - sample.size();
  const std::uint64_t lines = 275 * (size / sample.size());

  std::FILE* pipe = ::popen(("LC_ALL=C.UTF-8 " + test::shellQuote(KX73CFG_BINARY) + " --check " +
                             test::shellQuote(path) + " 2>&1 </dev/null").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = ::pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 3) << output;
  EXPECT_EQ(output, path + ":276: lines 276 to " + std::to_string(lines) + " (" + std::to_string(lines - 275) +
                        " lines): these lines (" + std::to_string(tail) +
                        " bytes) come after the last item; a save drops them\n  - " + cp932ToUtf8(test::sampleSettingsLines()[0]) +
                        "\n" + path + ": loads; a save changes " + std::to_string(lines - 275) + " of its " +
                        std::to_string(lines) + " lines\n");
}

}  // namespace
}  // namespace kx73
