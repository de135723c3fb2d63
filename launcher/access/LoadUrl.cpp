// Opening a plain address in the desktop's default web browser.
#include "launcher/access/LoadUrl.h"

#include "launcher/shell/basRegistry.h"

#include "common/gui/MessageBox.h"
#include "common/basic/RuntimeError.h"
#include "common/platform/shell/Shell.h"

#include <QFileInfo>

namespace launcher::basExplorer {

void LoadUrl(const QString &address)
{
    try {
        const QString command = basRegistry::QueryValue(platform::HKEY_CLASSES_ROOT,
                                                        QStringLiteral("\\htmlfile\\shell\\open\\command"), QString())
                                    .toString();
        // The command starts with the browser's path in double quotes.
        const QString rest = command.mid(1);
        const qsizetype quote = rest.indexOf(QLatin1Char('"'));
        if (command.isEmpty() || quote < 0)
            throw platform::RuntimeError(platform::ErrInvalidProcedureCall,
                                         QStringLiteral("Invalid procedure call or argument"));
        const QString program = rest.left(quote);
        if (QFileInfo(program).isFile())
            platform::ShellExecute(QStringLiteral("open"), program, address);
        else
            platform::ShellExecute(QString(), address);
    } catch (const platform::RuntimeError &error) {
        platform::ShowMessageBox(platform::ErrText(error), platform::MB_ICONSTOP, QStringLiteral("Error in LoadUrl()"));
    }
}

} // namespace launcher::basExplorer
