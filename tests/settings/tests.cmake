# The save helper: a program that the fault tests kill in the middle of a save.
add_executable(save_helper ${CMAKE_CURRENT_LIST_DIR}/save_helper.cpp)
target_link_libraries(save_helper PRIVATE kx73)
if(TARGET settings_save_faults_test)
  add_dependencies(settings_save_faults_test save_helper kx73cfg)
  target_compile_definitions(settings_save_faults_test PRIVATE KX73_SAVE_HELPER="$<TARGET_FILE:save_helper>")
endif()
