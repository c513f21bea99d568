include(${CMAKE_CURRENT_LIST_DIR}/find_vterm.cmake)
target_link_libraries(kx73_test_support PUBLIC PkgConfig::VTERM)
