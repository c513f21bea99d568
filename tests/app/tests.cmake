# The tests that start the built program need it built first.
foreach(test_program app_program_test app_program_tmux_test app_save_question_tmux_test app_check_program_test app_large_file_tmux_test)
  if(TARGET ${test_program})
    add_dependencies(${test_program} kx73cfg)
  endif()
endforeach()
