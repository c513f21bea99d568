# Which tests a system builds. Included by tests/CMakeLists.txt after its
# globs, before anything is built from them.
#
# The Windows console and file layer tests (tests/platform/win/win_*_test.cpp)
# call the Windows API and build for Windows only. A Windows build leaves out
# what needs a pty, fork, tmux, mount namespaces, resource limits,
# libvterm or iconv, none of which a Windows build has. They still build and run
# on every POSIX system, unchanged. The Windows file layer and console have
# tests of their own, and the program itself is tried under wine in tmux
# by cmake/windows/key-script.sh.

# Needs a pty, fork, tmux, mounts, setrlimit, libvterm, the build machine's
# iconv, owners and groups, posix_spawn, or stat's nanosecond times.
set(KX73_POSIX_ONLY_SOURCES
    app/check_program_test.cpp
    app/save_flow_test.cpp
    e2e/editor_signals_test.cpp
    e2e/editor_tmux_test.cpp
    platform/encoding_test.cpp
    platform/file_save_test.cpp
    platform/files_test.cpp
    platform/renderer_test.cpp
    platform/rescue_copy_test.cpp
    platform/tmux_probe_test.cpp
    platform/tty_editor_keys_test.cpp
    platform/tty_terminal_test.cpp
    screens/pages_tmux_test.cpp
    settings/save_concurrency_test.cpp
    settings/save_faults_test.cpp
    settings/settings_save_test.cpp)
set(KX73_POSIX_ONLY_SUPPORT
    support/child_process.cpp
    support/terminal_model.cpp
    support/tmux_session.cpp)
# A probe program, the iconv check and nm (platform), libvterm (support,
# fuzz), sh and /dev/null (e2e).
set(KX73_POSIX_ONLY_FRAGMENTS
    e2e/tests.cmake
    fuzz/tests.cmake
    platform/tests.cmake
    support/tests.cmake)

# A test that includes one of these needs what only POSIX systems have,
# whether or not it is named above.
set(KX73_POSIX_ONLY_HEADERS
    "grp\\.h|iconv\\.h|poll\\.h|pty\\.h|pwd\\.h|sched\\.h|spawn\\.h|termios\\.h|dirent\\.h"
    "sys/(file|ioctl|mount|resource|select|socket|wait|xattr)\\.h"
    "support/(child_process|terminal_model|tmux_session)\\.h")
list(JOIN KX73_POSIX_ONLY_HEADERS "|" KX73_POSIX_ONLY_HEADERS)

# The wine runner's own test runs on the build machine, in every build.
list(APPEND KX73_TEST_FRAGMENTS ${CMAKE_CURRENT_SOURCE_DIR}/platform/win/tests.cmake)

if(WIN32)
  foreach(kind SOURCES SUPPORT FRAGMENTS)
    foreach(rel ${KX73_POSIX_ONLY_${kind}})
      list(REMOVE_ITEM KX73_TEST_${kind} ${CMAKE_CURRENT_SOURCE_DIR}/${rel})
    endforeach()
  endforeach()
  foreach(source ${KX73_TEST_SOURCES})
    file(STRINGS ${source} posixIncludes REGEX "^#include [<\"](${KX73_POSIX_ONLY_HEADERS})[>\"]")
    if(posixIncludes)
      list(REMOVE_ITEM KX73_TEST_SOURCES ${source})
    endif()
  endforeach()
  # The programs' own checks under wine, and the POSIX calls the portable
  # tests use (setenv, mkdtemp) in Windows terms.
  list(APPEND KX73_TEST_FRAGMENTS ${CMAKE_CURRENT_LIST_DIR}/windows/tests.cmake)
  add_compile_options(-include ${CMAKE_CURRENT_LIST_DIR}/windows/posix_compat.h)
else()
  list(FILTER KX73_TEST_SOURCES EXCLUDE REGEX "/platform/win/win_[^/]*_test\\.cpp$")
endif()
