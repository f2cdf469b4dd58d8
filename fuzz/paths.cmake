# Names from tables and settings through the file layer: resolution against a
# small data folder, the ".." rule and FILESPEC's split.
cvd_fuzz(paths ${CMAKE_CURRENT_SOURCE_DIR}/paths_fuzz.cpp DEPS cvd_files)
