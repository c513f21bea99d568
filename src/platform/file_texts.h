// The failure texts of the file layer beyond those of the fatal report
// itself, CP932.
#pragma once

#include "platform/fatal.h"

namespace kx73::fatalText {
// ファイルが大きすぎます
inline constexpr std::string_view fileTooLarge{"\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x91\xe5\x82\xab\x82\xb7\x82\xac\x82\xdc\x82\xb7"};
// パス名が長すぎます
inline constexpr std::string_view pathTooLong{"\x83\x70\x83\x58\x96\xbc\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xdc\x82\xb7"};
// パス名が長すぎて保存できません (a name the save would make does not fit)
inline constexpr std::string_view pathTooLongToSave{"\x83\x70\x83\x58\x96\xbc\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xc4\x95\xdb\x91\xb6\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1"};
}  // namespace kx73::fatalText
