# Fails when a source under src/ names a call, a field, a constant, a
# header or a path that only Linux or glibc has, outside the files that
# exist to hold what differs per system (src/platform/posix_system_*, the
# Windows files under src/platform/win/). Run as
#   cmake -DSOURCE_DIR=<tree> -P check_system_identifiers.cmake
cmake_minimum_required(VERSION 3.20)

set(linuxOnly
    pipe2 dup3 accept4 ppoll epoll_[a-z_]+ inotify_[a-z_]+ signalfd eventfd memfd_create
    st_mtim st_atim st_ctim statx renameat2 copy_file_range sendfile fallocate syncfs
    "[lfg]?(get|set|list|remove)xattr" sys/xattr[.]h ENODATA NSIG O_TMPFILE O_PATH AT_EMPTY_PATH
    /proc/self get_current_dir_name program_invocation_[a-z_]+ canonicalize_file_name
    euidaccess TEMP_FAILURE_RETRY sys/sysmacros[.]h SOCK_CLOEXEC MSG_NOSIGNAL)
list(JOIN linuxOnly "|" alternatives)
# A name counts whole: "pipe2" but not "mypipe2x".
set(pattern "(^|[^A-Za-z0-9_])(${alternatives})([^A-Za-z0-9_]|$)")

# The files that hold what differs per system.
set(perSystem "^src/platform/(posix_system_[a-z]+[.](cpp|h)|win/.*)$")
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(failures "")
foreach(rel ${files})
  if(rel MATCHES "${perSystem}")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${rel} lines REGEX "${pattern}")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    list(APPEND failures "${rel}: ${line}")
  endforeach()
endforeach()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "Linux- or glibc-only names outside the per-system files:\n${text}")
endif()
