# meridan_tavi_test_plugin(MODE DIRECTORY): the debug-protocol plug-in of
# TestPlugin.cpp in its variant MODE (one, two, shared, nesting, exit,
# none) as the target tavi_test_plugin_MODE, written to DIRECTORY.
function(meridan_tavi_test_plugin mode directory)
  set(plugin tavi_test_plugin_${mode})
  add_library(${plugin} SHARED ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/TestPlugin.cpp)
  string(TOUPPER ${mode} upper)
  target_compile_definitions(${plugin} PRIVATE TEST_PLUGIN_${upper})
  target_link_libraries(${plugin} PRIVATE tavi)
  target_include_directories(${plugin} PRIVATE ${PROJECT_SOURCE_DIR})
  # The plug-in keeps its own copy of the codec: its references stay inside it.
  target_link_options(${plugin} PRIVATE -Wl,-Bsymbolic)
  set_target_properties(${plugin} PROPERTIES NO_SONAME ON LIBRARY_OUTPUT_DIRECTORY ${directory})
endfunction()
