# Files dropped on or chosen for a picture of a layout: told by their content
# (BMP, JPG, PCX, TIF, PNG) before they are decoded; and the names a scanned
# picture is saved under (the one rule of both scans).
cvd_fuzz(images ${CMAKE_CURRENT_SOURCE_DIR}/images_fuzz.cpp QT Gui DEPS cvd_fieldscore cvd_librarycore cvd_draw)
