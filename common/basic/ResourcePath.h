#pragma once

#include <QString>

namespace basic {

// The folder the installed data files live in, seen from the program folder: "<prefix>/share/tarvel"
// for a program in "<prefix>/bin". Named whether or not it exists.
QString InstalledDataFolder();

// Where a file or folder the programs read (style sheets, the sites file) is found: beside the
// program when it is there (the build, a portable copy), else in the installed data folder. When
// neither has it, the name beside the program, so that what is reported names the usual place.
QString ResourcePath(const QString &name);

} // namespace basic
