cmake_minimum_required(VERSION 3.25)
# cmake -DBUILD_DIR=... -DTARGET=... -DHEADER=... -P expect_fail.cmake
# Builds TARGET and passes when the build fails only because HEADER is not on
# the include path.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "${TARGET} compiled: ${HEADER} is within its reach")
endif()
string(REGEX MATCHALL "[^\n]*error:[^\n]*" errors "${out}")
list(LENGTH errors count)
if(NOT out MATCHES "${HEADER}: No such file or directory" OR NOT count EQUAL 1)
  message(FATAL_ERROR "${TARGET} failed for another reason than a missing ${HEADER}:\n${out}")
endif()
message(STATUS "${HEADER} is out of ${TARGET}'s reach, as it should be")
