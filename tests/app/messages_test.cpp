// The program's own messages: the language from the locale, the terminal's
// encoding, and arguments put in with their bytes untouched.
#include "app/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "platform/host.h"
#include "support/screen_text.h"

namespace kx73 {
namespace {

using test::cp932;

// The first variable that is neither null nor empty decides, in the order LC_ALL, LC_MESSAGES,
// LANG, even when it names no Japanese locale.
TEST(Messages, LanguageFromTheFirstLocaleVariableSet) {
  struct Row {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language language;
  };
  // {"C", "ja_JP.UTF-8", "ja_JP.UTF-8"} gives English because LC_ALL already decides, while {"",
  // "", "ja_JP.UTF-8"} falls through to LANG. The last two rows pin the match to the two letters
  // "ja" at the start: "j" is too short, and "jam" passes.
  const Row rows[] = {
      {nullptr, nullptr, nullptr, Language::English},
      {nullptr, nullptr, "ja_JP.UTF-8", Language::Japanese},
      {nullptr, nullptr, "ja_JP.SJIS", Language::Japanese},
      {nullptr, nullptr, "ja", Language::Japanese},
      {nullptr, nullptr, "en_US.UTF-8", Language::English},
      {nullptr, nullptr, "C.UTF-8", Language::English},
      {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", Language::Japanese},
      {nullptr, "C", "ja_JP.UTF-8", Language::English},
      {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", Language::English},
      {"ja_JP.eucJP", nullptr, "C", Language::Japanese},
      {"", "", "ja_JP.UTF-8", Language::Japanese},
      {nullptr, nullptr, "j", Language::English},
      {nullptr, nullptr, "jam", Language::Japanese},
  };
  for (const Row& row : rows) {
    // A null pointer must not be streamed as a C string, so an unset variable is printed as "-".
    EXPECT_EQ(messageLanguage(row.lcAll, row.lcMessages, row.lang), row.language)
        << (row.lcAll ? row.lcAll : "-") << " " << (row.lcMessages ? row.lcMessages : "-") << " "
        << (row.lang ? row.lang : "-");
  }
}

TEST(Messages, SavedLineInEachLanguageAndEncoding) {
  // The path is put in as it is: bytes of the terminal's encoding.
  const std::string utf8Path = "/home/user/設定/KX73SP.DTF";
  // The same path in CP932 bytes, as a Shift-JIS terminal's user would have it on disk.
  const std::string sjisPath = "/home/user/" + cp932("設定") + "/KX73SP.DTF";
  EXPECT_EQ(Messages(Language::English, TerminalEncoding::Utf8).text(Message::Saved, {utf8Path}),
            "kx73cfg: saved " + utf8Path);
  EXPECT_EQ(Messages(Language::English, TerminalEncoding::ShiftJis).text(Message::Saved, {sjisPath}),
            "kx73cfg: saved " + sjisPath);
  EXPECT_EQ(Messages(Language::Japanese, TerminalEncoding::Utf8).text(Message::Saved, {utf8Path}),
            "kx73cfg: " + utf8Path + " に保存しました");
  // Only the program's own words are converted. Converting the path as well would damage it, since
  // it is already in the terminal's encoding.
  EXPECT_EQ(Messages(Language::Japanese, TerminalEncoding::ShiftJis).text(Message::Saved, {sjisPath}),
            "kx73cfg: " + sjisPath + cp932(" に保存しました"));
}

// The one place every line's outside parts go through: whatever the
// message, language and encoding, a control byte in an argument is put in
// as "\xHH", and the rest of the argument as it was.
TEST(Messages, ArgumentsArePutInWithTheirControlBytesEscaped) {
  // The literal is split before "2J" because a hex escape takes every hex digit that follows:
  // "\x9b2" would be read as one number too large for a char.
  const std::string hostile = "/d\x1b]0;t\x07\r\n\x9b" "2J\x7f/KX73SP.DTF";
  const std::string shown = "/d\\x1b]0;t\\x07\\x0d\\x0a\\x9b2J\\x7f/KX73SP.DTF";
  for (const Language language : {Language::English, Language::Japanese}) {
    for (const TerminalEncoding encoding : {TerminalEncoding::Utf8, TerminalEncoding::ShiftJis}) {
      const Messages messages(language, encoding);
      // The loop ends at CheckFailed, so an enumerator placed after it would not be tested here.
      for (int m = 0; m <= static_cast<int>(Message::CheckFailed); ++m) {
        const std::string text = messages.text(static_cast<Message>(m), {hostile, hostile, hostile, hostile});
        // 0x9B is left out of this search because it also occurs as a byte inside Japanese
        // characters, in UTF-8 and in Shift-JIS.
        EXPECT_EQ(text.find_first_of("\x1b\x07\r\n\x7f"), std::string::npos) << m << ": " << text;
        // A message without arguments gives the same text with and without them, so the escaped
        // form is looked for only where the arguments changed the text.
        if (text != messages.text(static_cast<Message>(m))) {
          EXPECT_NE(text.find(shown), std::string::npos) << m;
        }
      }
    }
  }
  EXPECT_EQ(Messages(Language::English, TerminalEncoding::Utf8).text(Message::Saved, {hostile}),
            "kx73cfg: saved " + shown);
}

TEST(Messages, EveryMessageHasBothLanguagesAndItsArguments) {
  const Messages english(Language::English, TerminalEncoding::Utf8);
  const Messages japanese(Language::Japanese, TerminalEncoding::Utf8);
  const Messages shiftJis(Language::Japanese, TerminalEncoding::ShiftJis);
  for (int m = 0; m <= static_cast<int>(Message::CheckFailed); ++m) {
    const auto message = static_cast<Message>(m);
    // Each argument has its own marker, so a failure tells which one a translation left out.
    const std::string e = english.text(message, {"<1>", "<2>", "<3>", "<4>"});
    const std::string j = japanese.text(message, {"<1>", "<2>", "<3>", "<4>"});
    EXPECT_FALSE(e.empty()) << m;
    // A brace still in the text would be a placeholder that no argument filled.
    EXPECT_EQ(e.find('{'), std::string::npos) << m << ": " << e;
    // The same arguments in both languages, none lost in translation.
    for (const char* a : {"<1>", "<2>", "<3>", "<4>"})
      EXPECT_EQ(e.find(a) == std::string::npos, j.find(a) == std::string::npos) << m << " " << a << ": " << j;
    // Every Japanese text can be written to a Shift-JIS terminal.
    EXPECT_EQ(shiftJis.text(message).find('?'), std::string::npos) << m << ": " << j;
    // Decoding the Shift-JIS text must give back the UTF-8 text exactly, which also catches a
    // character replaced by a wrong one rather than by '?'.
    EXPECT_EQ(cp932ToUtf8(shiftJis.text(message, {"<1>", "<2>", "<3>", "<4>"})), j) << m;
  }
}

TEST(Messages, NothingSavedLinesNameTheWayOut) {
  const Messages english(Language::English, TerminalEncoding::Utf8);
  EXPECT_EQ(english.text(Message::QuitWithCtrlC), "kx73cfg: quit with Ctrl-C; nothing was saved");
  EXPECT_EQ(english.text(Message::EndedBySignal, {signalName(SIGTERM)}),
            "kx73cfg: ended by SIGTERM; nothing was saved");
  EXPECT_EQ(signalName(SIGHUP), "SIGHUP");
  // 40 is a real-time signal on Linux and has no fixed name, so the number itself is shown.
  EXPECT_EQ(signalName(40), "signal 40");
}

TEST(Messages, Cp932TextsReachTheTerminalInItsEncoding) {
  const std::string text = cp932("ファイルにもうデータがありません");
  EXPECT_EQ(Messages(Language::English, TerminalEncoding::Utf8).fromCp932(text), "ファイルにもうデータがありません");
  // The input is CP932 whatever the language, so for a Shift-JIS terminal it passes through byte
  // for byte.
  EXPECT_EQ(Messages(Language::English, TerminalEncoding::ShiftJis).fromCp932(text), text);
}

TEST(Messages, HelpInTheMessagesLanguageNamesEveryOption) {
  const std::string english = helpText(Messages(Language::English, TerminalEncoding::Utf8));
  const std::string japanese = helpText(Messages(Language::Japanese, TerminalEncoding::Utf8));
  const std::string shiftJis = helpText(Messages(Language::Japanese, TerminalEncoding::ShiftJis));
  // rfind with start position 0 can match only at the very beginning, so this reads as "starts
  // with".
  EXPECT_EQ(english.rfind("usage: kx73cfg\n", 0), 0u);
  EXPECT_EQ(helpText(Messages(Language::English, TerminalEncoding::ShiftJis)), english);
  EXPECT_EQ(japanese.rfind("使い方: kx73cfg\n", 0), 0u);
  // Each line is converted apart and its line end added by hand. Text after the last line end is
  // not collected, so the help has to end with one for the two to be equal.
  std::string lineByLine;  // every character, every line end
  for (std::size_t at = 0, end; (end = japanese.find('\n', at)) != std::string::npos; at = end + 1)
    lineByLine += cp932(japanese.substr(at, end - at)) + "\n";
  EXPECT_EQ(shiftJis, lineByLine);
  // Equal line counts catch a line added to the help in one language only.
  EXPECT_EQ(std::count(japanese.begin(), japanese.end(), '\n'), std::count(english.begin(), english.end(), '\n'));
  for (const std::string* help : {&english, &japanese}) {
    for (const char* option : {"--check", "--help", "-h", "--version", "KX73", "Ctrl-C", "F1", "255", "128+n", "130"})
      EXPECT_NE(help->find(option), std::string::npos) << option << "\n" << *help;
  }
}

}  // namespace
}  // namespace kx73
