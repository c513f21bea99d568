# Each fuzz target's checks, replayed over its seed corpus and its kept
# findings by a plain main, in every build (libFuzzer not needed).
if(NOT KX73_FUZZ)
  include(${CMAKE_CURRENT_LIST_DIR}/../support/find_vterm.cmake)
  file(GLOB KX73_FUZZ_REPLAY_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  foreach(source ${KX73_FUZZ_REPLAY_SOURCES})
    get_filename_component(target ${source} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${target})
    add_executable(fuzz_${name}_replay ${source} ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp ${KX73_TEST_DOUBLES})
    target_link_libraries(fuzz_${name}_replay PRIVATE kx73 PkgConfig::VTERM)
    target_include_directories(fuzz_${name}_replay PRIVATE ${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(fuzz_${name}_replay PRIVATE KX73_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    add_test(NAME fuzz_${name}_replay
             COMMAND fuzz_${name}_replay ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name} ${CMAKE_SOURCE_DIR}/fuzz/regressions/${name})
  endforeach()
endif()
