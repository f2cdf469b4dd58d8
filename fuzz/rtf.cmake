cvd_fuzz(rtf ${CMAKE_CURRENT_SOURCE_DIR}/rtf_fuzz.cpp DEPS cvd_rich)
