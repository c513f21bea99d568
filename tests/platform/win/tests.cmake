# The wine runner's restart of a start that failed silently, against a
# stand-in for wine: it runs on the build machine in every build.
find_program(KX73_BASH bash)
if(KX73_BASH AND NOT CMAKE_HOST_WIN32)
  add_test(NAME run_under_wine_restarts
           COMMAND ${KX73_BASH} ${CMAKE_CURRENT_LIST_DIR}/run_under_wine_test.sh
                   ${PROJECT_SOURCE_DIR}/cmake/windows/run-under-wine.sh)
endif()
