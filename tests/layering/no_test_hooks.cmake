cmake_minimum_required(VERSION 3.25)
# cmake -DNM=... -DPROGRAM=... -DHOOKS=name,name -P no_test_hooks.cmake
# The program carries no test hook: the scripted answers, recordings and
# helpers the tests use live in the test-support library, and none of their
# names appears among the program's symbols.
execute_process(COMMAND ${NM} -C ${PROGRAM} OUTPUT_VARIABLE symbols ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR symbols STREQUAL "")
  message(FATAL_ERROR "cannot list the symbols of ${PROGRAM}: ${err}")
endif()
string(REPLACE "," "|" names "${HOOKS}")
string(REGEX MATCHALL "[^\n]*(${names})[^\n]*" bad "${symbols}")
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "test hooks in ${PROGRAM}:\n${text}")
endif()
