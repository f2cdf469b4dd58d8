# Picture decoders: PCX, packed device-independent bitmaps, and the generic
# entry point that routes files to them and to Qt's readers.
cvd_fuzz(pictures ${CMAKE_CURRENT_SOURCE_DIR}/pictures_fuzz.cpp QT Gui DEPS cvd_draw)
