# The .ntx reader and the index key grammar (built into the table engine).
cvd_fuzz(ntx ${CMAKE_CURRENT_SOURCE_DIR}/ntx_fuzz.cpp DEPS cvd_dbf)
