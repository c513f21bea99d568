// What differs between the POSIX systems the file layer runs on, behind one
// small header: one file per system (posix_system_linux.cpp, _macos,
// _freebsd) and a plain one for any other, which copies no attributes (the
// save itself keeps the mode and the owner). cmake/platform_sources.cmake
// picks the file; nothing else in the file layer asks which system it is.
#pragma once

#include <cstdint>
#include <string>

struct stat;

namespace kx73 {

struct ModifiedTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
};
// The file's modification time, to the nanosecond where the system keeps it.
ModifiedTime modifiedTime(const struct stat& st);

// Copies the extended attributes of `from` (the name itself, a link not
// followed), its ACL among them, to the open file fd. 0, or the errno of an
// attribute that fd cannot take; a file system without attributes has
// nothing to copy.
int copyExtendedAttributes(const std::string& from, int fd);

}  // namespace kx73
