// The failure texts of the file layer beyond those of the fatal report
// itself, CP932.
#pragma once

#include "platform/fatal.h"

namespace kx73::fatalText {
// ファイルが大きすぎます
inline const Text fileTooLarge{"\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x91\xe5\x82\xab\x82\xb7\x82\xac\x82\xdc\x82\xb7"};
// パス名が長すぎます
inline const Text pathTooLong{"\x83\x70\x83\x58\x96\xbc\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xdc\x82\xb7"};
}  // namespace kx73::fatalText
