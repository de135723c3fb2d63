/*
 * Takes the download requests of the shared engine profile. requested checks the limit and the
 * folder, picks a free file name, accepts the download and ties a progress window to it. The
 * finish signal closes that window and calls ended, which lowers the active count and reports the
 * outcome. Every message goes through tell, which queues it and drops a duplicate still waiting;
 * tellNext then shows the queue one box at a time from the event loop.
 */
#include "browser/pages/FileDownloads.h"

#include "browser/base/PageFrame.h"
#include "browser/base/basExplorer.h"
#include "browser/base/modStuff.h"
#include "common/gui/MessageBox.h"
#include "common/webbrowser/WebProfile.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <algorithm>

namespace browser {
namespace {

const QString DoneTitle = QStringLiteral("Download Complete");
const QString FailedTitle = QStringLiteral("Download Failed");

// The name in the folder: the site's own, or with " (2)", " (3)" ... before its extension when a
// file of that name is there already.
QString unusedName(const QDir &folder, const QString &name)
{
    // Example: with "map.zip" and "map (2).zip" present, the loop tries "map (2).zip" and then
    // returns "map (3).zip"; a name without an extension gets no trailing dot.
    if (!folder.exists(name))
        return name;
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        if (!folder.exists(candidate))
            return candidate;
    }
}

// How far a file is, for its window's bar and title.
void showProgress(QProgressDialog *window, QWebEngineDownloadRequest *download)
{
    const qint64 total = download->totalBytes();
    const qint64 received = download->receivedBytes();
    if (total > 0) {
        // Per-mille steps give a finer bar than per cent, and the value is held at 999 so the bar
        // never shows full while bytes still come. Example: 512 of 2048 bytes sets 250 and titles
        // the window "25% of" the name.
        window->setMaximum(1000);
        window->setValue(int(std::clamp<qint64>(received * 1000 / total, 0, 999)));
        window->setWindowTitle(
            QStringLiteral("%1% of %2").arg(received * 100 / total).arg(download->downloadFileName()));
    } else {
        // Of unknown size: the bar goes to and fro.
        window->setMaximum(0);
        window->setWindowTitle(download->downloadFileName());
    }
}

} // namespace

FileDownloads::FileDownloads(QObject *parent) : QObject(parent) { }

void FileDownloads::Start()
{
    // The static guard makes later calls return at once; the object is parented to the profile, so
    // it lives as long as the profile does.
    static QPointer<FileDownloads> downloads;
    if (downloads)
        return;
    QWebEngineProfile *profile = webbrowser::WebEngineProfile();
    downloads = new FileDownloads(profile);
    connect(profile, &QWebEngineProfile::downloadRequested, downloads, &FileDownloads::requested);
}

QString FileDownloads::Folder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

void FileDownloads::requested(QWebEngineDownloadRequest *download)
{
    // Only a fresh request is handled; a download that is already accepted or cancelled is left
    // alone.
    if (download->state() != QWebEngineDownloadRequest::DownloadRequested)
        return;
    const QString name = download->downloadFileName();
    // A refused download is cancelled and the count is left unchanged, because only accepted
    // downloads are counted.
    if (m_active >= MaxAtOnce) {
        download->cancel();
        tell(QStringLiteral("Too many files were being saved at once: a file was not saved."), gui::MB_ICONEXCLAMATION,
             FailedTitle);
        return;
    }
    const QDir folder(Folder());
    if (!QDir().mkpath(folder.path()) || !QFileInfo(folder.path()).isWritable()) {
        download->cancel();
        tell(QStringLiteral("The file %1 could not be saved: the download folder %2 cannot be written to.")
                 .arg(name, QDir::toNativeSeparators(folder.path())),
             gui::MB_ICONEXCLAMATION, FailedTitle);
        return;
    }
    download->setDownloadDirectory(folder.path());
    // QFileInfo::fileName keeps only the last part of the site's name, so the file lands in the
    // download folder itself.
    download->setDownloadFileName(unusedName(folder, QFileInfo(name).fileName()));
    ++m_active;

    // Shown only for a file that takes a while.
    auto *window = new QProgressDialog(
        QStringLiteral("Saving %1\nfrom %2").arg(download->downloadFileName(), download->url().host()),
        QStringLiteral("Cancel"), 0, 0, basExplorer::FrameRef.data());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::NonModal);
    window->setAutoClose(false);
    window->setAutoReset(false);
    window->setMinimumDuration(500);
    showProgress(window, download);
    connect(window, &QProgressDialog::canceled, download, &QWebEngineDownloadRequest::cancel);
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, window,
            [window, download] { showProgress(window, download); });
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, window, download] {
        if (!download->isFinished())
            return;
        window->close();
        ended(download);
    });
    download->accept();
}

void FileDownloads::ended(QWebEngineDownloadRequest *download)
{
    // A cancelled download also finishes and reaches the default case, so the count drops once for
    // every accepted download.
    --m_active;
    const QString path = QDir::toNativeSeparators(
        QDir(download->downloadDirectory()).filePath(download->downloadFileName()));
    switch (download->state()) {
    case QWebEngineDownloadRequest::DownloadCompleted:
        tell(QStringLiteral("The file has been saved:\r\n%1").arg(path), gui::MB_ICONINFORMATION, DoneTitle);
        break;
    case QWebEngineDownloadRequest::DownloadInterrupted:
        tell(QStringLiteral("The file %1 could not be saved: %2")
                 .arg(download->downloadFileName(), download->interruptReasonString()),
             gui::MB_ICONEXCLAMATION, FailedTitle);
        break;
    default:
        // Stopped by the player: nothing to say.
        break;
    }
}

void FileDownloads::tell(const QString &prompt, int style, const QString &title)
{
    // Only messages still waiting or on screen are compared, so the same text can be told again
    // once its box has closed.
    for (const Message &waiting : std::as_const(m_messages)) {
        if (waiting.prompt == prompt && waiting.title == title)
            return;
    }
    m_messages.append({prompt, style, title});
    // m_telling marks that a tellNext is scheduled or running; without it, each new message would
    // start its own chain of boxes.
    if (!m_telling)
        QTimer::singleShot(0, this, &FileDownloads::tellNext);
    m_telling = true;
}

void FileDownloads::tellNext()
{
    if (m_messages.isEmpty()) {
        m_telling = false;
        return;
    }
    // It stays in the list while its box is open, so that the same message is not queued again.
    const Message message = m_messages.constFirst();
    modStuff::MsgBox(message.prompt, message.style, message.title);
    m_messages.removeFirst();
    // The next box is scheduled rather than shown at once, so it opens from the event loop; the
    // chain ends at the empty check, which clears m_telling.
    QTimer::singleShot(0, this, &FileDownloads::tellNext);
}

} // namespace browser
