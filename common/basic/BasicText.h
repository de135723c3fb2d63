#pragma once

#include <QString>

namespace basic {

// Basic's Trim: removes leading and trailing blanks (U+0020) only; tabs and other white space stay.
QString TrimBlanks(const QString &text);

} // namespace basic
