# The play-list file reader: arbitrary bytes as a play-list file.
tarvel_add_fuzzer(fuzz_playlist ${CMAKE_CURRENT_LIST_DIR}/fuzz_playlist.cpp launcher_lib)
