# Runs the file-call check (CHECK, with ARGS) on a tree it must refuse and
# keeps what it says in OUTPUT, for the tests that look for each refusal.
# Fails when the check passes the tree or cannot run.
execute_process(COMMAND ${CHECK} ${ARGS} OUTPUT_FILE ${OUTPUT} ERROR_VARIABLE err RESULT_VARIABLE rc)
file(READ ${OUTPUT} said)
message("${said}")
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed a tree of file calls")
elseif(NOT rc EQUAL 1)
  message(FATAL_ERROR "the check could not run (${rc}): ${err}")
endif()
