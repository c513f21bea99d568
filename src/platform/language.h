// The language of the program's own texts that follow the locale (the lines
// on stdout and stderr, the key summary): Japanese under a ja locale,
// English otherwise. The pages' texts are their own whatever the locale.
#pragma once

namespace kx73 {

enum class Language { English, Japanese };

}  // namespace kx73
