tarvel_add_fuzzer(fuzz_frame ${CMAKE_CURRENT_LIST_DIR}/fuzz_frame.cpp tarvel_protocol tarvel_windows)
