#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWebEngineDownloadRequest;

namespace browser {

// Saves the files that pages lead to (a link to a file, an answer to be saved rather than shown) in
// the user's download folder, under the name the site gives, made unique there. While a file comes,
// a small window shows how far it is and can stop it; when it is saved, or cannot be, a box says so.
// The boxes come one at a time and never from inside the engine's report; the same message waiting
// twice is told once, so a page that asks for files without end cannot pile boxes up.
class FileDownloads final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileDownloads)

public:
    // At most this many files come at once; further ones are refused until one is done.
    static constexpr int MaxAtOnce = 3;

    // Starts saving the downloads of the program's engine profile; once per process (later calls do
    // nothing).
    static void Start();

    // The folder files are saved in: the desktop's download folder, else the home folder.
    static QString Folder();

private:
    explicit FileDownloads(QObject *parent);
    void requested(QWebEngineDownloadRequest *download);
    void ended(QWebEngineDownloadRequest *download);
    void tell(const QString &prompt, int style, const QString &title);
    void tellNext();

    int m_active = 0;
    struct Message
    {
        QString prompt;
        int style = 0;
        QString title;
    };
    QList<Message> m_messages;
    bool m_telling = false;
};

} // namespace browser
