// The calls of a Windows save around which another program may swap the
// file: the flush of the new file, right before it is moved over the old
// one, and the opening of an in-place rewrite. They go through here so
// that tests can make the swap at that moment.
#pragma once

#include <windows.h>

namespace kx73 {

struct WinFileCalls {
  BOOL(WINAPI* flush)(HANDLE file);
  HANDLE(WINAPI* create)(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                         DWORD flags, HANDLE templateFile);
};
// The calls in use; the system's own unless a test has replaced them.
WinFileCalls& winFileCalls();

}  // namespace kx73
