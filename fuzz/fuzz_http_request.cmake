# The HTTP request reader of the local game site and of the one-shot post page: arbitrary bytes as
# what a peer sends on a connection.
tarvel_add_fuzzer(fuzz_http_request ${CMAKE_CURRENT_LIST_DIR}/fuzz_http_request.cpp tarvel_http)
