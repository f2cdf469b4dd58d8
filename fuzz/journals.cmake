# The journals of the table engine (a change's journal and its pointers, a
# replacement's and a move's journals): read as bytes, then met by the
# opening of a table beside them.
cvd_fuzz(journals ${CMAKE_CURRENT_SOURCE_DIR}/journals_fuzz.cpp DEPS cvd_dbf)
