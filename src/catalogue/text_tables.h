// The built-in texts of the screens: match-format names, the page-1 list,
// the page-2 labels, the labels of the message sets and the help texts. All CP932.
#pragma once

#include <array>
#include <string_view>

#include "platform/text.h"

namespace kx73 {

// Help groups, named by the position of their first text.
enum class HelpGroup {
  Main = 1,
  EnvironmentFields = 38,
  EnvironmentTables = 45,
  ComMessages = 50,
  PilotMessages = 53,
};

// Views of literals, so that none of them is built or copied at start.
struct TextTables {
  static const std::array<std::string_view, 6> MatchFormatNames;  // formats 1..6
  // The page-1 layout read from the start: "e" ends a category, "O" moves
  // to the right column, "E" ends the list; a token after the start, "e" or
  // "O" is a category label, any other an item label (items numbered 1..36
  // in list order, 18 in each column). Here rather than with the other
  // texts, so that each item's labels are found at compile time.
  static constexpr std::array<std::string_view, 48> MainList{{
      std::string_view{"\x90\x46"},  // 色
      std::string_view{"\x83\x41\x83\x69\x83\x45\x83\x93\x83\x54\x81\x5b"},  // アナウンサー
      std::string_view{"\x83\x70\x83\x43\x83\x8d\x83\x62\x83\x67(\x82\x50)"},  // パイロット(１)
      std::string_view{"\x83\x70\x83\x43\x83\x8d\x83\x62\x83\x67(\x82\x51)"},  // パイロット(２)
      std::string_view{"\x83\x52\x83\x93\x83\x73\x83\x85\x81\x5b\x83\x5e(\x82\x50)"},  // コンピュータ(１)
      std::string_view{"\x83\x52\x83\x93\x83\x73\x83\x85\x81\x5b\x83\x5e(\x82\x51)"},  // コンピュータ(２)
      std::string_view{"\x8e\x8e\x8d\x87\x8c\x8b\x89\xca\x82\xcc\x90\x46\x82\xf0\x83\x4a\x83\x62\x83\x67"},  // 試合結果の色をカット
      std::string_view{"e"},  // e
      std::string_view{"\x95\x5c\x8e\xa6\x8c\x6e"},  // 表示系
      std::string_view{"\x83\x7c\x81\x5b\x83\x59\x8b\x40\x94\x5c"},  // ポーズ機能
      std::string_view{"\x83\x58\x83\x65\x81\x5b\x83\x5e\x83\x58\x95\x5c\x8e\xa6"},  // ステータス表示
      std::string_view{"\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x95\x5c\x8e\xa6\x8a\x6d\x97\xa6"},  // メッセージ表示確率
      std::string_view{"\x83\x47\x83\x93\x83\x75\x83\x8c\x83\x80\x95\x5c\x8e\xa6"},  // エンブレム表示
      std::string_view{"\x83\x47\x83\x93\x83\x75\x83\x8c\x83\x80(\x82\x50)"},  // エンブレム(１)
      std::string_view{"\x83\x47\x83\x93\x83\x75\x83\x8c\x83\x80(\x82\x51)"},  // エンブレム(２)
      std::string_view{"e"},  // e
      std::string_view{"\x83\x8b\x81\x5b\x83\x8b"},  // ルール
      std::string_view{"\x83\x41\x83\x69\x83\x45\x83\x93\x83\x54\x81\x5b"},  // アナウンサー
      std::string_view{"\x8e\x8e\x8d\x87\x8c\x60\x8e\xae"},  // 試合形式
      std::string_view{"\x83\x5e\x81\x5b\x83\x93\x90\x94"},  // ターン数
      std::string_view{"\x8e\xf1\x8f\xdc\x8b\xe0\x89\xc1\x8e\x5a"},  // 首賞金加算
      std::string_view{"\x8f\x9f\x8e\xd2\x83\x74\x83\x40\x83\x43\x83\x67\x82\x62\x82\x92\x81\x44"},  // 勝者ファイトＣｒ．
      std::string_view{"\x94\x73\x8e\xd2\x83\x74\x83\x40\x83\x43\x83\x67\x82\x62\x82\x92\x81\x44"},  // 敗者ファイトＣｒ．
      std::string_view{"e"},  // e
      std::string_view{"O"},  // O
      std::string_view{"\x8a\x67\x92\xa3"},  // 拡張
      std::string_view{"\x8b\x40\x91\xcc\x89\xbf\x92\x6c\x89\xba\x8c\xc0"},  // 機体価値下限
      std::string_view{"\xbc\xd0\xad\xda\xb0\xc4\xa5\xd3\xb0\xc4\xde"},  // ｼﾐｭﾚｰﾄ･ﾓｰﾄﾞ
      std::string_view{"\x8a\x4f\x95\x94\x93\x5d\x91\x97\x91\x95\x92\x75"},  // 外部転送装置
      std::string_view{"\x82\x62\x82\x92\x95\xe2\x8f\x9e"},  // Ｃｒ補償
      std::string_view{"\x8f\x6f\x8c\xbb\x88\xca\x92\x75\x8e\x77\x92\xe8"},  // 出現位置指定
      std::string_view{"\x83\x68\x83\x8c\x83\x43\x83\x93\x8c\x70\x91\xb1"},  // ドレイン継続
      std::string_view{"\x8e\xf3\x82\xaf\x97\xac\x82\xb5\x8e\x67\x97\x70"},  // 受け流し使用
      std::string_view{"\xcc\xdf\xdb\xb8\xde\xd7\xd1\xba\xcf\xdd\xc4\xde"},  // ﾌﾟﾛｸﾞﾗﾑｺﾏﾝﾄﾞ
      std::string_view{"\xcc\xa8\xb0\xd9\xc4\xde\x90\xdd\x92\xe8"},  // ﾌｨｰﾙﾄﾞ設定
      std::string_view{"\x8f\x82\x96\x68\x8c\xe4\x8f\x43\x90\xb3"},  // 盾防御修正
      std::string_view{"\xca\xde\xb0\xbb\xb0\xb6\xb0\xbc\xbd\xc3\xd1"},  // ﾊﾞｰｻｰｶｰｼｽﾃﾑ
      std::string_view{"e"},  // e
      std::string_view{"\x82\xbb\x82\xcc\x91\xbc"},  // その他
      std::string_view{"\x83\x56\x83\x58\x83\x65\x83\x80MSG"},  // システムMSG
      std::string_view{"\x83\x6c\x81\x5b\x83\x80\x83\x4a\x83\x62\x83\x67"},  // ネームカット
      std::string_view{"\xc0\xde\xb2\xbc\xde\xaa\xbd\xc4\x8f\x6f\x97\xcd"},  // ﾀﾞｲｼﾞｪｽﾄ出力
      std::string_view{"\x83\x77\x83\x62\x83\x5f\x81\x5b\x95\x74\x89\xc1"},  // ヘッダー付加
      std::string_view{"\x8e\x80\x96\x53\x83\x70\x83\x43\x83\x8d\x83\x62\x83\x67"},  // 死亡パイロット
      std::string_view{"\x93\xe0\x95\x94\x8f\xee\x95\xf1\x95\x5c\x8e\xa6"},  // 内部情報表示
      std::string_view{"\x81\x40 \x81\x56   \x8f\x6f\x97\xcd"},  // 　 〃   出力
      std::string_view{"e"},  // e
      std::string_view{"E"},  // E
  }};
  static const std::array<std::string_view, 17> EnvLabels;
  static const std::string_view ComSetLabel;    // before the number of a COM message set
  static const std::string_view PilotSetLabel;  // before the number of a pilot message set
  static const std::array<std::string_view, 55> HelpTexts;        // positions 1..55
};

// The text at position (first position of group) + n - 1, n below 1 counting
// as 1; the empty text beyond position 55.
std::string_view helpText(HelpGroup group, int n);

}  // namespace kx73
