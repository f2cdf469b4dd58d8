# Object descriptors as they come from layout.dbf: any 80 characters, the
# kinds' columns, a record's slots loaded and written back.
cvd_fuzz(descriptor ${CMAKE_CURRENT_SOURCE_DIR}/descriptor_fuzz.cpp QT Gui DEPS cvd_editorcore cvd_layout cvd_fields)
