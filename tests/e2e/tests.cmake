# The real-terminal tests run the built program, so it must be built first.
if(TARGET e2e_editor_tmux_test)
  add_dependencies(e2e_editor_tmux_test kx73cfg)
endif()
if(TARGET e2e_first_contact_tmux_test)
  add_dependencies(e2e_first_contact_tmux_test kx73cfg)
endif()
if(TARGET e2e_editor_signals_test)
  add_dependencies(e2e_editor_signals_test kx73cfg)
endif()

# The two conventional options answer and end at once, without a terminal.
add_test(NAME kx73cfg.version COMMAND kx73cfg --version)
set_tests_properties(kx73cfg.version PROPERTIES PASS_REGULAR_EXPRESSION "^kx73cfg ${PROJECT_VERSION}\n$")
add_test(NAME kx73cfg.help COMMAND kx73cfg --help)
set_tests_properties(kx73cfg.help PROPERTIES PASS_REGULAR_EXPRESSION "^usage: kx73cfg\n.*KX73")
# Without a terminal it refuses to start rather than write escape sequences into a pipe.
add_test(NAME kx73cfg.needsTerminal
         COMMAND sh -c "$<TARGET_FILE:kx73cfg> </dev/null >/dev/null; test $? -eq 2")

# The editor in a real kitty under Xvfb, typed into with xdotool; skipped
# with the reason where kitty, Xvfb, xdotool or a usable OpenGL is missing.
add_executable(kitty_probe ${CMAKE_CURRENT_LIST_DIR}/kitty_probe.cpp)
add_test(NAME e2e.kitty
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/kitty_test.sh $<TARGET_FILE:kx73cfg> $<TARGET_FILE:kitty_probe>
                 ${CMAKE_SOURCE_DIR}/examples/KX73.DTF)
set_tests_properties(e2e.kitty PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
