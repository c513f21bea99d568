// F1 and Home/End in the whole editor, in-process: runEditor on a scripted
// terminal. A run with F1 pressed (and closed by some key) in the middle of
// pages 1, 2 and 12 must draw exactly the frames of the same run without it,
// the summary aside, and save the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run_editor.h"
#include "platform/keys.h"
#include "support/scripted_terminal.h"
#include "support/key_script.h"
#include "support/screen_text.h"
#include "support/settings_fixture.h"

namespace kx73 {
namespace {

using test::cp932;
using test::repeat;
using test::screenUtf8;

const KeyText f1 = keys::extended(59);

struct EditorRun {
  std::vector<Screen> frames;
  std::string saved;
  EditorOutcome outcome;
  int forgets = 0;
};

EditorRun runIn(const test::ScratchDirectory& directory, const std::vector<KeyText>& keys,
                const std::string& fileName = "KX73SP.DTF") {
  directory.write(fileName, test::joinLines(test::sampleSettingsLines()));
  ScriptedTerminal terminal(keys);
  EditorRun run;
  run.outcome = runEditor(terminal, {homeDirectoryFrom(directory.path().c_str())});
  EXPECT_EQ(terminal.keysLeft(), 0u);
  run.frames = terminal.frames();
  run.forgets = terminal.forgetCount();
  run.saved = directory.exists("KX73SP.DTF") ? directory.read("KX73SP.DTF") : "";
  return run;
}

EditorRun runWith(const std::vector<KeyText>& keys) {
  const test::ScratchDirectory directory;
  return runIn(directory, keys);
}

bool sameScreen(const Screen& a, const Screen& b) {
  if (a.printRow() != b.printRow() || a.printColumn() != b.printColumn() || a.cursorVisible() != b.cursorVisible())
    return false;
  for (int row = 1; row <= 24; ++row)
    for (int column = 1; column <= Screen::columns; ++column)
      if (!(a.cell(row, column) == b.cell(row, column))) return false;
  return true;
}

// Each piece of a script, and where F1 is pressed: after piece i.
struct Piece {
  std::vector<KeyText> keys;
  bool f1After;
  KeyText closing;
};

TEST(KeySummaryInTheEditor, ThePageComesBackAndTheNextKeysActAsBefore) {
  const std::vector<Piece> pieces = {
      {{keys::down, keys::down, keys::right}, true, "x"},                  // page 1, item 3 stepped
      {{"4"}, true, keys::esc},                                            // page 1, inside the number entry
      {{"2", keys::enter, keys::pageDown}, true, keys::pageDown},           // page 2, first field
      {{keys::down, keys::down, "A", keys::left}, true, keys::backspace},  // page 2, caret inside field 3
      {{keys::right}, true, "\t"},                                         // closed by Tab
      {{"B", keys::pageDown}, false, {}},
      {repeat(keys::pageDown, 9), true, f1},                               // page 12, F1 closed by F1
      {{keys::down, "C"}, true, keys::enter},
      {{"E"}, true, "\x01"},                                               // closed by Ctrl+A
      {{"D", keys::esc}, false, {}},
  };
  std::vector<KeyText> plain;
  std::vector<KeyText> withSummary;
  for (const Piece& piece : pieces) {
    plain = plain + piece.keys;
    withSummary = withSummary + piece.keys;
    if (piece.f1After) {
      withSummary = withSummary + std::vector<KeyText>{f1, piece.closing};
    }
  }
  const EditorRun a = runWith(plain);
  const EditorRun b = runWith(withSummary);
  EXPECT_EQ(a.outcome.status, 0);
  EXPECT_EQ(b.outcome.status, 0);
  EXPECT_EQ(b.saved, a.saved);
  ASSERT_FALSE(a.saved.empty());

  // b's frames are a's with a summary and the page again after some of them.
  std::size_t i = 0;
  std::size_t j = 0;
  std::vector<std::string> titles;
  while (i < a.frames.size() && j < b.frames.size()) {
    if (sameScreen(a.frames[i], b.frames[j])) {
      ++i;
      ++j;
      continue;
    }
    const std::string shown = screenUtf8(b.frames[j]);
    ASSERT_NE(shown.find("Any key returns to the page."), std::string::npos) << "frame " << j << ":\n" << shown;
    titles.push_back(shown.substr(shown.find("Keys of page"), 21));
    ASSERT_GT(i, 0u);
    ASSERT_LT(j + 1, b.frames.size());
    EXPECT_TRUE(sameScreen(b.frames[j + 1], a.frames[i - 1])) << "the page did not come back at frame " << j;
    j += 2;
  }
  EXPECT_EQ(i, a.frames.size());
  EXPECT_EQ(j, b.frames.size());
  EXPECT_EQ(titles, (std::vector<std::string>{"Keys of page 1 of 39,", "Keys of page 1 of 39,", "Keys of page 2 of 39,",
                                              "Keys of page 2 of 39,", "Keys of page 2 of 39,", "Keys of page 12 of 39",
                                              "Keys of page 12 of 39", "Keys of page 12 of 39"}));
}

// Consecutive equal frames as one: a key that changes nothing may still
// present the same screen again.
std::vector<Screen> distinctFrames(const std::vector<Screen>& frames) {
  std::vector<Screen> out;
  for (const Screen& frame : frames)
    if (out.empty() || !sameScreen(out.back(), frame)) out.push_back(frame);
  return out;
}

// Tab and the Ctrl+letter keys reach the pages (so that they close the
// summary), and no page, field or page-1 entry acts on them.
TEST(ControlKeysInTheEditor, NoPageActsOnThem) {
  const std::vector<KeyText> controls = {"\t", "\x01", "\x1a", keys::shiftTab};
  const std::vector<std::vector<KeyText>> scripts = {
      {keys::down},                                               // page 1, on the marker
      {keys::down, "4"},                                          // page 1, in a number entry
      {keys::down, "4", keys::enter, keys::pageDown, "A"},        // page 2, in a field
      {repeat(keys::down, 10) + std::vector<KeyText>{keys::right, "Z"}},  // page 1, in the emblem entry
      {repeat(keys::pageDown, 11) + std::vector<KeyText>{keys::down, "C"}},  // page 12
  };
  for (const auto& script : scripts) {
    const EditorRun plain = runWith(script + std::vector<KeyText>{"Q", keys::enter, keys::esc});
    const EditorRun withControls = runWith(script + controls + std::vector<KeyText>{"Q", keys::enter, keys::esc});
    EXPECT_EQ(withControls.saved, plain.saved) << script.size();
    const std::vector<Screen> a = distinctFrames(plain.frames);
    const std::vector<Screen> b = distinctFrames(withControls.frames);
    ASSERT_EQ(b.size(), a.size()) << script.size();
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(sameScreen(a[i], b[i])) << script.size() << ": frame " << i;
  }
}

// Ctrl-L wherever a key is awaited draws the screen again whole (the
// terminal told to forget what it shows) and does nothing else: the same
// screens follow and the same bytes are saved.
TEST(CtrlLInTheEditor, DrawsTheScreenAgainAndDoesNothingElse) {
  struct Row {
    const char* where;
    std::vector<KeyText> before, after;
  };
  const Row rows[] = {
      {"page 1", {keys::down}, {keys::right}},
      {"a number entry", {keys::down, "4"}, {"2", keys::enter}},
      {"an emblem entry", repeat(keys::down, 10) + std::vector<KeyText>{keys::right, "Z"}, {"Y", keys::enter}},
      {"a field of page 2", {keys::pageDown, keys::down, "A"}, {"B"}},
      {"the key summary", {keys::pageDown, f1}, {"x", "C"}},
      {"a pilot page", repeat(keys::pageDown, 11), {"D"}},
  };
  for (const Row& row : rows) {
    const test::ScratchDirectory directory;  // one for both: the summary names it
    const EditorRun plain = runIn(directory, row.before + row.after + std::vector<KeyText>{keys::esc});
    const EditorRun redrawn = runIn(
        directory, row.before + std::vector<KeyText>{keys::ctrlL} + row.after + std::vector<KeyText>{keys::esc});
    EXPECT_EQ(redrawn.forgets, 1) << row.where;
    EXPECT_EQ(redrawn.saved, plain.saved) << row.where;
    ASSERT_EQ(redrawn.frames.size(), plain.frames.size() + 1) << row.where;
    // The one frame more is the screen of the moment again.
    const std::vector<Screen> a = distinctFrames(plain.frames);
    const std::vector<Screen> b = distinctFrames(redrawn.frames);
    ASSERT_EQ(b.size(), a.size()) << row.where;
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(sameScreen(a[i], b[i])) << row.where << ": frame " << i;
  }
}

TEST(CtrlLInTheEditor, TheFatalReportIsDrawnAgainAndStillWaits) {
  test::ScratchDirectory directory;
  directory.write("KX73SP.DTF", "\"cut short\",36");
  ScriptedTerminal terminal({keys::ctrlL, "x"});
  EXPECT_EQ(runEditor(terminal, {homeDirectoryFrom(directory.path().c_str())}).status, 255);
  EXPECT_EQ(terminal.keysLeft(), 0u);
  EXPECT_EQ(terminal.forgetCount(), 1);
  const std::vector<Screen>& frames = terminal.frames();
  ASSERT_GE(frames.size(), 2u);
  EXPECT_TRUE(sameScreen(frames[frames.size() - 1], frames[frames.size() - 2]));
}

TEST(KeySummaryInTheEditor, NamesTheFileInFull) {
  for (const char* name : {"KX73SP.DTF", "KX73.DTF"}) {
    test::ScratchDirectory directory;
    directory.write(name, test::joinLines(test::sampleSettingsLines()));
    ScriptedTerminal terminal({f1, "x", keys::esc});
    runEditor(terminal, {homeDirectoryFrom(directory.path().c_str())});
    const std::string shown = screenUtf8(terminal.frames().at(1));
    EXPECT_NE(shown.find(directory.file(name)), std::string::npos) << shown;
    EXPECT_EQ(shown.find("saves the settings as KX73SP.DTF") != std::string::npos, std::string(name) == "KX73.DTF")
        << shown;
  }
}

TEST(KeySummaryInTheEditor, F1OnTheFatalReportIsTheKeyItWaitsFor) {
  test::ScratchDirectory directory;
  directory.write("KX73SP.DTF", "\"cut short\",36");
  ScriptedTerminal terminal({f1});
  EXPECT_EQ(runEditor(terminal, {homeDirectoryFrom(directory.path().c_str())}).status, 255);
  EXPECT_EQ(terminal.keysLeft(), 0u);
}

// Home and End in a text field: the caret to the start and to the end.
TEST(FieldKeys, HomeAndEndMoveTheCaretToTheEnds) {
  struct Row {
    std::vector<KeyText> keys;  // in page-2 entry 7, "マッチメーカー"
    std::string entry7;
  };
  const Row rows[] = {
      {{keys::home, "A"}, "Aマッチメーカー"},
      {{keys::home, "A", keys::end, "Z"}, "Aマッチメーカー" "Z"},
      {{keys::left, keys::left, keys::end, "Z"}, "マッチメーカーZ"},
      {{keys::home, keys::del}, "ッチメーカー"},
      {{keys::home, keys::backspace, "A"}, "Aマッチメーカー"},
      {{keys::home, keys::home, keys::right, "A"}, "マAッチメーカー"},
  };
  for (const Row& row : rows) {
    const std::vector<KeyText> keys = std::vector<KeyText>{keys::pageDown} + repeat(keys::down, 6) + row.keys +
                                      std::vector<KeyText>{keys::esc};
    const EditorRun run = runWith(keys);
    std::vector<std::string> lines = test::sampleSettingsLines();
    lines[6] = "\"C:\\KX73\\WPN\\\",\"C:\\KX73\\F10\\\",\"" + cp932(row.entry7) + "\"";
    EXPECT_EQ(run.saved, test::joinLines(lines)) << row.entry7;
  }
}

}  // namespace
}  // namespace kx73
