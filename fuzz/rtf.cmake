cvd_fuzz(rtf ${CMAKE_CURRENT_SOURCE_DIR}/rtf_fuzz.cpp QT Gui DEPS cvd_rich)
