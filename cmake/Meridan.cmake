# Build helpers shared by every directory.
include_guard(GLOBAL)

# meridan_subsystem(<name> [DEPENDS <lib>...] [PACKAGES <imported target>...])
# One static library per subsystem directory, made of every source in it.
# Headers are included from the source root: #include "Framework/zg/Node.h".
function(meridan_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PACKAGES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_PACKAGES} Threads::Threads ${CMAKE_DL_LIBS} rt)
  set_property(GLOBAL APPEND PROPERTY MERIDAN_KELVANE_LIBS ${name})
  set_property(GLOBAL APPEND PROPERTY MERIDAN_KELVANE_PACKAGES ${ARG_PACKAGES})
  meridan_layer(${name} ${ARG_DEPENDS})
endfunction()

# meridan_layer(<name> <dependency>...)
# Records a library of the source tree for the layering check: its folder and
# the libraries it may use. A dependency that is an interface library stands
# for the libraries it links.
function(meridan_layer name)
  set(deps)
  foreach(dep ${ARGN})
    get_target_property(type ${dep} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(members ${dep} INTERFACE_LINK_LIBRARIES)
      list(APPEND deps ${members})
    else()
      list(APPEND deps ${dep})
    endif()
  endforeach()
  file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE ";" "," deps "${deps}")
  set_property(GLOBAL APPEND PROPERTY MERIDAN_LAYERS "${name}|${dir}|${deps}")
  # Each library links on its own: a shared object of its objects and of the
  # libraries it depends on must leave no symbol undefined.
  if(NOT MERIDAN_SANITIZE_MODE AND NOT MERIDAN_FUZZ)
    add_library(${name}_linkcheck SHARED $<TARGET_OBJECTS:${name}>)
    target_link_libraries(${name}_linkcheck PRIVATE ${ARGN} Threads::Threads ${CMAKE_DL_LIBS} rt)
    target_link_options(${name}_linkcheck PRIVATE -Wl,--no-undefined)
    set_target_properties(${name}_linkcheck PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/linkcheck)
  endif()
endfunction()

# meridan_tests(LIBS <lib>... [OWN_PROCESS <test_name>...] [EXTRA_SOURCES ...] [KERNEL])
# The test_*.cpp files of the current directory, which tests one library, make
# one test executable, <dir>_tests. A file named in OWN_PROCESS becomes an
# executable of its own, <dir>_<file>: tests that depend on what their process
# held from its start (process-wide singletons, load-time objects, loaded
# libraries). Every test case stays a test of its own in ctest.
# KERNEL marks a directory whose tests run the SystemC kernel: its user-level
# threads and AddressSanitizer do not mix, so the address build leaves these
# tests out and the undefined-behaviour-only build runs just them.
function(meridan_tests)
  cmake_parse_arguments(ARG "KERNEL" "" "LIBS;OWN_PROCESS;EXTRA_SOURCES" ${ARGN})
  if(ARG_KERNEL)
    set_property(GLOBAL APPEND PROPERTY MERIDAN_KERNEL_TESTS ${CMAKE_CURRENT_SOURCE_DIR})
    if(MERIDAN_SANITIZE_MODE STREQUAL "address")
      return()
    endif()
  elseif(MERIDAN_SANITIZE_MODE STREQUAL "undefined")
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  set(shared)
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    if(stem IN_LIST ARG_OWN_PROCESS)
      meridan_test_executable(${prefix}_${stem} "${src}" "${ARG_LIBS}" "${ARG_EXTRA_SOURCES}" ${prefix})
    else()
      list(APPEND shared ${src})
    endif()
  endforeach()
  if(shared)
    meridan_test_executable(${prefix}_tests "${shared}" "${ARG_LIBS}" "${ARG_EXTRA_SOURCES}" ${prefix})
  endif()
endfunction()

function(meridan_test_executable target sources libs extra label)
  add_executable(${target} ${sources} ${extra})
  target_link_libraries(${target} PRIVATE ${libs} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
                       PROPERTIES LABELS "${label}"
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# meridan_fuzzer(<name> SOURCE <file> LIBS <lib>... [SEEDS <dir>])
# With MERIDAN_FUZZ: a libFuzzer binary. Otherwise: the same entry point linked
# with a plain main that replays the seed corpus, registered as a test.
function(meridan_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE;SEEDS" "LIBS" ${ARGN})
  if(MERIDAN_FUZZ)
    add_executable(${name} ${ARG_SOURCE})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY MERIDAN_FUZZERS "${name}|$<TARGET_FILE:${name}>|${ARG_SEEDS}")
  elseif(NOT MERIDAN_SANITIZE_MODE STREQUAL "undefined")
    add_executable(${name}_replay ${ARG_SOURCE} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS})
    target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR})
    add_test(NAME fuzz_replay_${name} COMMAND ${name}_replay ${ARG_SEEDS})
    set_tests_properties(fuzz_replay_${name} PROPERTIES LABELS fuzz)
  endif()
endfunction()

# meridan_benchmark(<name> SOURCE <file>... LIBS <lib>...)
function(meridan_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCE;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCE})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()
