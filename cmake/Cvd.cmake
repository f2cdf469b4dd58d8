# Helpers shared by every module folder.
#
#   cvd_module(<name> [DEPS <targets>...])
#     Builds every *.cpp of the calling folder (not recursive) into the static
#     library cvd_<name>; the folder is on the include path of its users as
#     <module>/..., e.g. #include "platform/dbf/dbf.h".
#
#   cvd_tests(<name> DIR <folder> [GUI] [DEPS <targets>...])
#     Builds every *.cpp of <folder> into the test program test_<name> with
#     GoogleTest and registers its tests with CTest. GUI links the main that
#     creates a QApplication on the offscreen platform.
include_guard(GLOBAL)

function(cvd_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(cvd_${name} STATIC ${srcs})
  target_include_directories(cvd_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(cvd_${name} PUBLIC Qt6::Core ${M_DEPS})
  target_compile_options(cvd_${name} PRIVATE -Wall -Wextra)
endfunction()

function(cvd_tests name)
  cmake_parse_arguments(T "GUI" "DIR" "DEPS" ${ARGN})
  if(CVD_FUZZ)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${T_DIR}/*.cpp ${T_DIR}/*.h)
  add_executable(test_${name} ${srcs})
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  if(T_GUI)
    target_link_libraries(test_${name} PRIVATE cvd_testmain_gui ${T_DEPS})
  else()
    target_link_libraries(test_${name} PRIVATE cvd_testmain_core ${T_DEPS})
  endif()
  target_compile_definitions(test_${name} PRIVATE
    CVD_SOURCE_DIR="${PROJECT_SOURCE_DIR}" CVD_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(test_${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

#   cvd_fuzz(<name> <source> [DEPS <targets>...])
#     A libFuzzer target fuzz_<name>, built only with -DCVD_FUZZ=ON and clang.
function(cvd_fuzz name src)
  cmake_parse_arguments(F "" "" "DEPS" ${ARGN})
  add_executable(fuzz_${name} ${src})
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(fuzz_${name} PRIVATE ${F_DEPS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endfunction()
