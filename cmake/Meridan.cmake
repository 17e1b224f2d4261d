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
endfunction()

# meridan_tests(LIBS <lib>... [EXTRA_SOURCES ...] [KERNEL])
# Every test_*.cpp in the current directory becomes its own test executable,
# so a test binary holds one suite and fails or crashes on its own.
# KERNEL marks a directory whose tests run the SystemC kernel: its user-level
# threads and AddressSanitizer do not mix, so the address build leaves these
# tests out and the undefined-behaviour-only build runs just them.
function(meridan_tests)
  cmake_parse_arguments(ARG "KERNEL" "" "LIBS;EXTRA_SOURCES" ${ARGN})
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
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(target ${prefix}_${stem})
    add_executable(${target} ${src} ${ARG_EXTRA_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
                         PROPERTIES LABELS "${prefix}"
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endforeach()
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
