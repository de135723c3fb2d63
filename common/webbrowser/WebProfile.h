#pragma once

#include <QString>

class QWebEngineProfile;

namespace webbrowser {

// Each program keeps its own persistent engine profile, named after the program
// (QCoreApplication::applicationName(): "qellauncher", "tvb"): local storage and cookies under
// $XDG_DATA_HOME/tarvel/<program>/, the disk cache under $XDG_CACHE_HOME/tarvel/<program>/.
// The engine keeps its sandbox unless the environment turns it off (QTWEBENGINE_DISABLE_SANDBOX).

// Call before the QApplication is constructed: the engine shares OpenGL contexts with Qt.
void PrepareWebEngine();

// The program's profile, created on first use; it lives until the application object goes.
QWebEngineProfile *WebEngineProfile();

// The folders of a program's profile (default: this program's).
QString WebEngineCacheFolder(const QString &program = {});
QString WebEngineStorageFolder(const QString &program = {});

} // namespace webbrowser
