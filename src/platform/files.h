// The file layer. The editor's paths are DOS paths (a directory prefix ending
// in "\" and an 8.3 name); they are mapped to host paths here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/encoding.h"

namespace kx73 {

// "\" becomes "/"; an empty prefix names the current directory. Host names
// are in the terminal's encoding: under Shift-JIS a trail byte 0x5C belongs
// to its character and stays.
std::string hostPath(std::string_view dosPath, TerminalEncoding encoding = TerminalEncoding::Utf8);

// The host path of the file the DOS path names, its last component matched
// case-insensitively in its directory; nullopt when there is no regular file
// (or link to one) of that name.
std::optional<std::string> findFile(std::string_view dosPath, TerminalEncoding encoding = TerminalEncoding::Utf8);
bool fileExists(std::string_view dosPath, TerminalEncoding encoding = TerminalEncoding::Utf8);

// The whole file; throws FatalError when it cannot be read.
std::string readWholeFile(std::string_view dosPath, TerminalEncoding encoding = TerminalEncoding::Utf8);

// Replaces the file with `bytes` so that it is afterwards either the old
// bytes or the new ones, never a mixture; throws FatalError (the old file
// left as it was) when the save cannot be done. The file is found as
// findFile finds it; a link is followed to the file it names. Where a rename
// cannot serve (other hard links, a bind mount) the old bytes are first
// copied to backupName(...) beside it and the file is rewritten in place.
// `keepIntactDosPath`, when not empty, names a file that is never written
// through dosPath: a link or hard link to it is replaced, not followed.
void saveFileAtomically(std::string_view dosPath, std::string_view bytes, std::string_view keepIntactDosPath = {},
                        TerminalEncoding encoding = TerminalEncoding::Utf8);

// The backup beside a file: its name with the extension ".BAK" (".bak" when
// the name is in lower case). KX73SP.DTF -> KX73SP.BAK.
std::string backupName(std::string_view hostFile);

// Temporary files of a save start with this prefix and end in ".tmp"; one
// left behind by a save that was killed is removed by the next save in
// that directory.
inline constexpr std::string_view tempFilePrefix = ".kx73cfg-save-";

}  // namespace kx73
