cmake_minimum_required(VERSION 3.25)
# cmake -DNM=... -DPROGRAM=... -P no_test_hooks.cmake
# The program carries no test code: the scripted answers, recordings, hooks
# and table access the tests use live in the test support (tests/support),
# and none of the names test code goes by is among the symbols the program
# defines. Those names take these forms:
#   ...ForTests, ...ForTest     what only tests may call (KindTableForTests::remove)
#   ...Test, ...Tests, ...TestX a test's class, namespace or hook
#                               (TestKinds, GuiTest::, DbSetTestHook, setTestHook)
#   ...Testing                  a test namespace (ScanTesting::, LayoutTesting::)
#   TESTX...                    a test support class (TESTSEAMS, TESTJOB)
#   testing::, testsupport::    GoogleTest's and the support's namespaces
#   xxxhook::                   the support's hook namespaces (dbhook::)
#   ScriptedAnswerer, ScriptedGui  the support's answerer of the GUI layer
# Only defined symbols count: the libraries' own names the program calls
# (Qt's QWidget::testAttribute) are not the program's.
execute_process(COMMAND ${NM} -C --defined-only ${PROGRAM} OUTPUT_VARIABLE symbols ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR symbols STREQUAL "")
  message(FATAL_ERROR "cannot list the symbols of ${PROGRAM}: ${err}")
endif()
string(APPEND symbols "\n")
set(forms
  "Tests?[^a-z]"
  "Testing"
  "[^A-Za-z0-9_]TEST[A-Z]"
  "[^A-Za-z_]testing::"
  "[^A-Za-z_]testsupport::"
  "[^A-Za-z_][a-z]+hook::"
  "Scripted(Answerer|Gui)")
list(JOIN forms "|" names)
string(REGEX MATCHALL "[^\n]*(${names})[^\n]*" bad "${symbols}")
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "test code in ${PROGRAM}:\n${text}")
endif()
message(STATUS "no test code among the symbols of ${PROGRAM}")
