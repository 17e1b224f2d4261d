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
  if(MERIDAN_SCOPED_BUILD)
    # Built only when a test program or fuzz target of this build links it.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_PACKAGES} Threads::Threads ${CMAKE_DL_LIBS} rt)
  if(MERIDAN_SHARED_LIBS)
    # Exported from the shared objects that the programs link (meridan_link_libraries).
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default VISIBILITY_INLINES_HIDDEN OFF)
  endif()
  if(TARGET product_pch)
    target_precompile_headers(${name} REUSE_FROM product_pch)
  endif()
  set_property(GLOBAL APPEND PROPERTY MERIDAN_KELVANE_LIBS ${name})
  set_property(GLOBAL APPEND PROPERTY MERIDAN_KELVANE_PACKAGES ${ARG_PACKAGES})
  set_property(GLOBAL PROPERTY MERIDAN_DEPENDS_${name} ${ARG_DEPENDS})
  set_property(GLOBAL PROPERTY MERIDAN_PACKAGES_${name} ${ARG_PACKAGES})
  meridan_layer(${name} ${ARG_DEPENDS})
  if(TARGET ${name}_linkcheck)
    target_link_libraries(${name}_linkcheck PRIVATE ${ARG_PACKAGES})
  endif()
endfunction()

# meridan_objects(<out-var> [NO_STARTUP] <lib>...)
# The object files of libraries of the tree, each once. NO_STARTUP leaves out
# the files that only register load-time steps (MERIDAN_UNITY_SOLO).
function(meridan_objects out)
  cmake_parse_arguments(ARG "NO_STARTUP" "" "" ${ARGN})
  set(objects)
  foreach(lib ${ARG_UNPARSED_ARGUMENTS})
    list(APPEND objects $<TARGET_OBJECTS:${lib}>)
  endforeach()
  if(ARG_NO_STARTUP)
    set(names)
    foreach(file ${MERIDAN_UNITY_SOLO})
      get_filename_component(stem ${file} NAME_WE)
      list(APPEND names ${stem})
    endforeach()
    string(REPLACE ";" "|" names "${names}")
    string(REPLACE ";" "$<SEMICOLON>" objects "${objects}")
    set(objects "$<FILTER:${objects},EXCLUDE,/(${names})\\.cpp\\.o$>")
  endif()
  set(${out} ${objects} PARENT_SCOPE)
endfunction()

# meridan_closure(<out-var> <lib>...)
# The libraries of the tree that <lib>... are or use, directly or through
# others; an interface library stands for its members. Sorted.
function(meridan_closure out)
  get_property(tree GLOBAL PROPERTY MERIDAN_KELVANE_LIBS)
  set(result)
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending lib)
    if(lib IN_LIST result)
      continue()
    elseif(lib IN_LIST tree)
      list(APPEND result ${lib})
      get_property(deps GLOBAL PROPERTY MERIDAN_DEPENDS_${lib})
      list(APPEND pending ${deps})
    elseif(TARGET ${lib})
      get_target_property(imported ${lib} IMPORTED)
      get_target_property(type ${lib} TYPE)
      if(NOT imported AND type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(members ${lib} INTERFACE_LINK_LIBRARIES)
        if(members)
          list(APPEND pending ${members})
        endif()
      endif()
    endif()
  endwhile()
  list(SORT result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# meridan_link_libraries(<program> [ARCHIVES] <lib>...)
# Links a test program, seed replay or test server to libraries of the tree.
# In the sanitizer builds (MERIDAN_SHARED_LIBS) a program links one shared
# object holding the libraries it uses, made once for every program that uses
# the same ones, instead of carrying its own instrumented copy of them: fewer
# and smaller links, a fraction of the disk. One object, not one per library:
# the load-time steps of a linked image must all be registered before they run
# (Framework/zg/support/StartupSequence.h), and a program holds no library it
# would not hold with the archives. The files that register load-time steps
# only (MERIDAN_UNITY_SOLO) come into the object from the archives, as into a
# program: only when the object's code uses them. A program whose own code
# holds them (meridan_tests LOAD_TIME) links the archives, as does every
# program with ARCHIVES and every program elsewhere.
function(meridan_link_libraries target)
  set(libs ${ARGN})
  if("${ARGV1}" STREQUAL "ARCHIVES")
    list(POP_FRONT libs)
  elseif(MERIDAN_SHARED_LIBS)
    meridan_closure(closure ${libs})
    if(closure)
      string(MD5 key "${closure}")
      string(SUBSTRING ${key} 0 12 key)
      set(shared meridan_shared_${key})
      if(NOT TARGET ${shared})
        meridan_objects(objects NO_STARTUP ${closure})
        set(packages)
        foreach(lib ${closure})
          get_property(more GLOBAL PROPERTY MERIDAN_PACKAGES_${lib})
          list(APPEND packages ${more})
        endforeach()
        add_library(${shared} SHARED EXCLUDE_FROM_ALL ${objects})
        target_link_libraries(${shared} PUBLIC ${packages} Threads::Threads ${CMAKE_DL_LIBS} rt PRIVATE ${closure})
        target_include_directories(${shared} PUBLIC ${PROJECT_SOURCE_DIR})
        set_target_properties(${shared} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/shared
                                                   MERIDAN_CLOSURE_OBJECT ON)
      endif()
      set(others)
      foreach(lib ${libs})
        meridan_closure(of ${lib})
        if(NOT of)
          list(APPEND others ${lib})
        endif()
      endforeach()
      set(libs ${shared} ${others})
    endif()
  endif()
  target_link_libraries(${target} PRIVATE ${libs})
  if(MERIDAN_SHARED_LIBS)
    # Default visibility, as the libraries have here: one definition then
    # serves the program and the object (an inline function's statics, a
    # test's own definition that stands in for a library's). Every program,
    # so that all share the precompiled test header.
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET default VISIBILITY_INLINES_HIDDEN OFF)
  endif()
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
    # Only the link's success matters: written without symbols or line
    # tables, each is a quarter of the size and links faster.
    target_link_options(${name}_linkcheck PRIVATE -Wl,--no-undefined -Wl,--strip-all)
    set_target_properties(${name}_linkcheck PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/linkcheck)
  endif()
endfunction()

# meridan_tests(LIBS <lib>... [OWN_PROCESS <test_name>...] [THREADS <test_name>...]
#               [LOAD_TIME <test_name>...] [EXTRA_SOURCES ...] [FIXTURE <name>] [KERNEL] [PER_CASE]
#               [ENVIRONMENT <VAR=value>])
# The test_*.cpp files of the current directory, which tests one library, make
# one test executable, <dir>_tests. A file named in OWN_PROCESS becomes an
# executable of its own, <dir>_<file>: tests that depend on what their process
# held from its start (process-wide singletons, load-time objects, loaded
# libraries). Every test case stays a test of its own in ctest, except in the
# sanitizer builds (below).
# LOAD_TIME names OWN_PROCESS files whose programs hold a library's load-time
# step files (MERIDAN_UNITY_SOLO): they link the archives in every build, since
# the steps of a process must all be registered in one linked image before it
# runs them.
# THREADS names the files whose tests run several threads: an executable
# holding one of them gets the label "threads", and the ThreadSanitizer build
# (MERIDAN_SANITIZE=thread) builds and runs just those executables.
# ENVIRONMENT sets one variable for every test of the directory.
# FIXTURE names a ctest fixture (FIXTURES_SETUP of a test of the directory,
# for example one that writes the input files the tests read) that every
# test of the directory requires.
# KERNEL marks a directory whose tests run the SystemC kernel: one process per
# test case in every build (a process elaborates once). The address build runs
# them too: the kernel's user-level threads tell AddressSanitizer of each
# switch of stacks; the undefined-behaviour-only build builds just them.
# PER_CASE keeps one process per test case in the sanitizer builds too, for
# tests whose subject exists once per process (the simulation engine) but
# that do not run the kernel.
function(meridan_tests)
  cmake_parse_arguments(ARG "KERNEL;TAVI_ROUTER;PER_CASE" "FIXTURE;ENVIRONMENT" "LIBS;OWN_PROCESS;THREADS;LOAD_TIME;EXTRA_SOURCES"
                        ${ARGN})
  # Seen by meridan_test_executable, called from here.
  set(test_fixture ${ARG_FIXTURE})
  set(test_environment ${ARG_ENVIRONMENT})
  set(per_case ${ARG_KERNEL})
  if(ARG_PER_CASE)
    set(per_case ON)
  endif()
  # TAVI_ROUTER: the programs link the Tavi test router, which plays the
  # global instance for the Tavi instances under test.
  set(router_dir ${PROJECT_SOURCE_DIR}/tests/Framework/tavi/instance)
  if(ARG_TAVI_ROUTER)
    list(APPEND ARG_EXTRA_SOURCES ${router_dir}/support/TaviTestRouter.cpp ${router_dir}/support/TaviTestMessages.cpp)
  endif()
  if(NOT ARG_KERNEL AND MERIDAN_SANITIZE_MODE STREQUAL "undefined")
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  set(shared)
  set(made)
  set(shared_labels ${prefix})
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(labels ${prefix})
    if(stem IN_LIST ARG_THREADS)
      list(APPEND labels threads)
    endif()
    if(stem IN_LIST ARG_OWN_PROCESS)
      set(link "${ARG_LIBS}")
      if(stem IN_LIST ARG_LOAD_TIME)
        set(link ARCHIVES ${ARG_LIBS})
      endif()
      meridan_test_executable(${prefix}_${stem} "${src}" "${link}" "${ARG_EXTRA_SOURCES}" "${labels}"
                              ${per_case})
      list(APPEND made ${prefix}_${stem})
    else()
      list(APPEND shared ${src})
      list(APPEND shared_labels ${labels})
    endif()
  endforeach()
  if(shared)
    list(REMOVE_DUPLICATES shared_labels)
    meridan_test_executable(${prefix}_tests "${shared}" "${ARG_LIBS}" "${ARG_EXTRA_SOURCES}" "${shared_labels}"
                            ${per_case})
    list(APPEND made ${prefix}_tests)
  endif()
  if(ARG_TAVI_ROUTER)
    foreach(target IN LISTS made)
      if(TARGET ${target})
        # The router and its tests include its neighbours as "support/…".
        target_include_directories(${target} PRIVATE ${router_dir})
      endif()
    endforeach()
  endif()
endfunction()

function(meridan_test_executable target sources libs extra labels per_case)
  if(MERIDAN_SANITIZE_MODE STREQUAL "thread" AND NOT "threads" IN_LIST labels)
    return()
  endif()
  add_executable(${target} ${sources} ${extra})
  meridan_link_libraries(${target} ${libs})
  target_link_libraries(${target} PRIVATE test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${MERIDAN_TEST_OPTIMIZE})
  if(TARGET test_pch)
    target_precompile_headers(${target} REUSE_FROM test_pch)
  endif()
  if((MERIDAN_SANITIZE_MODE OR NOT MERIDAN_TEST_PER_CASE) AND NOT per_case)
    # Under a sanitizer a process costs about a third of a second to start and
    # end (LeakSanitizer scans at exit), which at hundreds of cases outweighs
    # the tests: each executable runs all its cases in one process here. Kernel
    # tests keep one process per case: one elaboration per process.
    add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${target} PROPERTIES LABELS "${labels}")
    if(test_environment)
      set_tests_properties(${target} PROPERTIES ENVIRONMENT "${test_environment}")
    endif()
    if(test_fixture)
      set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED ${test_fixture})
    endif()
  else()
    set(fixture_property)
    if(test_fixture)
      set(fixture_property PROPERTIES FIXTURES_REQUIRED ${test_fixture})
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST ${fixture_property}
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    # The labels, a list, are set once the cases are known (ctest reads this
    # file after the one that lists them): passed through the discovery's
    # properties, a second label would be taken for a property name.
    set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
    set(environment_property)
    if(test_environment)
      set(environment_property " ENVIRONMENT \"${test_environment}\"")
    endif()
    file(WRITE ${labels_file} "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${labels}\"${environment_property})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
  endif()
endfunction()

# meridan_fuzzer(<name> SOURCE <file> LIBS <lib>... [SEEDS <dir>])
# With MERIDAN_FUZZ: a libFuzzer binary. With the tests (except in the
# undefined-behaviour-only and thread builds): the same entry point linked with
# a plain main that replays the seed corpus, registered as a test.
function(meridan_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE;SEEDS" "LIBS" ${ARGN})
  set(replay OFF)
  if(MERIDAN_TESTS AND NOT MERIDAN_SANITIZE_MODE MATCHES "^(undefined|thread)$")
    set(replay ON)
  endif()
  set(entry ${ARG_SOURCE})
  if(MERIDAN_FUZZ AND replay)
    # Both programs link the entry point compiled once.
    add_library(${name}_entry OBJECT ${ARG_SOURCE})
    meridan_link_libraries(${name}_entry ${ARG_LIBS})
    target_include_directories(${name}_entry PRIVATE ${PROJECT_SOURCE_DIR})
    set(entry $<TARGET_OBJECTS:${name}_entry>)
  endif()
  if(MERIDAN_FUZZ)
    add_executable(${name} ${entry})
    meridan_link_libraries(${name} ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY MERIDAN_FUZZERS "${name}|$<TARGET_FILE:${name}>|${ARG_SEEDS}")
  endif()
  if(replay)
    if(NOT TARGET fuzz_replay_main)
      # The replaying main, compiled once for every replay program.
      add_library(fuzz_replay_main OBJECT ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    endif()
    add_executable(${name}_replay ${entry})
    meridan_link_libraries(${name}_replay ${ARG_LIBS})
    target_link_libraries(${name}_replay PRIVATE fuzz_replay_main)
    target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR})
    add_test(NAME fuzz_replay_${name} COMMAND ${name}_replay ${ARG_SEEDS})
    set_tests_properties(fuzz_replay_${name} PROPERTIES LABELS fuzz)
  endif()
endfunction()

# meridan_benchmark(<name> SOURCE <file>... LIBS <lib>... [OWN_MAIN])
# OWN_MAIN: the program brings its own main (benchmarks that run inside the
# SystemC kernel start it from there).
function(meridan_benchmark name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCE;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCE})
  set(main benchmark::benchmark_main)
  if(ARG_OWN_MAIN)
    set(main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark ${main})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# Sources compiled outside the unity batches. A file that only registers
# load-time steps is linked by what takes a library whole (Kelvane, the start-up
# tests) and by nothing that merely uses the library; inside a batch it would
# come along with whatever else the batch holds, and every test program using
# the library would make its objects at load. Paths from the source root.
set(MERIDAN_UNITY_SOLO
  Framework/zg/support/SupportStartup.cpp
  Framework/zg/parameters/WildcardParameterPattern.cpp
  Framework/trace/sources/TraceSourcesStartup.cpp
  Framework/trace/cpi/CpiStartup.cpp
  Framework/trace/builtin/BuiltinStartup.cpp
  debug/voka_server/VOKAServerStartup.cpp
  Framework/pv/routing/RoutingStartup.cpp
  Framework/engine/EngineStartup.cpp
)

# meridan_unity_solo()
# Marks MERIDAN_UNITY_SOLO and the sources MERIDAN_ALONE_SOURCES_FILE names in
# every directory of the project (source file properties belong to a
# directory), so that every target holding one of them compiles it outside its
# batches.
# Call once, after every directory has been added.
function(meridan_unity_solo)
  set(dirs ${PROJECT_SOURCE_DIR})
  set(all)
  while(dirs)
    list(POP_FRONT dirs dir)
    list(APPEND all ${dir})
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
  endwhile()
  set(solo ${MERIDAN_UNITY_SOLO})
  if(MERIDAN_ALONE_SOURCES_FILE)
    file(STRINGS ${MERIDAN_ALONE_SOURCES_FILE} named)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MERIDAN_ALONE_SOURCES_FILE})
    list(APPEND solo ${named})
  endif()
  list(TRANSFORM solo PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE files)
  if(files)
    set_source_files_properties(${files} DIRECTORY ${all} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()
