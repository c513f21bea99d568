// Paths as the Windows calls take them: UTF-16 from the program's UTF-8 and
// back, the full form the system resolves, and the extended form (\\?\)
// in which every path goes to the system, so that one past MAX_PATH works
// whether or not the system's long-path switch is on. Shared by the file
// layer and the host facility, so that both name a file the same way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kx73 {

std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view wide);
bool isSeparator(wchar_t c);
// The full form of `path` as the system resolves it; the path itself when
// the system cannot, and "" for "".
std::wstring fullPathOf(const std::wstring& path);

// What the system takes: a path in the extended form of at most this many
// characters, its prefix included, and components of at most 255 (NTFS,
// FAT32 and exFAT alike).
inline constexpr std::size_t longestSystemPath = 32766;
inline constexpr std::size_t longestComponent = 255;

// The extended form: the full, normalised path first (the current
// directory put in front, "." and ".." resolved, "/" made "\"), because
// the system takes an extended path exactly as written; then "\\?\" in
// front of a drive path, "\\?\UNC\" in place of a UNC path's "\\". A path
// already in an extended or device form (\\?\, \\.\, \??\) stays as it is.
std::wstring extendedPathOf(const std::wstring& path);

// The form the user knows: an extended path without its prefix
// ("\\?\C:\x" is "C:\x", "\\?\UNC\s\x" is "\\s\x"); others as they are.
std::wstring plainPathOf(const std::wstring& path);

// Whether the system takes the path (in its extended form): no component
// longer than longestComponent, the whole no longer than longestSystemPath.
bool fitsTheSystem(std::wstring_view path);

// A path for the system's calls, in its extended form. Throws FatalError
// (fatalText::pathTooLong) when it cannot fit, which the system would only
// report as a missing file.
std::wstring systemPath(const std::wstring& path);
std::wstring systemPath(const std::string& hostPath);

}  // namespace kx73
