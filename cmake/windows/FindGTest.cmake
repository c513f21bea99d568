# GoogleTest for a cross build: compiled from Debian's source package
# (googletest, in /usr/src/googletest) with the cross toolchain, giving the
# same imported names as the build machine's FindGTest. Only cross builds put
# this directory on CMAKE_MODULE_PATH.
set(KX73_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
if(NOT TARGET GTest::gtest)
  if(NOT EXISTS ${KX73_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${KX73_GTEST_SOURCE_DIR} (Debian package googletest)")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  # Its own sources build without our warning flags.
  get_directory_property(kx73_saved_options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  add_subdirectory(${KX73_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${kx73_saved_options}")
endif()
set(GTest_FOUND TRUE)
set(GTEST_FOUND TRUE)
