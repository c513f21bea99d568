// The message table, one row per message, English and Japanese. The texts
// are UTF-8 here and become CP932 only for a Shift-JIS terminal; the
// arguments are put in after that, so host names and file texts keep their
// bytes, control bytes escaped.
#include "app/messages.h"

namespace kx73 {
namespace {

// Builds the lines the program prints outside its screen, in one of two languages and one of two
// encodings. messageLanguage reduces three locale values to a Language, and a Messages object
// holds a Language together with the terminal's encoding. Its text method finds the row through
// rowOf, converts the wording if needed, and only then fills in the arguments; helpText makes the
// same two choices for the much longer help. The tables are constants and each call builds its own
// string, so calls share no changing state and need no order.
struct MessageRow {
  Message id;
  std::string_view english;
  std::string_view japanese;
};

// Rows are found by their id, so their order is free except for the first, which rowOf also
// returns when it finds no match. The number in {n} is the argument's position in the call, not
// its place in the sentence, so a translation may reorder them: the Japanese CheckChanges names
// {3} before {2}. Both wordings of a row must therefore give each number the same meaning. Only
// {1} to {9} are recognised.
constexpr MessageRow messageRows[] = {
    {Message::UnknownOption, "kx73cfg: unknown option {1}", "kx73cfg: {1} というオプションはありません"},
    {Message::TooManyArguments, "kx73cfg: more than one directory or file given",
     "kx73cfg: ディレクトリかファイルは一つだけ指定してください"},
    {Message::Usage, "usage: kx73cfg [--check] [DIRECTORY | SETTINGS-FILE]   (kx73cfg --help for more)",
     "使い方: kx73cfg [--check] [ディレクトリ | 設定ファイル]   (詳しくは kx73cfg --help)"},
    {Message::NotASettingsFileName, "kx73cfg: {1}: not a settings file (the name must be KX73SP.DTF or KX73.DTF)",
     "kx73cfg: {1}: 設定ファイルではありません（名前は KX73SP.DTF か KX73.DTF です）"},
    {Message::NotARegularFile, "kx73cfg: {1}: not a regular file", "kx73cfg: {1}: 通常のファイルではありません"},
    {Message::NoSuchPath, "kx73cfg: {1}: no such file or directory", "kx73cfg: {1}: ファイルもディレクトリもありません"},
    {Message::HomeMissing, "kx73cfg: KX73={1}: no such directory", "kx73cfg: KX73={1}: ディレクトリがありません"},
    {Message::HomeNotADirectory, "kx73cfg: KX73={1}: not a directory", "kx73cfg: KX73={1}: ディレクトリではありません"},
    {Message::NoSettingsFile,
     "kx73cfg: no settings file in {1} (looked for KX73SP.DTF, then KX73.DTF, in any case); nothing written",
     "kx73cfg: {1} に設定ファイルがありません（KX73SP.DTF、次に KX73.DTF を大文字小文字を問わず探しました）。何も書き込んでいません"},
    {Message::TermUnset,
     "kx73cfg: TERM is not set; set it to the terminal's type (for example TERM=xterm-256color)",
     "kx73cfg: TERM が設定されていません。端末の種類を設定してください（例: TERM=xterm-256color）"},
    {Message::TermDumb,
     "kx73cfg: TERM=dumb: this terminal cannot show the editor's screen; run it in a terminal that follows "
     "xterm's escape sequences",
     "kx73cfg: TERM=dumb の端末では画面を表示できません。xterm のエスケープシーケンスに従う端末で起動してください"},
    {Message::NeedsTerminal, "kx73cfg: needs a terminal on standard input and output",
     "kx73cfg: 標準入力と標準出力が端末でなければなりません"},
    {Message::Unexpected, "kx73cfg: {1}; nothing was saved", "kx73cfg: {1}。何も保存していません"},
    {Message::Saved, "kx73cfg: saved {1}", "kx73cfg: {1} に保存しました"},
    {Message::QuitWithCtrlC, "kx73cfg: quit with Ctrl-C; nothing was saved",
     "kx73cfg: Ctrl-C で終了しました。何も保存していません"},
    {Message::EndedBySignal, "kx73cfg: ended by {1}; nothing was saved",
     "kx73cfg: {1} で終了しました。何も保存していません"},
    {Message::FaultLocation, "{1}:{2}: item {3}: {4}", "{1}:{2}: 項目 {3}: {4}"},
    {Message::EndsInsideQuote, "the file ends inside a quoted text", "引用符で始まる文字列の途中でファイルが終わっています"},
    {Message::EndsEarly, "the file ends here; {1} more items were expected",
     "ここでファイルが終わっています。あと {1} 個の項目が必要です"},
    {Message::EndsAtEndOfFileByte, "an end-of-file byte (0x1A) ends the data here; {1} more items were expected",
     "ファイル終端の文字 (0x1A) でデータが終わっています。あと {1} 個の項目が必要です"},
    {Message::EndsBeforeCounts, "the file ends before the counts of its first line",
     "1 行目の件数の前でファイルが終わっています"},
    {Message::MainCountOutOfRange, "the count of page-1 settings is {1}; the editor needs at least {2}",
     "ページ 1 の設定の数が {1} です。{2} 以上でなければなりません"},
    {Message::EnvCountOutOfRange, "the count of page-2 entries is {1}; the editor needs at least {2}",
     "ページ 2 の項目の数が {1} です。{2} 以上でなければなりません"},
    {Message::ComCountOutOfRange, "the count of COM message fields is {1}; the editor takes 0 to {2}",
     "COM メッセージの欄の数が {1} です。0 から {2} でなければなりません"},
    {Message::PilotCountOutOfRange, "the count of pilot message fields is {1}; the editor takes 0 to {2}",
     "パイロットメッセージの欄の数が {1} です。0 から {2} でなければなりません"},
    {Message::CheckLine, "{1}:{2}: {3}", "{1}:{2}: {3}"},
    {Message::CheckItem, "item {1}: {2}", "項目 {1}: {2}"},
    {Message::CheckSetting, "item {1} ({2}, page 1): {3}", "項目 {1}（ページ 1 の {2}）: {3}"},
    {Message::CheckLines, "lines {1} to {2} ({3} lines): {4}", "{1} 行から {2} 行（{3} 行）: {4}"},
    {Message::DoubledQuote,
     "the text holds a doubled quote (\"\"), as spreadsheet tools write a quote; the editor reads it as {1} "
     "texts, so a save writes them apart without the quotes and every later item moves on by {2}",
     "文字列に二重引用符が重ねて (\"\") 書かれています（表計算ソフトの引用符の書き方です）。エディタはこれを {1} 個の"
     "文字列として読むため、保存すると引用符なしの別々の項目になり、後の項目がすべて {2} 個ずつずれます"},
    {Message::QuoteDropped, "the double quote in the text is dropped", "文字列の中の二重引用符は保存されません"},
    {Message::QuoteClosed, "the quoted text has no closing quote; a save adds one",
     "引用符で始まる文字列に閉じる引用符がありません。保存すると付きます"},
    {Message::NulDropped, "the NUL bytes in the text are dropped", "文字列の中の NUL は保存されません"},
    {Message::TextCut, "the text of {1} bytes is cut to its field's {2}",
     "{1} バイトの文字列は欄の {2} バイトに切り詰められます"},
    {Message::TrailingBlanksDropped, "the blanks at the end of the text are dropped", "文字列の末尾の空白は保存されません"},
    {Message::BlanksDropped, "the blanks and tabs around the item are dropped", "項目の前後の空白とタブは保存されません"},
    {Message::Quoted, "the text is saved in double quotes", "文字列は二重引用符で囲んで保存されます"},
    {Message::NumberSaturated, "{1} does not fit in 16 bits and is saved as {2}",
     "{1} は 16 ビットに収まらないため {2} として保存されます"},
    {Message::NumberForm, "{1} is saved as {2}", "{1} は {2} として保存されます"},
    {Message::NotANumber, "{1} is not a number and is saved as 0", "{1} は数値ではないため 0 として保存されます"},
    {Message::CountRewritten, "the count {1} is saved as {2}", "件数 {1} は {2} として保存されます"},
    {Message::OutOfRange, "the value {1} is outside its range {2} to {3}; a save keeps it",
     "値 {1} は範囲 {2} から {3} の外です（保存してもそのままです）"},
    {Message::LineEndLf, "the line ends in LF alone; a save ends it in CR LF",
     "行末が LF だけです。保存すると CR LF になります"},
    {Message::LineEndMissing, "the line has no line end; a save ends it in CR LF",
     "行末がありません。保存すると CR LF が付きます"},
    {Message::OtherItems, "a save writes other items here: the file spreads its items over the lines otherwise",
     "保存すると別の項目が入ります（ファイルでは項目の行の分け方が違います）"},
    {Message::LinesAdded, "a save adds these lines (the file holds fewer items than it writes)",
     "保存するとこれらの行が加わります（ファイルの項目が保存される数より少ないため）"},
    {Message::LinesDropped, "these lines ({1} bytes) come after the last item; a save drops them",
     "これらの行（{1} バイト）は最後の項目より後にあり、保存すると消えます"},
    {Message::SpacingChanges, "the spacing between the items changes", "項目の間の空白などが変わります"},
    {Message::CheckClean, "{1}: loads; a save writes it unchanged", "{1}: 読み込めます。保存しても変わりません"},
    {Message::CheckChanges, "{1}: loads; a save changes {2} of its {3} lines",
     "{1}: 読み込めます。保存すると {3} 行のうち {2} 行が変わります"},
    {Message::CheckFailed, "{1}: does not load; the editor would end with the fatal report",
     "{1}: 読み込めません。エディタは致命的エラーの報告で終わります"},
};

// Returns a reference into the constant table, so it stays valid for the whole run. If two rows
// had the same id, the first would win and the second would never be shown.
const MessageRow& rowOf(Message message) {
  for (const MessageRow& row : messageRows)
    if (row.id == message) return row;
  // An enumerator added without a row ends up here and prints the wording of the first row;
  // nothing fails at compile time or at run time, so add the row together with the enumerator.
  return messageRows[0];
}

// Needs a non-null name. A one-letter "j" is fine: name[1] is then the terminating NUL. Case
// matters and nothing after the second letter is looked at, so "ja", "ja_JP.UTF-8" and
// "ja_JP.SJIS" all match while "JA" does not.
bool startsWithJa(const char* name) { return name[0] == 'j' && name[1] == 'a'; }

}  // namespace

Language messageLanguage(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* name : {lcAll, lcMessages, lang}) {
    // The first value that is set and non-empty settles the matter, even when it is not Japanese:
    // with LC_ALL "C" and LANG "ja_JP.UTF-8" the answer is English, and LANG is never read. An
    // empty value counts as unset and passes the choice on. The null test must come before the
    // dereference.
    if (name != nullptr && *name != '\0') return startsWithJa(name) ? Language::Japanese : Language::English;
  }
  return Language::English;
}

// Works on a private copy of the row's wording, in a single pass from left to right. Inserted
// arguments go straight to the output and are not scanned again, so a file name that contains
// "{2}" is shown as it is. For CheckChanges with the arguments "A", "2" and "40", the English
// result is "A: loads; a save changes 2 of its 40 lines".
std::string Messages::text(Message message, std::initializer_list<std::string_view> arguments) const {
  const MessageRow& row = rowOf(message);
  std::string form = language_ == Language::Japanese ? std::string(row.japanese) : std::string(row.english);
  // The English wordings are plain ASCII, the same bytes in both encodings, so only Japanese needs
  // converting. A non-ASCII character put into an English row would reach a Shift-JIS terminal as
  // unconverted UTF-8.
  if (language_ == Language::Japanese && encoding_ == TerminalEncoding::ShiftJis) form = utf8ToCp932(form);
  // "{n}" is ASCII in both encodings; a CP932 trail byte is never "{".
  std::string out;
  for (std::size_t i = 0; i < form.size(); ++i) {
    // The length test comes before the reads of the next two bytes; a "{1}" at the very end still
    // passes, as its i + 2 is the last index. Forms such as "{0}" or "{10}" do not match and are
    // copied as ordinary text.
    if (form[i] == '{' && i + 2 < form.size() && form[i + 1] >= '1' && form[i + 1] <= '9' && form[i + 2] == '}') {
      // Placeholders count from 1 and arguments from 0, so "{3}" gives n = 2.
      const std::size_t n = static_cast<std::size_t>(form[i + 1] - '1');
      // A placeholder without an argument disappears from the output and raises no error, so a
      // call that passes too few arguments shows only as a gap in the sentence. Arguments beyond
      // the highest placeholder are ignored.
      if (n < arguments.size()) out += withControlsEscaped(*(arguments.begin() + n), encoding_);
      // Together with the loop's own ++i this steps over all three bytes of the placeholder,
      // whether or not an argument was put in.
      i += 2;
    } else {
      out += form[i];
    }
  }
  return out;
}

// Adds no escaping of its own. Control bytes are dealt with when the result is passed to text() as
// an argument, so a caller that prints the result directly has to think of them itself.
std::string Messages::fromCp932(std::string_view text) const {
  return encoding_ == TerminalEncoding::ShiftJis ? std::string(text) : cp932ToUtf8(text);
}

namespace {

// Keep this text ASCII: helpText returns it for both encodings without converting it. The statuses
// follow EditorOutcome, where an interruption gives 128 + signal; Ctrl-C is SIGINT, number 2,
// hence 130.
constexpr std::string_view englishHelp =
    "usage: kx73cfg\n"
    "       kx73cfg DIRECTORY | SETTINGS-FILE\n"
    "       kx73cfg --check [DIRECTORY | SETTINGS-FILE]\n"
    "       kx73cfg --help | --version\n"
    "\n"
    "Edits the match settings KX73SP.DTF (or KX73.DTF) on 39 full-screen pages.\n"
    "The settings are looked for in DIRECTORY (or the directory of SETTINGS-FILE,\n"
    "named KX73SP.DTF or KX73.DTF in any case), else in the directory named by\n"
    "the environment variable KX73, else in the current directory.\n"
    "\n"
    "Keys: PgUp and PgDn change pages, ESC saves and quits, Ctrl-C quits without\n"
    "saving, F1 shows the keys of the page.\n"
    "\n"
    "  --check   load the settings as the editor would, without a terminal, and\n"
    "            list the lines that the next save would write differently\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "\n"
    "Exit status: 0 saved (or --check: the file loads, a save writes it unchanged),\n"
    "1 no settings file (or --check: it does not load), 2 wrong arguments or no\n"
    "usable terminal, 3 --check: a save would change the file, 130 Ctrl-C,\n"
    "128+n signal n, 255 a fatal report. See kx73cfg(1).\n";

// Says the same as englishHelp and has to be changed along with it. Its last line must end in
// "\n", because the conversion loop in helpText finds its way by the line ends.
constexpr std::string_view japaneseHelp =
    "使い方: kx73cfg\n"
    "        kx73cfg ディレクトリ | 設定ファイル\n"
    "        kx73cfg --check [ディレクトリ | 設定ファイル]\n"
    "        kx73cfg --help | --version\n"
    "\n"
    "試合の設定 KX73SP.DTF（または KX73.DTF）を 39 ページの全画面で編集します。\n"
    "設定ファイルは、ディレクトリ（または設定ファイルのディレクトリ。名前は\n"
    "KX73SP.DTF か KX73.DTF で、大文字小文字を問いません）、なければ環境変数 KX73\n"
    "の示すディレクトリ、なければカレントディレクトリで探します。\n"
    "\n"
    "キー: PgUp と PgDn でページを替え、ESC で保存して終了、Ctrl-C で保存せずに\n"
    "終了、F1 でそのページのキーを表示します。\n"
    "\n"
    "  --check        端末なしでエディタと同じように設定を読み込み、次の保存で\n"
    "                 書き方が変わる行を一覧にします\n"
    "  -h, --help     この説明を表示します\n"
    "  --version      バージョンを表示します\n"
    "\n"
    "終了ステータス: 0 保存した（--check: 読み込め、保存しても変わらない）、\n"
    "1 設定ファイルがない（--check: 読み込めない）、2 引数が正しくないか使える\n"
    "端末がない、3 --check: 保存するとファイルが変わる、130 Ctrl-C、\n"
    "128+n シグナル n、255 致命的エラーの報告。kx73cfg(1) を参照。\n";

}  // namespace

std::string helpText(const Messages& messages) {
  // English is settled before the encoding is looked at, so from here on the text is Japanese, and
  // after the next test it is bound for a Shift-JIS terminal.
  if (messages.language() == Language::English) return std::string(englishHelp);
  if (messages.encoding() == TerminalEncoding::Utf8) return std::string(japaneseHelp);
  // Line by line: the line ends are no characters of the table.
  std::string out;
  for (std::string_view rest = japaneseHelp; !rest.empty();) {
    // Found in each round, since the text ends in "\n". Without a final line end this would be
    // npos, end + 1 would wrap round to 0, and rest would never get shorter, so the loop would not
    // finish.
    const std::size_t end = rest.find('\n');
    // The substring leaves the line end out and "\n" is put back after the conversion. For an
    // empty line end is 0, so an empty piece is converted and the blank line is kept.
    out += utf8ToCp932(rest.substr(0, end)) + "\n";
    rest.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace kx73
