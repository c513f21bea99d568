// The file layer. The editor's paths are DOS paths (a directory prefix ending
// in "\" and an 8.3 name); they are mapped to host paths here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kx73 {

// "\" becomes "/"; an empty prefix names the current directory.
std::string hostPath(std::string_view dosPath);

// The host path of the file the DOS path names, its last component matched
// case-insensitively in its directory; nullopt when there is no regular file
// (or link to one) of that name.
std::optional<std::string> findFile(std::string_view dosPath);
bool fileExists(std::string_view dosPath);

// The whole file; throws FatalError when it cannot be read.
std::string readWholeFile(std::string_view dosPath);

// Replaces the file with `bytes` so that it is afterwards either the old
// bytes or the new ones, never a mixture; throws FatalError (the old file
// left as it was) when the save cannot be done.
void saveFileAtomically(std::string_view dosPath, std::string_view bytes);

}  // namespace kx73
