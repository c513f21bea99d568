# The layers point one way. Each layer's library is linked whole into a
# program of its own with only the layers below it: a call to a layer above
# leaves a symbol undefined and the build fails. And no source includes a
# header of a layer above its own.
string(REPLACE ";" "," KX73_LAYER_LIST "${KX73_LAYERS}")
set(KX73_LAYER_MAIN ${CMAKE_CURRENT_LIST_DIR}/layer_main.cpp)
foreach(layer ${KX73_LAYERS})
  add_executable(layer_links_alone_${layer} ${KX73_LAYER_MAIN})
  target_link_libraries(layer_links_alone_${layer} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,kx73_${layer}>")
endforeach()
add_test(NAME layers_include_only_lower_layers
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DLAYERS=${KX73_LAYER_LIST}
                 -P ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake)
add_test(NAME layers_include_check_fails_on_planted_faults
         COMMAND ${CMAKE_COMMAND} -DLAYERS=${KX73_LAYER_LIST} -DCHECK=${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake
                 -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/layers_include_check
                 -P ${CMAKE_CURRENT_LIST_DIR}/check_includes_test.cmake)
