# The wine runner's restart of a start that failed silently, against a
# stand-in for wine: it runs on the build machine in every build.
find_program(KX73_BASH bash)
if(KX73_BASH AND NOT CMAKE_HOST_WIN32)
  add_test(NAME run_under_wine_restarts
           COMMAND ${KX73_BASH} ${CMAKE_CURRENT_LIST_DIR}/run_under_wine_test.sh
                   ${PROJECT_SOURCE_DIR}/cmake/windows/run-under-wine.sh)
endif()

# Every way out of the editor gives the console back: a crash, abort(),
# std::terminate and an uncaught exception, on both output paths. It needs a
# console, which wine gives a program on a terminal: script(1) makes one.
find_program(KX73_SCRIPT script)
if(WIN32 AND KX73_SCRIPT AND CMAKE_CROSSCOMPILING_EMULATOR)
  add_executable(console_exit_check ${CMAKE_CURRENT_LIST_DIR}/console_exit_check.cpp)
  target_link_libraries(console_exit_check PRIVATE kx73)
  add_test(NAME console_given_back_on_every_way_out
           COMMAND ${KX73_BASH} ${CMAKE_CURRENT_LIST_DIR}/on_a_console.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
                   $<TARGET_FILE:console_exit_check>)
  set_tests_properties(console_given_back_on_every_way_out PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()

# A settings directory with a Japanese name, under wine at ANSI code pages
# 1252 and 932 (which code_pages reports): --check and an edit saved with
# ESC, on a console in tmux, by KX73, by the argument and in it as the
# current directory.
if(WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR AND KX73_BASH)
  add_executable(code_pages ${CMAKE_CURRENT_LIST_DIR}/code_pages.cpp)
  add_test(NAME japanese_directory_checked
           COMMAND ${KX73_BASH} ${CMAKE_CURRENT_LIST_DIR}/japanese_directory_test.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
                   $<TARGET_FILE:kx73cfg> $<TARGET_FILE:code_pages> ${PROJECT_SOURCE_DIR}/examples/KX73.DTF)
  set_tests_properties(japanese_directory_checked PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
endif()

# kx73cfg.exe carries its manifest, long-path aware, where the system looks
# for it: windres lists the program's own resources.
if(WIN32 AND CMAKE_RC_COMPILER)
  add_test(NAME kx73cfg_manifest_declares_long_paths
           COMMAND ${CMAKE_RC_COMPILER} -J coff -O rc -i $<TARGET_FILE:kx73cfg>)
  set_tests_properties(kx73cfg_manifest_declares_long_paths PROPERTIES
    PASS_REGULAR_EXPRESSION "1 24 /\\* RT_MANIFEST \\*/.*SMI/2016/WindowsSettings\"\">.*<ws2:longPathAware>true</ws2:longPathAware>")
endif()

# The program under wine on a console, in a settings directory whose full
# path is 250 characters: ESC saves there.
find_program(KX73_TMUX tmux)
if(WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR AND KX73_BASH AND KX73_TMUX)
  add_test(NAME long_directory_saved
           COMMAND ${KX73_BASH} ${CMAKE_CURRENT_LIST_DIR}/long_directory_test.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
                   $<TARGET_FILE:kx73cfg> ${PROJECT_SOURCE_DIR}/examples/KX73.DTF)
  set_tests_properties(long_directory_saved PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
