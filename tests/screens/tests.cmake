# The real-terminal page check runs the built program, so it must be built first.
if(TARGET screens_pages_tmux_test)
  add_dependencies(screens_pages_tmux_test kx73cfg)
endif()
