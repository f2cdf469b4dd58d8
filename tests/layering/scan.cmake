cmake_minimum_required(VERSION 3.25)
# cmake -DSOURCE_DIR=... -P scan.cmake
# Sources above the platform must not reach Qt's Gui, Widgets or PrintSupport
# through the module path (<QtGui/QPainter>, <QtWidgets>): the QtCore include
# root holds those folders too. The platform, its tests (tests/<folder> of a
# platform folder), the fuzz targets and the benchmarks may.
file(GLOB platform_folders RELATIVE ${SOURCE_DIR}/src/platform ${SOURCE_DIR}/src/platform/*)
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp
  ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp
  ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp)
set(bad "")
foreach(f IN LISTS sources)
  if(f MATCHES "^src/platform/")
    continue()
  endif()
  if(f MATCHES "^tests/([^/]+)/" AND CMAKE_MATCH_1 IN_LIST platform_folders)
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]Qt(Gui|Widgets|PrintSupport)")
  foreach(l IN LISTS lines)
    list(APPEND bad "${f}: ${l}")
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "Qt's Gui, Widgets or PrintSupport named above the platform:\n${text}")
endif()
