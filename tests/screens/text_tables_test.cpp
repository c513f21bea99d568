// The built-in texts against the readable texts and byte counts they are
// quoted with, and the help-text look-up across its groups.
#include "catalogue/text_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_text.h"

namespace kx73 {
namespace {

using test::cp932;

// The expected form of one table entry. The text is kept in UTF-8 so it can be read here, and
// cp932() turns it into the bytes the tables hold before the two are compared.
struct Row {
  const char* utf8;
  // Length in CP932, not in the UTF-8 of this source: a full-width character counts two and a
  // half-width katakana or ASCII one. "ｱﾅ1" is therefore 3, and "システムMSG" is 4 * 2 + 3 = 11.
  std::size_t bytes;
};

const Row matchFormatRows[] = {
    {"イニングマッチ", 14},
    {"タイムマッチ", 12},
    {"バトルマッチ", 12},
    {"デスマッチ", 10},
    {"タイムデスマッチ", 16},
    {"ヘッドデスマッチ", 16},
};

// Headings, labels and markers share one list, so the order carries the structure: the first text,
// and the first one after an "e" or "O", is a category heading, and the texts after it are its
// items. "O" starts the second column and "E" ends the list.
const Row mainListRows[] = {
    {"色", 2},
    {"アナウンサー", 12},
    {"パイロット(１)", 14},
    {"パイロット(２)", 14},
    {"コンピュータ(１)", 16},
    {"コンピュータ(２)", 16},
    {"試合結果の色をカット", 20},
    {"e", 1},
    {"表示系", 6},
    {"ポーズ機能", 10},
    {"ステータス表示", 14},
    {"メッセージ表示確率", 18},
    {"エンブレム表示", 14},
    {"エンブレム(１)", 14},
    {"エンブレム(２)", 14},
    {"e", 1},
    {"ルール", 6},
    {"アナウンサー", 12},
    {"試合形式", 8},
    {"ターン数", 8},
    {"首賞金加算", 10},
    {"勝者ファイトＣｒ．", 18},
    {"敗者ファイトＣｒ．", 18},
    {"e", 1},
    {"O", 1},
    {"拡張", 4},
    {"機体価値下限", 12},
    {"ｼﾐｭﾚｰﾄ･ﾓｰﾄﾞ", 11},
    {"外部転送装置", 12},
    {"Ｃｒ補償", 8},
    {"出現位置指定", 12},
    {"ドレイン継続", 12},
    {"受け流し使用", 12},
    {"ﾌﾟﾛｸﾞﾗﾑｺﾏﾝﾄﾞ", 12},
    {"ﾌｨｰﾙﾄﾞ設定", 10},
    {"盾防御修正", 10},
    {"ﾊﾞｰｻｰｶｰｼｽﾃﾑ", 11},
    {"e", 1},
    {"その他", 6},
    {"システムMSG", 11},
    {"ネームカット", 12},
    {"ﾀﾞｲｼﾞｪｽﾄ出力", 12},
    {"ヘッダー付加", 12},
    {"死亡パイロット", 14},
    {"内部情報表示", 12},
    {"　 〃   出力", 12},
    {"e", 1},
    {"E", 1},
};

const Row envLabelRows[] = {
    {"基本メッセージ", 14},
    {"ＡＫデータ(入力)", 16},
    {"ＡＫデータ(返却)", 16},
    {"試合テキスト出力", 16},
    {"武装DATA ﾃﾞｨﾚｸﾄﾘ", 16},
    {"[F10]設定   〃", 14},
    {"マッチメーカー名", 16},
    {"ｱﾅ1", 3},
    {"ｱﾅ2", 3},
    {"ｱﾅ3", 3},
    {"ｱﾅ4", 3},
    {"ｱﾅ5", 3},
    {"ｱﾅ6", 3},
    {"ｱﾅ7", 3},
    {"ｱﾅ8", 3},
    {"女性識別トリガー", 16},
    {"賞金首計算式", 12},
};

// The order matters beyond the table comparison, because HelpCase positions are one-based places
// in this list. Main starts at 1, EnvironmentFields at 38, EnvironmentTables at 45, ComMessages at
// 50 and PilotMessages at 53; a row put in between shifts every later position.
const Row helpTextRows[] = {
    {"アナウンサー文字色", 18},
    {"パイロット１（先攻側）の文字色", 30},
    {"パイロット２（後攻側）の文字色", 30},
    {"コンピュータ１（先攻側）の文字色", 32},
    {"コンピュータ２（後攻側）の文字色", 32},
    {"試合結果出力ファイルのエスケープシーケンスをカットする（通常ＯＮ）", 66},
    {"試合中、リターンキーで１画面ずつポーズする（通常ＯＮ）", 54},
    {"ＡＫデータの途中表示を何ターンごとに行うか", 42},
    {"試合中のメッセージ表示量（「完全表示」にしておくと２０分を過ぎた場合の自動減少機能が働かない）。", 96},
    {"エンブレムを使用するか（通常ＯＦＦ）", 36},
    {"パイロット１（先攻側）のデフォルトエンブレム", 44},
    {"パイロット２（後攻側）のデフォルトエンブレム", 44},
    {"どのアナウンサーを使うか（【環境選択画面（２）】で登録してある中から選択）", 74},
    {"試合形式（詳しいことはマニュアル参照）", 38},
    {"制限ターン（イニング、タイムデスマッチ、タイムマッチでのみ有効）", 64},
    {"勝者に首賞金を与えるか（首賞金の計算式は【環境設定画面(２)】でｶｽﾀﾏｲｽﾞ可能）", 75},
    {"勝者に与えられるファイトマネー。", 32},
    {"敗者に与えられるファイトマネー。", 32},
    {"この額を下回ると援助金が出る。（通常２０００）", 46},
    {"パイロットに経験のつかないシミュレートモードにするかどうか。（通常ＯＦＦ）", 74},
    {"自力脱出できなかったとき作動する、外部転送装置の作動確率。（通常ＯＦＦ）", 72},
    {"損害の何パーセントを補償してもらえるか。（通常ＯＦＦ）", 54},
    {"試合開始時に出現位置と先攻／後攻への反応係数ハンデを入力できる。（通常ＯＦＦ）", 78},
    {"ドレインの継続情報を試合後ファイルに出力するか。（通常ＯＦＦ）", 62},
    {"「流」タイプのパラメータを有効にするか。（「弾」の武装をある確率で受け流せる）", 78},
    {"プログラムコマンドの使用を許可するか。（通常ＯＦＦ）", 52},
    {"闘技場の特性を設定する。ＫＸ８移行。（通常ＯＦＦ）", 50},
    {"反応性能によって、盾での防御率にプラス修正がつく。（通常ＯＦＦ）", 64},
    {"ＭＤ「バーサーク」を使用することで、バーサーカーシステムが発動可能となる。（通常ＯＦＦ）", 88},
    {"システムメッセージ（ドキュメント参照）を、外部ファイルを参照するか、内部のものを使うか", 86},
    {"パイロットのファーストネームだけ使用する（通常ＯＮ）", 52},
    {"試合結果ダイジェストの出力方法。個別→試合テキストの拡張子を.MOMに替えたもの    一括→DIGEST.MOM", 96},
    {"出力テキストと返却データに、タイトル行を付加する", 48},
    {"ランキング管理用の個人情報で、パイロット死亡時の処理。", 54},
    {"内部情報を画面に表示する", 24},
    {"内部情報を拡張子｢.CHK｣のファイルに出力する", 42},
    {"ＫＸ７３１ＶＴの動作モード。他系ＫＸのエミュレーションをする。（通常ＫＸ７３１）", 80},
    {"基本メッセージセットのあるディレトクリ（またはメッセージ集積ファイル(.MSP)のファイル名）", 88},
    {"試合に使うＡＫデータ(.DAT)のデフォルトディレトクリ", 50},
    {"返却ＡＫデータ(.DA1)の返却ディレトクリ", 38},
    {"試合結果テキストの出力ディレトクリ", 34},
    {"武装データのあるディレトクリ（データチェック用）（現在未使用）", 62},
    {"ファンクションキーＦ・１０に登録されるディレトクリ（ＡＫログカッター用）", 72},
    {"ダイジェスト出力の署名に使われるマッチメーカー名（スタジアム名）", 64},
    {"拡張アナウンサーのメッセージファイルの名称", 42},
    {"アナウンサー名（試合ファイル中に名前が表示されます）", 52},
    {"メッセージセットのあるディレトクリ（またはメッセージ集積ファイル(.MSP)のファイル名）", 84},
    {"この文字列を性別中に含んでいると、女性と識別される。それ以外はすべて男", 70},
    {"デフォルトの式は、おおよそ、(試合数×10＋勝数×10＋破壊数)×勝率＋機体価値-2000 となっている。", 94},
    {"拡張ＣＯＭメッセージセットの名称（メモとしての意味しかない）", 60},
    {"拡張ＣＯＭメッセージのトリガ（完全一致）", 40},
    {"拡張ＣＯＭメッセージセットのあるディレトクリ（またはメッセージ集積ファイル(.MSP)のファイル名）", 94},
    {"拡張パイロット・メッセージセットの名称（メモとしての意味しかない）", 66},
    {"拡張パイロット・メッセージを使うには、この他にパイロットの性別の中に男性／女性を示すトリガーも必要", 98},
    {"拡張パイロット・メッセージセットのあるディレトクリ（またはメッセージ集積ファイル(.MSP)のファイル名）", 100},
};

// N and M are both deduced from the arguments, so adding or removing an entry on one side alone
// stops the build instead of leaving it unchecked.
template <std::size_t N, std::size_t M>
void expectTable(const char* name, const std::array<std::string_view, N>& table, const Row (&rows)[M]) {
  static_assert(N == M, "one row per entry");
  for (std::size_t i = 0; i < N; ++i) {
    SCOPED_TRACE(std::string(name) + " entry " + std::to_string(i + 1) + ": " + rows[i].utf8);
    EXPECT_EQ(table[i], cp932(rows[i].utf8));
    // The length is checked against a number written by hand, so it does not depend on the
    // conversion that gives the expected text above.
    EXPECT_EQ(table[i].size(), rows[i].bytes);
  }
}

TEST(TextTables, EveryTextHasItsBytesAndLength) {
  expectTable("match format", TextTables::MatchFormatNames, matchFormatRows);
  expectTable("main list", TextTables::MainList, mainListRows);
  expectTable("environment label", TextTables::EnvLabels, envLabelRows);
  expectTable("help text", TextTables::HelpTexts, helpTextRows);
}

// The page layout relies on 36 item labels, 18 in each column, five
// categories, and the list ending in "E".
TEST(TextTables, MainListHoldsEighteenItemsInEachColumn) {
  int categories = 0;
  int items[2] = {0, 0};
  int column = 0;
  // True from the start because the list opens with a heading that has no marker before it.
  bool expectCategory = true;
  bool ended = false;
  for (std::string_view token : TextTables::MainList) {
    // An ASSERT rather than an EXPECT: the test stops at the first token after "E" instead of
    // counting it as a heading or item.
    ASSERT_FALSE(ended) << "a token after the end marker";
    if (token == "E") {
      ended = true;
    } else if (token == "O") {
      column = 1;
      // The "O" comes straight after an "e", so this is already set there. Setting it again is
      // harmless, since a category is counted only when its heading text arrives.
      expectCategory = true;
    } else if (token == "e") {
      expectCategory = true;
    } else if (expectCategory) {
      ++categories;
      expectCategory = false;
    } else {
      ++items[column];
    }
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(categories, 5);
  EXPECT_EQ(items[0], 18);
  // The second column gets 11 items from its first category and 7 from its second.
  EXPECT_EQ(items[1], 18);
  // Label 36 keeps its leading full-width blank.
  EXPECT_EQ(TextTables::MainList[45].substr(0, 3), "\x81\x40 ");
}

// One look-up and the one-based place in helpTextRows whose text it must give.
struct HelpCase {
  HelpGroup group;
  int n;
  int position;  // 0: the empty text
};

// GoogleTest finds this overload through the namespace of HelpCase and uses it to show the
// parameter of a failing case.
void PrintTo(const HelpCase& c, std::ostream* os) {
  *os << "group " << static_cast<int>(c.group) << " n " << c.n << " -> position " << c.position;
}

class HelpTextLookup : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpTextLookup, RunsOnAcrossGroups) {
  const HelpCase& c = GetParam();
  const Text text{helpText(c.group, c.n)};
  if (c.position == 0) {
    EXPECT_EQ(text, "");
  } else {
    EXPECT_EQ(text, cp932(helpTextRows[c.position - 1].utf8));
  }
}

// A group's n counts from its first text, so ComMessages 3 gives 50 + 3 - 1 = 52. An n below 1
// gives the group's first text, as Main -7 and PilotMessages 0 show. A large n is not stopped at
// the group's end: Main 38 reaches the first EnvironmentFields text, and only past position 55
// does the result become empty.
INSTANTIATE_TEST_SUITE_P(
    Positions, HelpTextLookup,
    ::testing::Values(HelpCase{HelpGroup::Main, 1, 1}, HelpCase{HelpGroup::Main, 0, 1},
                      HelpCase{HelpGroup::Main, -7, 1}, HelpCase{HelpGroup::Main, 36, 36},
                      HelpCase{HelpGroup::Main, 37, 37}, HelpCase{HelpGroup::Main, 38, 38},
                      HelpCase{HelpGroup::Main, 55, 55}, HelpCase{HelpGroup::Main, 56, 0},
                      HelpCase{HelpGroup::Main, 32767, 0}, HelpCase{HelpGroup::EnvironmentFields, 1, 38},
                      HelpCase{HelpGroup::EnvironmentFields, 7, 44}, HelpCase{HelpGroup::EnvironmentTables, 1, 45},
                      HelpCase{HelpGroup::EnvironmentTables, 5, 49}, HelpCase{HelpGroup::ComMessages, 1, 50},
                      HelpCase{HelpGroup::ComMessages, 3, 52}, HelpCase{HelpGroup::PilotMessages, 0, 53},
                      HelpCase{HelpGroup::PilotMessages, 3, 55}, HelpCase{HelpGroup::PilotMessages, 4, 0}));

// These two lengths sit on the edges of the help line: 80 bytes fill row 23 exactly, and 100 also
// take the first 20 columns of row 24.
TEST(TextTables, TheOperatingModeAndLastHelpTextsHaveTheirLengths) {
  EXPECT_EQ(helpText(HelpGroup::Main, 37).size(), 80u);
  EXPECT_EQ(helpText(HelpGroup::PilotMessages, 3).size(), 100u);
}

// The help line prints each text from row 23, column 1 and runs on into
// row 24: no text may be longer than 100 bytes, and none may have a
// double-byte character start in column 80, which would move it.
TEST(TextTables, EveryHelpTextFitsTheHelpLine) {
  for (std::size_t p = 0; p < TextTables::HelpTexts.size(); ++p) {
    const Text text{TextTables::HelpTexts[p]};
    SCOPED_TRACE("help text " + std::to_string(p + 1));
    EXPECT_LE(text.size(), 100u);
    std::size_t i = 0;
    while (i < text.size()) {
      bool lead = isLeadByte(static_cast<unsigned char>(text[i]));
      // The index counts from 0, so 79 is column 80.
      EXPECT_FALSE(lead && i == 79) << "a double-byte character would start in column 80";
      // Steps by whole characters, because the second byte of a CP932 character can have a value
      // that is also a lead byte; going byte by byte would report false hits.
      i += lead ? 2 : 1;
    }
  }
}

}  // namespace
}  // namespace kx73
