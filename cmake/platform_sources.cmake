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

# Removes from the list in `var` what this system does not build.
function(kx73_select_platform_sources var)
  set(sources ${${var}})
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
