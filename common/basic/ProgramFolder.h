#pragma once

#include <QString>

namespace basic {

// The folder of the running program, without a trailing "/" (except the root itself). Files kept
// beside the program are named by appending "/name" to it.
QString ProgramFolder();

} // namespace basic
