#pragma once

// The main() of a test whose windows hold HTML engine views: the engine is prepared before the
// application exists, and unloading the last window never ends the run.
#include "common/webbrowser/WebProfile.h"

#include <QApplication>
#include <QTest>

// programName: the program whose engine profile the test uses ("tvb"), or empty for the default.
#define TARVEL_ENGINE_TEST_MAIN(TestClass, programName)                                                                \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        if (QStringLiteral(programName) != QString())                                                                  \
            QCoreApplication::setApplicationName(QStringLiteral(programName));                                         \
        webbrowser::PrepareWebEngine();                                                                                \
        QApplication app(argc, argv);                                                                                  \
        QApplication::setQuitOnLastWindowClosed(false);                                                                \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
