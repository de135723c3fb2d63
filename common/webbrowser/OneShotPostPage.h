#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace webbrowser {

// Hands a form post to the desktop's default web browser without writing the form data anywhere:
// a page on 127.0.0.1 at a random port and a random path, served once, holds a form with the data
// that posts itself to the target. The page is gone after it was served or after 60 seconds.
class OneShotPostPage final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OneShotPostPage)

public:
    static constexpr int LifetimeMs = 60 * 1000;

    // Starts serving the page for an http(s) target; the object deletes itself when done. Returns
    // the page's address, or an empty address when the page cannot be served.
    static QUrl Serve(const QUrl &target, const QByteArray &postData, QObject *parent = nullptr);

    // As Serve, but hands back the page (null when it cannot be served), so that a caller whose
    // browser never came can take it down at once.
    static OneShotPostPage *Start(const QUrl &target, const QByteArray &postData, QObject *parent = nullptr);

    // The page's address: http://127.0.0.1:<port>/<random path>.
    QUrl address() const;

    // Takes the page down now: nothing more is served, the form data is wiped, and the object
    // deletes itself.
    void withdraw();

    // The HTML of the self-posting page (form data given as application/x-www-form-urlencoded).
    static QByteArray PageHtml(const QUrl &target, const QByteArray &postData);

private:
    OneShotPostPage(QUrl target, QByteArray postData, QObject *parent);
    bool listen();
    void accept();
    void answer(QTcpSocket *socket);

    QTcpServer *m_server = nullptr;
    QTimer m_lifetime;
    QUrl m_target;
    QByteArray m_postData;
    QByteArray m_path;
    bool m_served = false;
};

} // namespace webbrowser
