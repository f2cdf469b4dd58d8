# Names from tables and settings through the file layer: resolution against a
# small data folder, the ".." rule and the file specification's split.
cvd_fuzz(paths ${CMAKE_CURRENT_SOURCE_DIR}/paths_fuzz.cpp DEPS cvd_files)
