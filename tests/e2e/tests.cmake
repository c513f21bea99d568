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
