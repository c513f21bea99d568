// The line that says where the edits went when the file could not take
// them: on the screen (CP932, one placeholder for what CP932 cannot hold)
// and on stderr (the path's own bytes, its control bytes escaped).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/save_flow.h"
#include "platform/fatal.h"
#include "support/screen_text.h"
#include "support/stderr_capture.h"

namespace kx73 {
namespace {

using test::cp932;

TEST(RescueNote, ThePathOnTheScreenAndOnStderr) {
  const std::string copy = "/KX73SP-rescue-20261221-120000.DTF";
  const struct {
    TerminalEncoding encoding;
    std::optional<std::string> rescuePath;
    std::string onScreen;  // after the label, CP932
    std::string onStderr;  // the whole line
  } rows[] = {
      // 3-byte characters become their CP932 pairs; the 4-byte one is a
      // single "?", not one for each of its bytes.
      {TerminalEncoding::Utf8, "/tmp/ゲーム😀" + copy, "/tmp/" + cp932("ゲーム") + "?" + copy,
       "編集内容を保存しました: /tmp/ゲーム😀" + copy},
      {TerminalEncoding::Utf8, "/tmp/a\x1b]0;t\x07\r\n\x9b" + copy, "/tmp/a?]0;t????" + copy,
       "編集内容を保存しました: /tmp/a\\x1b]0;t\\x07\\x0d\\x0a\\x9b" + copy},
      {TerminalEncoding::ShiftJis, "/tmp/" + cp932("表ソ") + "\x1b[2J" + copy, "/tmp/" + cp932("表ソ") + "\x1b[2J" + copy,
       cp932("編集内容を保存しました: /tmp/表ソ") + "\\x1b[2J" + copy},
      {TerminalEncoding::Utf8, std::nullopt, cp932("編集内容の控えも書き込めません"), "編集内容の控えも書き込めません"},
  };
  for (const auto& row : rows) {
    const FatalError error = withRescueNote(FatalError{fatalText::cannotWrite}, row.rescuePath, row.encoding);
    const std::string label = row.rescuePath ? std::string(saveText::rescueWritten) : "";
    // The screen draws its own placeholder for a control byte.
    EXPECT_EQ(error.note, label + row.onScreen) << row.onStderr;
    const std::string err = test::stderrOf([&] { reportFatal(nullptr, error, row.encoding); });
    const std::string report = row.encoding == TerminalEncoding::Utf8 ? "ファイルに書き込めません" : std::string(fatalText::cannotWrite);
    EXPECT_EQ(err, report + "\n" + row.onStderr + "\n");
  }
}

}  // namespace
}  // namespace kx73
