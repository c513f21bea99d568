# Which platform sources a system builds. The Windows console and file layer
# (src/platform/win/win_*.cpp, which call the Windows API) are built for
# Windows only, the tty and the POSIX file layer everywhere else; the pure
# parts of src/platform/win build everywhere, so their tests run on every
# system.
set(KX73_POSIX_ONLY_SOURCES
    src/platform/terminal/tty_terminal.cpp
    src/platform/files.cpp
    src/platform/host_posix.cpp
    src/platform/file_save.cpp
    src/platform/posix_io.cpp
    src/platform/rescue_copy.cpp)

# What differs between POSIX systems (extended attributes, ACLs, the
# modification time's field) lives in one file per system; a system not
# named here gets the plain one, which copies mode and owner only.
set(KX73_POSIX_SYSTEM_SOURCES
    src/platform/posix_system_linux.cpp
    src/platform/posix_system_macos.cpp
    src/platform/posix_system_freebsd.cpp
    src/platform/posix_system_plain.cpp)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(KX73_POSIX_SYSTEM_SOURCE src/platform/posix_system_linux.cpp)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Darwin")
  set(KX73_POSIX_SYSTEM_SOURCE src/platform/posix_system_macos.cpp)
elseif(CMAKE_SYSTEM_NAME STREQUAL "FreeBSD")
  set(KX73_POSIX_SYSTEM_SOURCE src/platform/posix_system_freebsd.cpp)
else()
  set(KX73_POSIX_SYSTEM_SOURCE src/platform/posix_system_plain.cpp)
endif()

# Removes from the list in `var` what this system does not build.
function(kx73_select_platform_sources var)
  set(sources ${${var}})
  foreach(system ${KX73_POSIX_SYSTEM_SOURCES})
    if(WIN32 OR NOT system STREQUAL KX73_POSIX_SYSTEM_SOURCE)
      list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${system})
    endif()
  endforeach()
  if(WIN32)
    foreach(posix ${KX73_POSIX_ONLY_SOURCES})
      list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${posix})
    endforeach()
  else()
    list(FILTER sources EXCLUDE REGEX "/src/platform/win/win_[^/]*\\.cpp$")
  endif()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# What the platform library needs of the system's own libraries: on Windows
# shell32, for the command line's arguments as UTF-16.
function(kx73_link_system_libraries target)
  if(WIN32)
    target_link_libraries(${target} PUBLIC shell32)
  endif()
endfunction()
