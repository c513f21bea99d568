# The terminal probe: a program of our own that the tmux tests run.
add_executable(terminal_probe ${CMAKE_CURRENT_LIST_DIR}/terminal_probe.cpp)
target_link_libraries(terminal_probe PRIVATE kx73)
target_include_directories(terminal_probe PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
if(TARGET platform_tmux_probe_test)
  add_dependencies(platform_tmux_probe_test terminal_probe)
  target_compile_definitions(platform_tmux_probe_test PRIVATE KX73_PROBE_BINARY="$<TARGET_FILE:terminal_probe>")
endif()

# The built-in CP932 tables are generated from iconv and committed, so the
# editor builds and runs where no CP932 converter exists. This test fails
# when the committed table is not what this machine's iconv says (skipped
# where iconv has no CP932); `--target regenerate_cp932_table` rewrites it.
add_executable(make_cp932_table ${CMAKE_SOURCE_DIR}/tools/make_cp932_table.cpp)
add_test(NAME cp932_table_matches_iconv
         COMMAND make_cp932_table --check ${CMAKE_SOURCE_DIR}/src/platform/cp932_table.h)
set_tests_properties(cp932_table_matches_iconv PROPERTIES SKIP_RETURN_CODE 77)
add_custom_target(regenerate_cp932_table
                  COMMAND make_cp932_table > ${CMAKE_SOURCE_DIR}/src/platform/cp932_table.h
                  COMMENT "Regenerating src/platform/cp932_table.h from iconv"
                  VERBATIM)

# The editor itself links no character-set converter: one would be loaded
# at start-up and be missing on systems without glibc's CP932 module.
find_program(KX73_NM nm)
if(KX73_NM)
  add_test(NAME kx73cfg_links_no_iconv COMMAND ${KX73_NM} -D --undefined-only $<TARGET_FILE:kx73cfg>)
  set_tests_properties(kx73cfg_links_no_iconv PROPERTIES FAIL_REGULAR_EXPRESSION "iconv")
endif()

# What only Linux or glibc has stays in the per-system files, so that the
# file layer builds on other POSIX systems. The check itself fails on a
# tree with such a name planted outside them.
add_test(NAME linux_only_names_stay_in_per_system_files
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                 -P ${CMAKE_CURRENT_LIST_DIR}/check_system_identifiers.cmake)
set(KX73_PLANTED_TREE ${CMAKE_CURRENT_BINARY_DIR}/planted_linux_name)
file(WRITE ${KX73_PLANTED_TREE}/src/platform/posix_system_linux.cpp "int f(struct stat& st) { return st.st_mtim.tv_sec; }\n")
file(WRITE ${KX73_PLANTED_TREE}/src/platform/files.cpp "// the portable form\nint g() { int p[2]; return ::pipe2(p, 0); }\n")
add_test(NAME linux_only_names_check_fails_on_a_planted_name
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${KX73_PLANTED_TREE}
                 -P ${CMAKE_CURRENT_LIST_DIR}/check_system_identifiers.cmake)
set_tests_properties(linux_only_names_check_fails_on_a_planted_name PROPERTIES
                     PASS_REGULAR_EXPRESSION "src/platform/files.cpp: int g\\(\\) \\{ int p\\[2\\]; return ::pipe2")
