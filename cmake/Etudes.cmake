# Shared helpers for the subsystem build files: one call declares a library,
# a program, a test, a benchmark, a fuzz target or a set of man pages, with
# its install rules, pkg-config file and exported target.
#
# Every install rule names one of three components, the split that the Debian
# packages follow (debian/*.install):
#   runtime  the shared libraries libNAME.so.0*
#   dev      headers, .so links, archives, pkg-config and CMake files, and the
#            section 3 pages
#   tools    the programs, their section 1 pages, etudes(7), bash completion
#            and the documents
# A plain `cmake --install` (make install) installs all three.

include(CMakePackageConfigHelpers)

set(ETUDES_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(ETUDES_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/etudes)

# The section of the pages of the modules and their functions: section 3
# with a suffix of the project's own, as OpenSSL's 3ssl and Perl's 3pm, so
# that `man 3etudes help` finds ours and a system page named help, shuffle
# or interleave is never shadowed.
set(ETUDES_MAN3_SECTION 3etudes)

# Installed programs find the shared libraries through the system's paths,
# or, installed under another prefix (make install PREFIX=...), through a
# run path relative to themselves, so the tree may be installed anywhere.
file(RELATIVE_PATH ETUDES_BIN_TO_LIB ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
if(CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_C_IMPLICIT_LINK_DIRECTORIES)
  set(ETUDES_INSTALL_RPATH "")
else()
  set(ETUDES_INSTALL_RPATH "$ORIGIN/${ETUDES_BIN_TO_LIB}")
endif()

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
# Builds libNAME.a (target NAME, which the suite's tests and fuzz targets link)
# and libNAME.so.0 (target NAME_shared), which the installed programs link.
# Installed, they are etudes::NAME (the shared library) and
# etudes::NAME_static. EXPORTS and HOOKS also give each name a man page that
# leads to the module's page NAME(3etudes), and the test that the shared
# library exports exactly EXPORTS.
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
    # Installed, both #include <etudes/NAME.h> and the plain "NAME.h" work.
    target_include_directories(${target} PUBLIC
      $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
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
  # Every shared library records its dependence on libc, even one whose code
  # calls nothing of it, which the linker's --as-needed would drop, as
  # Debian asks of a shared library. libc.so itself is a linker script whose
  # GROUP is read with the state in force at the end of the line, so the
  # state must be set around the library file.
  target_link_libraries(${name}_shared PRIVATE "-Wl,--push-state,--no-as-needed" -l:libc.so.6 "-Wl,--pop-state")
  set_property(GLOBAL APPEND PROPERTY ETUDES_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY ETUDES_EXPORTS_${name} ${A_EXPORTS})
  install(TARGETS ${name}_shared EXPORT etudesTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
  install(TARGETS ${name} EXPORT etudesTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
    PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/etudes COMPONENT dev)

  etudes_man_redirects(${name} ${A_EXPORTS} ${A_HOOKS})

  # The .pc file names the prefix that the install is made to, in plain
  # ${prefix}-based paths that pkg-config can recognise as the system's and
  # drop. It is written when installing, so `cmake --install --prefix DIR`
  # (make install PREFIX=DIR) gets a file for DIR, whatever the configured
  # prefix. Plain flags link the shared library; --static adds what the
  # archive needs. -I${includedir} serves #include <etudes/NAME.h>, the
  # folder beneath it the plain "NAME.h" of existing drivers.
  set(ETUDES_PC_PREFIX "@ETUDES_PC_PREFIX@")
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
  set(pc_in ${PROJECT_BINARY_DIR}/pkgconfig/etudes-${name}.pc.in)
  set(pc ${PROJECT_BINARY_DIR}/pkgconfig/etudes-${name}.pc)
  configure_file(${ETUDES_CMAKE_DIR}/etudes.pc.in ${pc_in} @ONLY)
  install(CODE "
    include(\"${ETUDES_CMAKE_DIR}/install_prefix.cmake\")
    etudes_install_prefix(ETUDES_PC_PREFIX)
    configure_file(\"${pc_in}\" \"${pc}\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\" TYPE FILE FILES \"${pc}\")"
    COMPONENT dev)
endfunction()

# etudes_program(NAME SOURCES src... [LINK lib...] [DEFINES d...] [NO_INSTALL]
#   [SUBSYSTEM dir])
# SUBSYSTEM puts the binary in build/<preset>/<dir>/ beside the programs of
# that subsystem, for a program declared in another folder (examples/).
# A module named in LINK is linked as its shared library, as users' programs
# would; the list as given, with the archives, stays in the target property
# ETUDES_STATIC_LINK for the test builds that must see every allocation.
function(etudes_program name)
  cmake_parse_arguments(A "NO_INSTALL" "SUBSYSTEM" "SOURCES;LINK;DEFINES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_SUBSYSTEM)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${A_SUBSYSTEM})
  endif()
  if(A_LINK)
    get_property(modules GLOBAL PROPERTY ETUDES_LIBRARIES)
    set(link "")
    foreach(lib IN LISTS A_LINK)
      if(lib IN_LIST modules)
        list(APPEND link ${lib}_shared)
      else()
        list(APPEND link ${lib})
      endif()
    endforeach()
    target_link_libraries(${name} PRIVATE ${link})
    set_target_properties(${name} PROPERTIES ETUDES_STATIC_LINK "${A_LINK}")
  endif()
  if(A_DEFINES)
    target_compile_definitions(${name} PRIVATE ${A_DEFINES})
  endif()
  if(NOT A_NO_INSTALL)
    set_target_properties(${name} PROPERTIES INSTALL_RPATH "${ETUDES_INSTALL_RPATH}")
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
    set_property(GLOBAL APPEND PROPERTY ETUDES_PROGRAMS ${name})
  endif()
endfunction()

# etudes_man(page.1 page.3 ...): configures each page (@PROJECT_VERSION@ in
# its .TH footer) into build/<preset>/man/manN/ and installs it under
# share/man/manN, N taken from the file's extension. A section 3 page is
# installed as NAME.3etudes (its .TH says 3etudes too) with the development
# files; the others go with the programs.
function(etudes_man)
  foreach(page IN LISTS ARGN)
    get_filename_component(stem ${page} NAME_WE)
    get_filename_component(ext ${page} LAST_EXT)
    string(SUBSTRING ${ext} 1 1 section)
    if(section STREQUAL "3")
      set(file ${stem}.${ETUDES_MAN3_SECTION})
      set(component dev)
    else()
      set(file ${stem}.${section})
      set(component tools)
    endif()
    set(out ${PROJECT_BINARY_DIR}/man/man${section}/${file})
    configure_file(${page} ${out} @ONLY)
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
    set_property(GLOBAL APPEND PROPERTY ETUDES_MAN_PAGES ${out})
  endforeach()
endfunction()

# etudes_man_redirects(MODULE name...): for each function name, a page
# NAME.3etudes that sources the module's page MODULE.3etudes, so that
# `man 3etudes NAME` finds it. A name that an earlier module already claimed (deck_shuffle and
# repeat_shuffle, sample_functions and plot_functions share names) keeps
# the first module's page.
function(etudes_man_redirects module)
  get_property(claimed GLOBAL PROPERTY ETUDES_MAN_NAMES)
  foreach(fn IN LISTS ARGN)
    if(fn IN_LIST claimed OR fn STREQUAL module)
      continue()
    endif()
    set(out ${PROJECT_BINARY_DIR}/man/man3/${fn}.${ETUDES_MAN3_SECTION})
    file(CONFIGURE OUTPUT ${out} CONTENT ".so man3/${module}.${ETUDES_MAN3_SECTION}\n" @ONLY)
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT dev)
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
  install(EXPORT etudesTargets NAMESPACE etudes:: DESTINATION ${ETUDES_INSTALL_CMAKEDIR} COMPONENT dev)
  list(JOIN libraries " " ETUDES_MODULES)
  configure_package_config_file(${ETUDES_CMAKE_DIR}/etudesConfig.cmake.in
    ${PROJECT_BINARY_DIR}/etudesConfig.cmake
    INSTALL_DESTINATION ${ETUDES_INSTALL_CMAKEDIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/etudesConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/etudesConfig.cmake ${PROJECT_BINARY_DIR}/etudesConfigVersion.cmake
    DESTINATION ${ETUDES_INSTALL_CMAKEDIR} COMPONENT dev)
endfunction()

# Before anything is installed, records which of the folders that the
# install puts files in, and their parents, do not exist yet: `make
# uninstall` removes those and no others (cmake/record_folders.cmake).
function(etudes_record_install_folders)
  set(leaves ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_LIBDIR}/pkgconfig ${ETUDES_INSTALL_CMAKEDIR}
    ${CMAKE_INSTALL_INCLUDEDIR}/etudes ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_MANDIR}/man3
    ${CMAKE_INSTALL_MANDIR}/man7 ${CMAKE_INSTALL_DOCDIR}/examples/mazes
    ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  set(folders "")
  foreach(leaf IN LISTS leaves)
    set(folder ${leaf})
    while(folder AND NOT folder STREQUAL "." AND NOT IS_ABSOLUTE "${folder}")
      list(APPEND folders ${folder})
      get_filename_component(folder ${folder} DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  list(SORT folders)
  install(CODE "
    set(ETUDES_FOLDERS \"${folders}\")
    set(ETUDES_RECORD \"${PROJECT_BINARY_DIR}/install_folders.txt\")
    include(\"${ETUDES_CMAKE_DIR}/record_folders.cmake\")"
    ALL_COMPONENTS)
endfunction()
