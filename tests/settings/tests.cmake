# The save helper: a program that the fault tests kill in the middle of a
# save and that the concurrency test runs many times at once.
add_executable(save_helper ${CMAKE_CURRENT_LIST_DIR}/save_helper.cpp)
target_link_libraries(save_helper PRIVATE kx73)
foreach(test settings_save_faults_test settings_save_concurrency_test)
  if(TARGET ${test})
    add_dependencies(${test} save_helper kx73cfg)
    target_compile_definitions(${test} PRIVATE KX73_SAVE_HELPER="$<TARGET_FILE:save_helper>")
  endif()
endforeach()
