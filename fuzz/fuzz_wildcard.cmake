# Wildcard patterns: arbitrary bytes as a text and a pattern.
tarvel_add_fuzzer(fuzz_wildcard ${CMAKE_CURRENT_LIST_DIR}/fuzz_wildcard.cpp tarvel_history)
