# Shared helpers for the subsystem build files: one call declares a library,
# a program, a test, a benchmark, a fuzz target or a set of man pages, with
# its install rules, pkg-config file and exported target.

include(CMakePackageConfigHelpers)

set(ETUDES_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(ETUDES_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/etudes)

# etudes_library(NAME
#   DESCRIPTION "one line for pkg-config"
#   SOURCES src.cpp...       # implementation
#   HEADERS hdr.h...         # public headers, installed to include/etudes
#   EXPORTS name...          # every function the library defines for its users
#   HOOKS name...            # functions its header declares for the linking program to define
#   LINK lib...              # link dependencies (m, ...)
#   DEFINES MACRO=VALUE...   # public compile definitions (also in the .pc Cflags)
#   OPTIONS flag...          # private compile options
#   [CXX_RUNTIME])           # the library calls into libstdc++: C users link it
# Builds libNAME.a (target NAME, which the suite's own programs and tests link)
# and libNAME.so.0 (target NAME_shared). Installed, they are etudes::NAME (the
# shared library) and etudes::NAME_static. EXPORTS and HOOKS also give each
# name a man page that leads to the module's page NAME(3), and the test that
# the shared library exports exactly EXPORTS.
function(etudes_library name)
  cmake_parse_arguments(A "CXX_RUNTIME" "DESCRIPTION" "SOURCES;HEADERS;EXPORTS;HOOKS;LINK;DEFINES;OPTIONS" ${ARGN})
  if(NOT A_EXPORTS)
    message(FATAL_ERROR "etudes_library(${name}): EXPORTS names no function")
  endif()
  add_library(${name} STATIC ${A_SOURCES} ${A_HEADERS})
  add_library(${name}_shared SHARED ${A_SOURCES} ${A_HEADERS})
  # Only the declarations of the public headers are visible outside the
  # shared library; the headers mark them.
  set_target_properties(${name}_shared PROPERTIES
    OUTPUT_NAME ${name} EXPORT_NAME ${name}
    VERSION ${PROJECT_VERSION} SOVERSION 0
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${name}_static PUBLIC_HEADER "${A_HEADERS}")
  add_library(etudes::${name} ALIAS ${name}_shared)
  add_library(etudes::${name}_static ALIAS ${name})
  foreach(target ${name} ${name}_shared)
    target_include_directories(${target} PUBLIC
      $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/etudes>)
    # No exception or type information may cross the C interface.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti> ${A_OPTIONS})
    if(A_DEFINES)
      target_compile_definitions(${target} PUBLIC ${A_DEFINES})
    endif()
  endforeach()
  # The shared library carries its own dependencies; users of the static one
  # link them too, a C program included.
  if(A_CXX_RUNTIME)
    target_link_libraries(${name} INTERFACE stdc++)
  endif()
  if(A_LINK)
    target_link_libraries(${name}_shared PRIVATE ${A_LINK})
    target_link_libraries(${name} PUBLIC ${A_LINK})
  endif()
  set_property(GLOBAL APPEND PROPERTY ETUDES_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY ETUDES_EXPORTS_${name} ${A_EXPORTS})
  install(TARGETS ${name} ${name}_shared EXPORT etudesTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/etudes)

  etudes_man_redirects(${name} ${A_EXPORTS} ${A_HOOKS})

  # The .pc file finds the prefix relative to itself, so an installed tree
  # works wherever it is put (cmake --install --prefix, make install PREFIX=).
  # Plain flags link the shared library; --static adds what the archive needs.
  file(RELATIVE_PATH ETUDES_PC_UP /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
  set(ETUDES_PC_NAME ${name})
  set(ETUDES_PC_DESCRIPTION "${A_DESCRIPTION}")
  set(ETUDES_PC_CFLAGS "")
  foreach(d IN LISTS A_DEFINES)
    string(APPEND ETUDES_PC_CFLAGS " -D${d}")
  endforeach()
  # libstdc++ comes first: it needs libm itself.
  set(ETUDES_PC_LIBS_PRIVATE "")
  if(A_CXX_RUNTIME)
    string(APPEND ETUDES_PC_LIBS_PRIVATE " -lstdc++")
  endif()
  foreach(l IN LISTS A_LINK)
    string(APPEND ETUDES_PC_LIBS_PRIVATE " -l${l}")
  endforeach()
  configure_file(${ETUDES_CMAKE_DIR}/etudes.pc.in
    ${PROJECT_BINARY_DIR}/pkgconfig/etudes-${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/etudes-${name}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

# etudes_program(NAME SOURCES src... [LINK lib...] [DEFINES d...] [NO_INSTALL]
#   [SUBSYSTEM dir])
# SUBSYSTEM puts the binary in build/<preset>/<dir>/ beside the programs of
# that subsystem, for a program declared in another folder (examples/).
function(etudes_program name)
  cmake_parse_arguments(A "NO_INSTALL" "SUBSYSTEM" "SOURCES;LINK;DEFINES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  # --version prints the project's one version.
  target_compile_definitions(${name} PRIVATE ETUDES_VERSION="${PROJECT_VERSION}")
  if(A_SUBSYSTEM)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${A_SUBSYSTEM})
  endif()
  if(A_LINK)
    target_link_libraries(${name} PRIVATE ${A_LINK})
  endif()
  if(A_DEFINES)
    target_compile_definitions(${name} PRIVATE ${A_DEFINES})
  endif()
  if(NOT A_NO_INSTALL)
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()

# etudes_man(page.1 page.3 ...): configures each page (@PROJECT_VERSION@ in
# its .TH footer) into build/<preset>/man/manN/ and installs it under
# share/man/manN, N taken from the file's extension.
function(etudes_man)
  foreach(page IN LISTS ARGN)
    get_filename_component(file ${page} NAME)
    get_filename_component(ext ${page} LAST_EXT)
    string(SUBSTRING ${ext} 1 1 section)
    set(out ${PROJECT_BINARY_DIR}/man/man${section}/${file})
    configure_file(${page} ${out} @ONLY)
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
    set_property(GLOBAL APPEND PROPERTY ETUDES_MAN_PAGES ${out})
  endforeach()
endfunction()

# etudes_man_redirects(MODULE name...): for each function name, a page
# NAME.3 that sources the module's page MODULE.3, so that `man 3 NAME` finds
# it. A name that an earlier module already claimed (deck_shuffle and
# repeat_shuffle, sample_functions and plot_functions share names) keeps
# the first module's page.
function(etudes_man_redirects module)
  get_property(claimed GLOBAL PROPERTY ETUDES_MAN_NAMES)
  foreach(fn IN LISTS ARGN)
    if(fn IN_LIST claimed OR fn STREQUAL module)
      continue()
    endif()
    set(out ${PROJECT_BINARY_DIR}/man/man3/${fn}.3)
    file(CONFIGURE OUTPUT ${out} CONTENT ".so man3/${module}.3\n" @ONLY)
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
    set_property(GLOBAL APPEND PROPERTY ETUDES_MAN_NAMES ${fn})
  endforeach()
endfunction()

# etudes_test(NAME SOURCES src... [LINK lib...] [PROGRAMS target...] [LABELS l...])
# A GoogleTest executable registered with CTest. For each program target P
# the test is compiled with P_PATH (upper case) naming the built binary, with
# TEST_SOURCE_DIR naming the folder of the test's CMakeLists.txt, where its
# golden files live, and with ETUDES_VERSION, what --version must print.
function(etudes_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LINK;PROGRAMS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE etudes_test_support ${A_LINK} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    ETUDES_VERSION="${PROJECT_VERSION}")
  foreach(p IN LISTS A_PROGRAMS)
    string(TOUPPER ${p} up)
    target_compile_definitions(${name} PRIVATE ${up}_PATH="$<TARGET_FILE:${p}>")
    add_dependencies(${name} ${p})
  endforeach()
  # One label, since the discovered tests' properties cannot carry a list:
  # "maze", or "maze-programs" for tests that run programs. ctest -L takes a
  # regular expression, so both -L maze and -L programs select the latter.
  string(JOIN "-" label ${A_LABELS})
  if(A_PROGRAMS)
    string(JOIN "-" label ${label} programs)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${label}")
endfunction()

# etudes_bench(NAME SOURCES src... [LINK lib...]): a Google Benchmark program.
function(etudes_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINK} benchmark::benchmark)
endfunction()

# etudes_bench_program(NAME SOURCES src... [LINK lib...]): a plain helper
# program that a benchmark script runs (a driver, an input generator, ...).
function(etudes_bench_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_LINK)
    target_link_libraries(${name} PRIVATE ${A_LINK})
  endif()
endfunction()

# etudes_fuzz(NAME SOURCES src... [LINK lib...]): a libFuzzer target (fuzz/
# is built only in a clang build configured with ETUDES_FUZZ=ON).
function(etudes_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  add_executable(fuzz_${name} ${A_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${A_LINK})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY ETUDES_FUZZ_TARGETS fuzz_${name})
endfunction()

# Installs the CMake package that find_package(etudes CONFIG) reads.
function(etudes_install_package)
  get_property(libraries GLOBAL PROPERTY ETUDES_LIBRARIES)
  if(NOT libraries)
    return()
  endif()
  install(EXPORT etudesTargets NAMESPACE etudes:: DESTINATION ${ETUDES_INSTALL_CMAKEDIR})
  list(JOIN libraries " " ETUDES_MODULES)
  configure_package_config_file(${ETUDES_CMAKE_DIR}/etudesConfig.cmake.in
    ${PROJECT_BINARY_DIR}/etudesConfig.cmake
    INSTALL_DESTINATION ${ETUDES_INSTALL_CMAKEDIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/etudesConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/etudesConfig.cmake ${PROJECT_BINARY_DIR}/etudesConfigVersion.cmake
    DESTINATION ${ETUDES_INSTALL_CMAKEDIR})
endfunction()
