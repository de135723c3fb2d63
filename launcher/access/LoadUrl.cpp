// Opening a plain address in the desktop's default web browser.
#include "launcher/access/LoadUrl.h"

#include "launcher/base/basRegistry.h"

#include "common/basic/RuntimeError.h"
#include "common/gui/MessageBox.h"
#include "common/platform/shell/Shell.h"

#include <QFileInfo>

namespace launcher::basExplorer {

// Reads the registry's open command for htmlfile and takes the text after the first character, up
// to the next double quote, as the program. For example, "\"C:\\B\\b.exe\" -nohome" gives
// C:\B\b.exe.
BrowserStart OpenInDefaultBrowser(const QString &address)
{
    const QString command = basRegistry::QueryValue(platform::HKEY_CLASSES_ROOT,
                                                    QStringLiteral("\\htmlfile\\shell\\open\\command"), QString())
                                .toString();
    // The command starts with the browser's path in double quotes.
    const QString rest = command.mid(1);
    const qsizetype quote = rest.indexOf(QLatin1Char('"'));
    // An empty command, or one with no closing quote after its first character, gives
    // NoBrowserCommand before anything is started.
    if (command.isEmpty() || quote < 0)
        return BrowserStart::NoBrowserCommand;
    const QString program = rest.left(quote);
    // When the path is not an existing file, the address goes to platform::OpenAddress instead.
    // Either route ends as only Started or NotStarted.
    const bool started = QFileInfo(program).isFile() ? platform::StartProgram(program, {address}).started()
                                                     : platform::OpenAddress(address);
    return started ? BrowserStart::Started : BrowserStart::NotStarted;
}

void LoadUrl(const QString &address)
{
    try {
        // Both failure cases are turned into a RuntimeError so that the one catch below reports
        // them.
        switch (OpenInDefaultBrowser(address)) {
        case BrowserStart::Started:
            break;
        case BrowserStart::NoBrowserCommand:
            throw basic::RuntimeError(basic::ErrInvalidProcedureCall,
                                      QStringLiteral("Invalid procedure call or argument"));
        case BrowserStart::NotStarted:
            throw basic::RuntimeError(basic::ErrFileNotFound,
                                      QStringLiteral("File not found: no web browser could be started for ") + address);
        }
    } catch (const basic::RuntimeError &error) {
        // A failure reaches the user only as this stop message box. LoadUrl itself returns nothing
        // to its caller.
        gui::ShowMessageBox(basic::ErrText(error), gui::MB_ICONSTOP, QStringLiteral("Error in LoadUrl()"));
    }
}

} // namespace launcher::basExplorer
