// The few POSIX calls the portable tests use, in Windows terms. Given to
// every test source of a Windows build with -include; nothing that ships
// sees it.
#pragma once

#ifdef __cplusplus
#include <direct.h>
#include <io.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

// The POSIX signal numbers Windows does not define, for tests that name them.
#ifndef SIGHUP
#define SIGHUP 1
#define SIGQUIT 3
#define SIGUSR1 10
#define SIGUSR2 12
#define SIGPIPE 13
#define SIGALRM 14
#endif

// The longest name of one path component (NTFS, like most POSIX file systems).
#ifndef NAME_MAX
#define NAME_MAX 255
#endif

// A directory has no mode bits to take.
inline int mkdir(const char* path, unsigned) { return _mkdir(path); }

// The full path of an existing name.
inline char* realpath(const char* path, char* resolved) {
  struct _stat64 st;
  if (_stat64(path, &st) != 0) return nullptr;
  return _fullpath(resolved, path, 260);
}

// An empty value removes the variable on Windows; the editor reads an unset
// KX73 and an empty one alike.
inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && std::getenv(name) != nullptr) return 0;
  return _putenv_s(name, value) == 0 ? 0 : -1;
}
inline int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }

// Replaces the trailing "XXXXXX" with random letters and makes the directory.
inline char* mkdtemp(char* pattern) {
  const std::size_t length = std::strlen(pattern);
  if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return nullptr;
  }
  static std::mt19937 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = length - 6; i < length; ++i) pattern[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
    if (_mkdir(pattern) == 0) return pattern;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}
#endif
