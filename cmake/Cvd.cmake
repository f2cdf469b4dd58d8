# Helpers shared by every module folder.
#
# The layering rule is a property of the build: Qt's Gui, Widgets and
# PrintSupport belong to the platform layer (src/platform) alone. A platform
# module names the Qt parts it uses with QT and gets them linked privately, so
# their include paths never reach the module's users; a module elsewhere may
# not name them at all. A `#include <QPainter>` outside src/platform therefore
# fails to compile (tests/layering checks it).
#
#   cvd_module(<name> [QT <Gui|Widgets|PrintSupport>...] [DEPS <targets>...])
#     Builds every *.cpp of the calling folder (not recursive) into the static
#     library cvd_<name>. Its headers are on the include path of the module
#     itself and of the targets that link it, and of no other, as
#     <module>/..., e.g. #include "platform/dbf/dbf.h" (see
#     cvd_include_root). QT only under src/platform.
#
#   cvd_include_root(<target>)
#     Gives <target> (a library whose sources lie in a folder under src/) its
#     own include root: a folder of the build tree that holds a link to each
#     header of the target's folder, and nothing else, under the header's
#     usual path (build/include/<target>/<module>/<header>.h). The root is a
#     public include directory of the target, so the compiler finds a
#     module's headers only from the module and the targets that link it: a
#     header of a module above (or beside) is not found.
#
#   cvd_tests(<name> DIR <folder> [GUI] [TIMEOUT <seconds>] [QT <parts>...] [DEPS <targets>...])
#     Builds every *.cpp of <folder> into the test program test_<name> with
#     GoogleTest and registers its tests with CTest. GUI links the main that
#     creates a QApplication on the offscreen platform (the test code itself
#     sees QtCore only). QT: the tests use those Qt parts directly; only tests
#     of platform modules (declared in their module's folder) may, and the
#     test programs named in CVD_TESTS_STILL_USING_QT until they shed it.
#     TIMEOUT: how long one of its tests may run before it is ended (and
#     counted as failed). The program is a unity build (CVD_TEST_UNITY): its
#     test files are compiled a batch at a time as one source, so a name one
#     file keeps to itself (anonymous namespace, static) must not be declared
#     by another file of the same folder; helpers the files share go in the
#     folder's fixture.h.
#
#   cvd_fuzz(<name> <source> [QT <parts>...] [DEPS <targets>...])
#     A libFuzzer target fuzz_<name>, built only with -DCVD_FUZZ=ON and clang.
#     Every reader of outside files lives in the platform, so a fuzz target may
#     use Qt's parts directly. A broken soft check aborts it
#     (fuzz/softcheck_abort.cpp).
#
#   cvd_link_closure(<target> <out>)
#     The project's libraries <target> links, directly or through them.
#
#   cvd_precompiled_headers()
#     Called once, before the modules: makes the precompiled headers that
#     every module and every test program reuses (see below).
include_guard(GLOBAL)

set(CVD_PLATFORM_QT Gui Widgets PrintSupport)

# Test programs of modules above the platform that still reach into Qt's
# widgets (window captures, synthetic input events) until the test-support
# library offers those in QtCore terms. This list only ever shrinks: a new
# test program above the platform sees QtCore only.
set(CVD_TESTS_STILL_USING_QT render render_objects render_rich shell)

# True when the folder being configured belongs to the platform layer.
function(cvd_in_platform out)
  set(platform "${PROJECT_SOURCE_DIR}/src/platform")
  cmake_path(IS_PREFIX platform "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE inside)
  set(${out} ${inside} PARENT_SCOPE)
endfunction()

# Qt6::<part> targets for a QT list; refuses anything but the platform's parts.
function(cvd_qt_targets out what)
  set(targets "")
  foreach(part IN LISTS ARGN)
    if(NOT part IN_LIST CVD_PLATFORM_QT)
      message(FATAL_ERROR "${what}: QT takes ${CVD_PLATFORM_QT}, not '${part}'")
    endif()
    list(APPEND targets Qt6::${part})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Refuses Qt's other parts given as plain (public) dependencies.
function(cvd_check_deps what)
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^Qt6::" AND NOT dep STREQUAL "Qt6::Core")
      message(FATAL_ERROR "${what}: ${dep} is not a dependency; platform code names it with QT")
    endif()
  endforeach()
endfunction()

# The warnings the program's code and the test code are compiled with: a
# test file is held to the same warnings as the code it tests. A method that
# hides a virtual one of the same name (a missed override, most often a
# signature that drifted) is refused: GCC's -Wall does not say so, clang's
# does, and each compiler here is to agree.
set(CVD_WARNINGS -Wall -Wextra -Woverloaded-virtual)

# Precompiled headers. Most of the compile time of a source here is spent
# parsing the same standard, QtCore and GoogleTest headers, so they are
# parsed once: one precompiled header for the modules (the build type's
# optimisation) and one for the test programs (-O0, with GoogleTest). Only
# QtCore is in them, which every module and test may use: the layering rule
# is untouched. GCC takes a precompiled header made by another target when
# its options agree (CMake adds -Winvalid-pch, which warns when one is
# refused); clang, which builds the fuzz targets, wants identical macros, so
# there each target makes its own.
# They are off unless asked for (-DCVD_PCH=ON, as scripts/test.sh does): a
# precompiled header holds the path of its build folder, so with them the
# compiler cache no longer shares the compiled sources between checkouts.
option(CVD_PCH "Precompile the headers most sources include" OFF)
set(CVD_PCH_HEADERS
  <algorithm> <functional> <map> <memory> <vector>
  <QString> <QStringList> <QList> <QHash> <QMap> <QVariant> <QObject>
  <QFile> <QDir> <QFileInfo>)

function(cvd_precompiled_headers)
  if(NOT CVD_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  add_library(cvd_pch_module OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(cvd_pch_module PRIVATE Qt6::Core)
  target_precompile_headers(cvd_pch_module PRIVATE ${CVD_PCH_HEADERS})
  if(NOT CVD_FUZZ)
    add_library(cvd_pch_test OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
    target_link_libraries(cvd_pch_test PRIVATE GTest::gtest Qt6::Core)
    target_compile_options(cvd_pch_test PRIVATE -O0 ${CVD_TEST_DEBUG_FLAGS} ${CVD_WARNINGS})
    target_precompile_headers(cvd_pch_test PRIVATE ${CVD_PCH_HEADERS} <gtest/gtest.h>)
  endif()
endfunction()

# Gives <target> the precompiled headers of <donor> (one of the above), or
# its own where they cannot be shared.
function(cvd_use_pch target donor)
  if(TARGET ${donor})
    target_precompile_headers(${target} REUSE_FROM ${donor})
  elseif(CVD_PCH)
    target_precompile_headers(${target} PRIVATE ${CVD_PCH_HEADERS} ${ARGN})
  endif()
endfunction()

function(cvd_include_root target)
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${dir})
  if(rel MATCHES "^\\.\\.")
    message(FATAL_ERROR "${target}: its folder ${dir} is not under src/")
  endif()
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  # Made afresh at every configure: a header removed leaves no stale link.
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${rel})
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
  foreach(h IN LISTS headers)
    get_filename_component(n ${h} NAME)
    file(CREATE_LINK ${h} ${root}/${rel}/${n} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

function(cvd_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    get_target_property(libs ${t} LINK_LIBRARIES)
    get_target_property(ilibs ${t} INTERFACE_LINK_LIBRARIES)
    foreach(l IN LISTS libs ilibs)
      if(l MATCHES "^cvd_" AND TARGET ${l} AND NOT l IN_LIST seen)
        list(APPEND seen ${l})
        list(APPEND todo ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(cvd_module name)
  cmake_parse_arguments(M "" "" "DEPS;QT" ${ARGN})
  cvd_check_deps(cvd_${name} ${M_DEPS})
  cvd_in_platform(platform)
  if(M_QT AND NOT platform)
    message(FATAL_ERROR "cvd_${name}: only modules under src/platform may use Qt's ${M_QT}")
  endif()
  cvd_qt_targets(qt cvd_${name} ${M_QT})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT srcs)
    message(FATAL_ERROR "cvd_${name}: no sources in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  add_library(cvd_${name} STATIC ${srcs})
  set_property(GLOBAL APPEND PROPERTY CVD_MODULE_TARGETS cvd_${name})
  cvd_include_root(cvd_${name})
  target_link_libraries(cvd_${name} PUBLIC Qt6::Core ${M_DEPS} PRIVATE ${qt})
  target_compile_options(cvd_${name} PRIVATE ${CVD_WARNINGS})
  cvd_use_pch(cvd_${name} cvd_pch_module)
  # With CVD_UNITY a module's sources are compiled CVD_UNITY_BATCH to a
  # translation unit (as the test programs are): their file-local names stay
  # apart, and what they share lives in a header of the module.
  cvd_unity_build(cvd_${name} ${CVD_UNITY} ${CVD_UNITY_BATCH})
endfunction()

# Makes <target> a unity build of <batch> sources to a unit when <on>. GCC
# takes a file included into a unit for a header, and so warns of every
# class in an anonymous namespace that a class of the file holds
# (-Wsubobject-linkage), although the unit is the only translation unit
# that sees it.
function(cvd_unity_build target on batch)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${on} UNITY_BUILD_BATCH_SIZE ${batch})
  if(on AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# The module libraries are compiled in units of several sources when asked
# (-DCVD_UNITY=ON, as the test command and the fuzz build do): a build from
# scratch then parses each module's headers once per unit, about twice as
# fast. A build of one's own keeps a translation unit per source, so an edit
# recompiles one file and a missing include shows.
option(CVD_UNITY "Compile a module library's sources together" OFF)
set(CVD_UNITY_BATCH 8 CACHE STRING "Module sources per unit of a unity build")

# Test programs are built as unity builds (see cvd_tests); -DCVD_TEST_UNITY=OFF
# compiles each test file alone. CVD_TEST_UNITY_BATCH: test files per unit (0:
# every file of a program in one unit).
option(CVD_TEST_UNITY "Compile a test program's files together" ON)
# CVD_TEST_DEBUG_LINES: the test programs keep only line tables in their debug
# information (-g1): backtraces still name files and lines, a debugger shows
# no locals, and the test programs compile about a fifth faster. The test
# command (scripts/test.sh) builds so; a build of one's own keeps full -g.
option(CVD_TEST_DEBUG_LINES "Test programs with line tables only in their debug information" OFF)
set(CVD_TEST_DEBUG_FLAGS "")
if(CVD_TEST_DEBUG_LINES)
  set(CVD_TEST_DEBUG_FLAGS -g1)
endif()
set(CVD_TEST_UNITY_BATCH 8 CACHE STRING "Test files per unit of a unity build (0: all)")

function(cvd_tests name)
  cmake_parse_arguments(T "GUI;OPTIMIZED" "DIR;TIMEOUT" "DEPS;QT" ${ARGN})
  if(CVD_FUZZ)
    return()
  endif()
  cvd_check_deps(test_${name} ${T_DEPS})
  cvd_in_platform(platform)
  if(T_QT AND NOT platform AND NOT name IN_LIST CVD_TESTS_STILL_USING_QT)
    message(FATAL_ERROR "test_${name}: only tests of platform modules may use Qt's ${T_QT}")
  endif()
  cvd_qt_targets(qt test_${name} ${T_QT})
  cmake_path(ABSOLUTE_PATH T_DIR NORMALIZE OUTPUT_VARIABLE dir)
  string(REGEX REPLACE "/$" "" dir "${dir}")
  set_property(GLOBAL APPEND PROPERTY CVD_TEST_DIRS ${dir})
  file(GLOB srcs CONFIGURE_DEPENDS ${T_DIR}/*.cpp ${T_DIR}/*.h)
  if(NOT srcs)
    message(FATAL_ERROR "test_${name}: no test sources in ${T_DIR}")
  endif()
  add_executable(test_${name} ${srcs})
  # Unity build: the test files of a program are compiled together, CVD_TEST_UNITY_BATCH
  # to a translation unit, so the headers they share are parsed once per batch
  # rather than once per file. A test file therefore keeps its file-local names
  # (anonymous namespace, static) apart from its siblings': a clash is fixed by
  # renaming, or by marking that one file SKIP_UNITY_BUILD_INCLUSION in the
  # folder that declares the program.
  cvd_unity_build(test_${name} ${CVD_TEST_UNITY} ${CVD_TEST_UNITY_BATCH})
  # The module headers a test reaches are those of the libraries it links.
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(T_GUI)
    target_link_libraries(test_${name} PRIVATE cvd_testmain_gui ${T_DEPS} ${qt})
  else()
    target_link_libraries(test_${name} PRIVATE cvd_testmain_core ${T_DEPS} ${qt})
  endif()
  target_compile_definitions(test_${name} PRIVATE
    CVD_SOURCE_DIR="${PROJECT_SOURCE_DIR}" CVD_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Test code is compiled without optimisation: it halves the compile time of
  # the test programs (GoogleTest's macros expand into much code), while the
  # libraries under test keep the build type's optimisation. OPTIMIZED: a
  # program whose own code runs as much as the program's (a fault injector
  # that stands in for every file call, folders read and compared after each
  # of thousands of cases) keeps the build type's optimisation too.
  set(testopt -O0)
  if(T_OPTIMIZED)
    set(testopt)
  endif()
  target_compile_options(test_${name} PRIVATE ${testopt} ${CVD_TEST_DEBUG_FLAGS} ${CVD_WARNINGS})
  # An optimised program would refuse the -O0 header of the test programs
  # (a warning at every build): it makes its own.
  if(T_OPTIMIZED)
    cvd_use_pch(test_${name} "" <gtest/gtest.h>)
  else()
    cvd_use_pch(test_${name} cvd_pch_test <gtest/gtest.h>)
  endif()
  # TIMEOUT: seconds a test of this program may take before it is ended
  # (the run's own time-out otherwise). Each test takes a slot of the
  # "cores" the test command offers (scripts/test.sh; ignored by a plain
  # ctest run).
  set(timeout)
  if(T_TIMEOUT)
    set(timeout TIMEOUT ${T_TIMEOUT})
  endif()
  include(GoogleTest)
  gtest_discover_tests(test_${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${timeout} RESOURCE_GROUPS cores:1
    DISCOVERY_TIMEOUT 60)
endfunction()

function(cvd_fuzz name src)
  cmake_parse_arguments(F "" "" "DEPS;QT" ${ARGN})
  cvd_check_deps(fuzz_${name} ${F_DEPS})
  cvd_qt_targets(qt fuzz_${name} ${F_QT})
  add_executable(fuzz_${name} ${src} ${PROJECT_SOURCE_DIR}/fuzz/softcheck_abort.cpp)
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(fuzz_${name} PRIVATE ${CVD_WARNINGS})
  target_link_libraries(fuzz_${name} PRIVATE ${F_DEPS} ${qt})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY CVD_FUZZ_TARGETS fuzz_${name})
endfunction()

#   cvd_add_module(<folder> [<target>...])
#     Adds a module folder. The folder must exist and define the targets
#     named, or at least one target when none are named: a missing folder, a
#     missing dependency or a broken list is an error, never a silently
#     smaller build.
function(cvd_add_module dir)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${dir})
    message(FATAL_ERROR "${dir}: no such module folder")
  endif()
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    message(FATAL_ERROR "${dir} exists but has no CMakeLists.txt")
  endif()
  add_subdirectory(${dir})
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      message(FATAL_ERROR "${dir} does not define ${target}")
    endif()
  endforeach()
  if(NOT ARGN)
    set(pending ${PROJECT_SOURCE_DIR}/${dir})
    set(defined "")
    while(pending)
      list(POP_FRONT pending d)
      get_directory_property(t DIRECTORY ${d} BUILDSYSTEM_TARGETS)
      get_directory_property(sub DIRECTORY ${d} SUBDIRECTORIES)
      list(APPEND defined ${t})
      list(APPEND pending ${sub})
    endwhile()
    if(NOT defined)
      message(FATAL_ERROR "${dir} defines no target")
    endif()
  endif()
endfunction()

# An end-to-end script under a virtual X server, run as
#   bash <script> <program> <cvd_mkdata> <data sources> <output folder> [<helper>...]
# (its screenshots are left in the output folder, this build folder, under
# names of its own). Code 77 skips it. It drives a virtual X server of its
# own and keeps its files in a folder of its own, so it runs beside any other
# test; it mostly waits on the program, so it takes a slot of the test
# command's "displays" rather than of its "cores" (scripts/test.sh).
function(cvd_e2e_test name script)
  # A helper program the script drives beside the program (another
  # workstation, a drag source), named by its target after the script.
  set(helpers)
  foreach(helper IN LISTS ARGN)
    list(APPEND helpers $<TARGET_FILE:${helper}>)
  endforeach()
  add_test(NAME ${name}
    COMMAND bash ${script}
            $<TARGET_FILE:calloverdyne>
            $<TARGET_FILE:cvd_mkdata>
            ${PROJECT_SOURCE_DIR}/data
            ${CMAKE_CURRENT_BINARY_DIR}
            ${helpers})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240 RESOURCE_GROUPS displays:1)
endfunction()
