#pragma once

// The benchmarks' anchor: a process that is nothing but an engine view of a given size showing a page.
#include <QApplication>
#include <QSize>
#include <QUrl>
#include <QWebEngineView>

inline int ShowBareEngineView(int argc, char *argv[], const QString &url, QSize size)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    view.resize(size);
    view.load(QUrl(url));
    view.show();
    return app.exec();
}
