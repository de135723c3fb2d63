# The choice of an ICO file's pictures before any is decoded: arbitrary bytes as an .ico file. Seed
# it with the .ico files of the icon tests.
tarvel_add_fuzzer(fuzz_ico ${CMAKE_CURRENT_LIST_DIR}/fuzz_ico.cpp tarvel_shell)
