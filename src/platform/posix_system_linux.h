// The attribute calls of the Linux file, in Linux's own signatures, through
// a seam so that tests can make an attribute change between two calls.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace kx73 {

struct LinuxAttributeCalls {
  ssize_t (*list)(const char* path, char* names, std::size_t size);                    // llistxattr
  ssize_t (*get)(const char* path, const char* name, void* value, std::size_t size);   // lgetxattr
  int (*set)(int fd, const char* name, const void* value, std::size_t size, int flags);  // fsetxattr
};
// The calls in use; the system's own unless a test has replaced them.
LinuxAttributeCalls& linuxAttributeCalls();

// How often a list or a value is read again when it grew between asking
// for its size and reading it: a file whose attributes keep growing cannot
// hold the save for ever.
inline constexpr int attributeReadAttempts = 16;

}  // namespace kx73
