# The cache entry header reader: arbitrary bytes as an entry's first file.
tarvel_add_fuzzer(fuzz_cache_entry ${CMAKE_CURRENT_LIST_DIR}/fuzz_cache_entry.cpp tarvel_webcache)
