# libvterm, the terminal the renderer's output is replayed into in the tests
# and the terminal fuzz target, found with pkg-config. The tests need it:
# without it they would prove the frames by their bytes alone.
include_guard(GLOBAL)
find_package(PkgConfig)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(VTERM IMPORTED_TARGET GLOBAL vterm)
endif()
if(NOT VTERM_FOUND)
  message(FATAL_ERROR "The tests need libvterm and pkg-config (Debian: apt-get install libvterm-dev pkg-config); "
                      "configure with -DKX73_TESTS=OFF to build without the tests.")
endif()
# The test doubles that need no GoogleTest, for the fuzz targets.
set(KX73_TEST_DOUBLES ${CMAKE_CURRENT_LIST_DIR}/terminal_model.cpp ${CMAKE_CURRENT_LIST_DIR}/temp_dir.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/scripted_terminal.cpp)
