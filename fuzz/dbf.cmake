# The table reader: a table and its memo file cut from one input, opened,
# navigated, read field by field, copied and indexed.
cvd_fuzz(dbf ${CMAKE_CURRENT_SOURCE_DIR}/dbf_fuzz.cpp DEPS cvd_dbf)
