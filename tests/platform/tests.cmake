# The terminal probe: a program of our own that the tmux tests run.
add_executable(terminal_probe ${CMAKE_CURRENT_LIST_DIR}/terminal_probe.cpp)
target_link_libraries(terminal_probe PRIVATE kx73)
if(TARGET platform_tmux_probe_test)
  add_dependencies(platform_tmux_probe_test terminal_probe)
  target_compile_definitions(platform_tmux_probe_test PRIVATE KX73_PROBE_BINARY="$<TARGET_FILE:terminal_probe>")
endif()
