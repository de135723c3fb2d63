# The PE icon reader: arbitrary bytes as an .exe/.dll. Seed it with the PE files of the icon tests.
tarvel_add_fuzzer(fuzz_pe_icons ${CMAKE_CURRENT_LIST_DIR}/fuzz_pe_icons.cpp tarvel_shell)
