# The real-terminal tests run the built program, so it must be built first.
if(TARGET e2e_editor_tmux_test)
  add_dependencies(e2e_editor_tmux_test kx73cfg)
endif()
if(TARGET e2e_editor_signals_test)
  add_dependencies(e2e_editor_signals_test kx73cfg)
endif()
