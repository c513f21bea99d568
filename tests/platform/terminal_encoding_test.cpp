// The terminal encoding decided from the environment, and the two places
// outside the terminal that follow it: host file names and stderr lines.
#include <gtest/gtest.h>

#include <string>

#include "platform/encoding.h"
#include "platform/files.h"

namespace kx73 {
namespace {

struct EnvironmentCase {
  const char* lcAll;
  const char* lcCtype;
  const char* lang;
  TerminalEncoding expected;
};

TEST(TerminalEncoding, FirstNonEmptyVariableDecides) {
  constexpr auto sjis = TerminalEncoding::ShiftJis;
  constexpr auto utf8 = TerminalEncoding::Utf8;
  const EnvironmentCase cases[] = {
      {nullptr, nullptr, nullptr, utf8},
      {"", "", "", utf8},
      {"C", nullptr, nullptr, utf8},
      {nullptr, nullptr, "ja_JP.UTF-8", utf8},
      {nullptr, nullptr, "ja_JP.SJIS", sjis},
      {nullptr, nullptr, "ja_JP.sjis", sjis},
      {nullptr, nullptr, "ja_JP.Shift_JIS", sjis},
      {nullptr, nullptr, "ja_JP.shift-jis", sjis},
      {nullptr, nullptr, "ja_JP.CP932", sjis},
      {nullptr, nullptr, "ja_JP.cp932", sjis},
      {nullptr, nullptr, "ja_JP.PCK", sjis},
      {nullptr, nullptr, "ja_JP.WINDOWS-31J", sjis},
      {nullptr, nullptr, "ja_JP.MS932", sjis},
      {nullptr, nullptr, "ja_JP.MS_KANJI", sjis},
      {nullptr, nullptr, "ja_JP.IBM-943", sjis},
      {nullptr, nullptr, "ja_JP.Shift_JISX0213", sjis},
      {nullptr, nullptr, "ja_JP.SJIS@euro", sjis},
      {nullptr, nullptr, "SJIS", sjis},
      {nullptr, nullptr, "en_US.CP9320", utf8},
      // An earlier variable wins, whichever way it decides.
      {"ja_JP.UTF-8", "ja_JP.SJIS", "ja_JP.SJIS", utf8},
      {"ja_JP.SJIS", "C.UTF-8", "C.UTF-8", sjis},
      {nullptr, "ja_JP.SJIS", "C.UTF-8", sjis},
      {nullptr, "C.UTF-8", "ja_JP.SJIS", utf8},
      // An empty variable counts as unset.
      {"", "", "ja_JP.SJIS", sjis},
      {"", "C.UTF-8", "ja_JP.SJIS", utf8},
      // Names that only look close are not Shift-JIS.
      {nullptr, nullptr, "ja_JP.EUC-JP", utf8},
      {nullptr, nullptr, "ja_JP.ShiftJIS2", utf8},
  };
  for (const auto& c : cases) {
    auto show = [](const char* v) { return v ? "\"" + std::string(v) + "\"" : std::string("null"); };
    EXPECT_EQ(terminalEncodingFromEnvironment(c.lcAll, c.lcCtype, c.lang), c.expected)
        << show(c.lcAll) << " " << show(c.lcCtype) << " " << show(c.lang);
  }
}

// 表 is 0x95 0x5C: under Shift-JIS its trail byte is part of the name, under
// UTF-8 every 0x5C is a separator. (Windows host paths are full UTF-8 paths,
// tested with the Windows file layer.)
#ifndef _WIN32
TEST(TerminalEncoding, HostPathsFollowIt) {
  const std::string dos = "\\data\\\x95\x5c\\KX73SP.DTF";
  EXPECT_EQ(hostPath(dos, TerminalEncoding::ShiftJis), "/data/\x95\x5c/KX73SP.DTF");
  EXPECT_EQ(hostPath(dos, TerminalEncoding::Utf8), "/data/\x95//KX73SP.DTF");
}
#endif

}  // namespace
}  // namespace kx73
