cmake_minimum_required(VERSION 3.25)
# cmake -DSOURCE_DIR=... -P forms.cmake
# One form of include for the project's own headers, "module/header.h", in
# every source of src, tests, tools, bench and fuzz:
#  - no project header in the <...> form (a header found under src/, tests/
#    or beside the including file);
#  - no path through "../" or "./": a path relative to the including file
#    reaches any folder, past the include roots the compiler holds;
#  - in src, a project header is named with its module's folder;
#  - the services object's header (app/services.h, which names every seam
#    of the program) only in src/app, its tests and the test mains; test and fuzz code
#    writes a seam through support/seams.h.
# The layering tests' own fixtures (tests/layering/refused, order_fixture)
# break these rules on purpose and are left out.
set(bad "")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp
  ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp
  ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp
  ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.c
  ${SOURCE_DIR}/fuzz/*.h ${SOURCE_DIR}/fuzz/*.cpp)
foreach(f IN LISTS sources)
  if(f MATCHES "^tests/layering/(refused|order_fixture)/")
    continue()
  endif()
  get_filename_component(here ${SOURCE_DIR}/${f} DIRECTORY)
  file(STRINGS ${SOURCE_DIR}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(l IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"][^>\"]*[>\"]).*" "\\1" form "${l}")
    string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" path "${form}")
    if(form MATCHES "^<")
      if(EXISTS ${SOURCE_DIR}/src/${path} OR EXISTS ${SOURCE_DIR}/tests/${path} OR EXISTS ${here}/${path})
        list(APPEND bad "${f}: #include ${form}: a project header in the <...> form")
      endif()
      continue()
    endif()
    if(path MATCHES "(^|/)\\.\\.?/")
      string(REGEX MATCH "\\.\\.?/" through "${path}")
      list(APPEND bad "${f}: #include ${form}: a path through \"${through}\"")
      continue()
    endif()
    if(f MATCHES "^src/" AND NOT path MATCHES "/")
      list(APPEND bad "${f}: #include ${form}: a header of src without its module's folder")
    endif()
    if(path STREQUAL "app/services.h" AND NOT f MATCHES "^src/app/" AND NOT f MATCHES "^tests/(app/|main_[a-z]+\\.(cpp|h)$)")
      list(APPEND bad "${f}: #include ${form}: the services object outside src/app, its tests and the test mains")
    endif()
  endforeach()
endforeach()
if(bad)
  # One line each, as written (an error message would be wrapped).
  foreach(b IN LISTS bad)
    message(NOTICE "${b}")
  endforeach()
  list(LENGTH bad n)
  message(FATAL_ERROR "${n} includes in a form other than \"module/header.h\" (listed above)")
endif()
