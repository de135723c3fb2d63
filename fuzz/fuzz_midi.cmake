# The MIDI file reader: arbitrary bytes as a .mid file (plain or RIFF RMID).
tarvel_add_fuzzer(fuzz_midi ${CMAKE_CURRENT_LIST_DIR}/fuzz_midi.cpp tarvel_media)
