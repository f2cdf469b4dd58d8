# The .ntx reader and the index key grammar; the two sources are compiled in
# directly so that the target does not depend on the rest of the table engine.
cvd_fuzz(ntx ${CMAKE_CURRENT_SOURCE_DIR}/ntx_fuzz.cpp DEPS Qt6::Core)
target_sources(fuzz_ntx PRIVATE
  ${PROJECT_SOURCE_DIR}/src/platform/dbf/ntx.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/dbf/keyexpr.cpp)
