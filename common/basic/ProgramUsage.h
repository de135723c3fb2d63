#pragma once

namespace basic {

// Answers "--help" (the usage text) and, when a program name is given, "--version" on the standard
// output before the program starts anything: no display, no engine, no window. True when one of
// them was answered, and the program should then end with status 0.
bool AnswerUsageOptions(int argc, char *argv[], const char *usage, const char *versionedName = nullptr);

} // namespace basic
