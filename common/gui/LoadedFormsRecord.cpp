#include "common/gui/LoadedFormsRecord.h"

#include "common/gui/Form.h"

#include <QSaveFile>

namespace gui {

void RecordLoadedForms(const QList<Form *> &forms)
{
    static const QString path = qEnvironmentVariable("TARVEL_TEST_FORMS");
    if (path.isEmpty())
        return;
    QByteArray lines;
    for (const Form *form : forms)
        lines += form->objectName().toUtf8() + '\n';
    // Whole or not at all: the test reads it at any moment.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(lines);
        file.commit();
    }
}

} // namespace gui
