#pragma once

#include <QList>

namespace gui {

class Form;

// Process tests cannot look inside a program: with TARVEL_TEST_FORMS naming a file, the program
// rewrites it whenever a window loads or unloads: the form names of the loaded windows, one per
// line, oldest first.
void RecordLoadedForms(const QList<Form *> &forms);

} // namespace gui
