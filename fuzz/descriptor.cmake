# Object descriptors as they come from layout.dbf: any 80 characters, the
# kinds' columns, a record's slots loaded and written back.
cvd_fuzz(descriptor ${CMAKE_CURRENT_SOURCE_DIR}/descriptor_fuzz.cpp DEPS cvd_editorcore)
