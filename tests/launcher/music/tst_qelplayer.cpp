// The player window's dialogs and play-list buttons: what each dialog is asked (title, filter,
// switches, starting path), what a chosen, cancelled or vanished file does to the lists, the file and
// the "LastPlayList" setting; the real dialog starting with the play list path; the layout.
#include "launcher/music/frmQelPlayer.h"

#include "launcher/base/LauncherSettings.h"
#include "launcher/music/MP3Class.h"
#include "launcher/music/MusicControl.h"
#include "launcher/music/PlayerList.h"

#include "common/basic/RuntimeError.h"
#include "common/gui/FileDialogs.h"
#include "common/gui/PictureBox.h"
#include "tests/common/media/NullSink.h"
#include "tests/support/BoxRecorder.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace launcher;
using basDialogs::FileDialogRequest;

namespace {

// Answers every dialog with the next answer and keeps what it was asked.
class DialogRecorder
{
public:
    DialogRecorder()
    {
        m_previous = basDialogs::SetFileDialogPresenter([this](const FileDialogRequest &request) {
            requests << request;
            return answers.isEmpty() ? std::nullopt : answers.takeFirst();
        });
    }
    ~DialogRecorder() { basDialogs::SetFileDialogPresenter(std::move(m_previous)); }

    QList<FileDialogRequest> requests;
    QList<std::optional<QString>> answers;

private:
    basDialogs::FileDialogPresenter m_previous;
};

// WCAG's relative luminance of an sRGB colour, and the contrast ratio of two colours (1 to 21).
double luminance(QRgb colour)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

double contrast(QRgb one, QRgb other)
{
    const double a = luminance(one), b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The lowest contrast between the text's colour and the bar behind it, for each part of the bar
// that the text crosses (the gradient, the black cover). The text's colour in a part is the drawn
// pixel that stands out most from what was there; what is behind it, every pixel of the bar without
// the text inside the box around the text's pixels in that part. 0 when no text was drawn at all.
double lowestTextContrast(const QImage &withText, const QImage &withoutText, QString *where)
{
    double lowest = 21;
    bool drawn = false;
    for (const bool onCover : {false, true}) {
        const auto inPart = [&](int x, int y) {
            return (withoutText.pixel(x, y) & 0xFFFFFF) == 0 ? onCover : !onCover;
        };
        QRect box;
        QRgb ink = 0;
        double inkContrast = 0;
        for (int y = 0; y < withText.height(); ++y) {
            for (int x = 0; x < withText.width(); ++x) {
                if (withText.pixel(x, y) == withoutText.pixel(x, y) || !inPart(x, y))
                    continue;
                box |= QRect(x, y, 1, 1);
                const double c = contrast(withText.pixel(x, y), withoutText.pixel(x, y));
                if (c > inkContrast) {
                    inkContrast = c;
                    ink = withText.pixel(x, y);
                }
            }
        }
        if (box.isEmpty())
            continue;
        drawn = true;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const double c = contrast(ink, withoutText.pixel(x, y));
                if (inPart(x, y) && c < lowest) {
                    lowest = c;
                    *where = QStringLiteral("text #%1 on #%2 at %3,%4")
                                 .arg(ink & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                 .arg(withoutText.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                 .arg(x)
                                 .arg(y);
                }
            }
        }
    }
    return drawn ? lowest : 0;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestQelPlayer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        NullSink::PointAtNoServer();
        QVERIFY(m_dir.isValid());
    }

    void filterConversion()
    {
        QCOMPARE(basDialogs::ConvertFilter("Text File (*.txt)|*.txt"), (QStringList {"Text File (*.txt)", "*.txt"}));
        QCOMPARE(basDialogs::ConvertFilter("A: b|*.a"), (QStringList {"A", " b", "*.a"}));
        QCOMPARE(basDialogs::ConvertFilter(""), QStringList());
        QCOMPARE(basDialogs::NameFilters(basDialogs::ConvertFilter(frmQelPlayer::MusicFilter)),
                 (QStringList {"MP3 (*.mp3)", "MIDI (*.mid)", "WMA (*.wma)"}));
        QCOMPARE(basDialogs::NameFilters({"Pictures", "*.png;*.ico"}), QStringList {"Pictures (*.png *.ico)"});
    }

    void flagsAndCancel()
    {
        DialogRecorder dialogs;
        QString path = "/start/here.txt";
        QVERIFY(!basDialogs::ChooseFileToOpen(path, "T", true, false, true, true, "a|*.a", 1, "/f", "ext", nullptr,
                                              0x20 | 0x40 | 0x80000));
        QCOMPARE(path, QString());
        QCOMPARE(dialogs.requests[0].flags, 0x1005 | 0x80000);
        QCOMPARE(dialogs.requests[0].path, QString("/start/here.txt"));
        QCOMPARE(dialogs.requests[0].startFolder, QString("/f"));
        QCOMPARE(dialogs.requests[0].defaultExtension, QString("ext"));
        dialogs.answers << QString("/chosen.txt");
        path.clear();
        QVERIFY(basDialogs::ChooseFileToSave(path, "T", true, "a|*.a", 1, QString(), QString()));
        QCOMPARE(path, QString("/chosen.txt"));
        QCOMPARE(dialogs.requests[1].flags, 0x6);
        QVERIFY(dialogs.requests[1].save);
        // The file buffer takes 260 characters; one more does not fit.
        path = QString(260, 'x');
        QVERIFY(!basDialogs::ChooseFileToSave(path, "T", true, "", 1, QString(), QString()));
        QCOMPARE(dialogs.requests.size(), 3);
        QCOMPARE(dialogs.requests[2].path, QString(260, 'x'));
        path = QString(261, 'x');
        QVERIFY_THROWS_EXCEPTION(basic::RuntimeError,
                                 basDialogs::ChooseFileToSave(path, "T", true, "", 1, QString(), QString()));
        QCOMPARE(dialogs.requests.size(), 3);
    }

    void addOpenSaveClear()
    {
        BoxRecorder boxes;
        DialogRecorder dialogs;
        QListWidget hubList;
        MusicControl music(&hubList, nullptr);
        music.CreateEngine();
        music.PlayListPath = m_dir.filePath("first.txt");
        music.ShowPlayer();
        frmQelPlayer *player = music.Player();

        const QString song = m_dir.filePath("song.mp3");
        QFile(song).open(QIODevice::WriteOnly);
        dialogs.answers << song << m_dir.filePath("gone.mp3") << std::nullopt;
        player->cmdButton_Click(0);
        player->cmdButton_Click(0);
        player->cmdButton_Click(0);
        QCOMPARE(player->Entries(), QStringList {song});
        QCOMPARE(dialogs.requests[0].title, QString("Music File"));
        QCOMPARE(dialogs.requests[0].filter, basDialogs::ConvertFilter(frmQelPlayer::MusicFilter));
        QCOMPARE(dialogs.requests[0].flags, 0x1005);
        QCOMPARE(dialogs.requests[0].path, QString());
        QCOMPARE(dialogs.requests[0].filterIndex, 1);

        // Save: starts with the play list path; the window's list becomes the hub's and the file.
        const QString saved = m_dir.filePath("saved.txt");
        dialogs.answers << saved;
        player->cmdButton_Click(2);
        QCOMPARE(dialogs.requests[3].title, QString("Play List"));
        QCOMPARE(dialogs.requests[3].path, m_dir.filePath("first.txt"));
        QCOMPARE(dialogs.requests[3].flags, 0x6);
        QCOMPARE(music.PlayListPath, saved);
        QCOMPARE(readAll(saved), song.toUtf8() + "\r\n");
        QCOMPARE(hubList.count(), 1);
        QCOMPARE(LauncherSettings::LastPlayList.read(), saved);

        // Clear touches only the window's list.
        player->cmdButton_Click(3);
        QCOMPARE(player->Entries(), QStringList());
        QCOMPARE(hubList.count(), 1);

        // Open: the chosen file fills both lists.
        const QString other = m_dir.filePath("other.txt");
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("one\r\ntwo\r\n");
        file.close();
        dialogs.answers << other;
        player->cmdButton_Click(1);
        QCOMPARE(dialogs.requests[4].title, QString("Play List"));
        QCOMPARE(dialogs.requests[4].flags, 0x1005);
        QCOMPARE(dialogs.requests[4].filter, (QStringList {"Text File (*.txt)", "*.txt"}));
        QCOMPARE(player->Entries(), (QStringList {"one", "two"}));
        QCOMPARE(hubList.count(), 2);
        QCOMPARE(LauncherSettings::LastPlayList.read(), other);

        // A starting path too long for the dialog is the button's error.
        music.PlayListPath = QString(300, 'p');
        player->cmdButton_Click(2);
        QCOMPARE(boxes.titles(), QStringList {"Error in cmdButton_Click()"});
        QVERIFY(boxes[0].prompt.startsWith("Err - 5"));
        QVERIFY(player->isVisible());
        music.UnloadPlayer();
        music.ReleaseEngine();
    }

    // The other windows stay usable while a dialog is open, so the player window may be closed
    // before its dialog is: the answer goes with the window.
    void closedWhileItsDialogIsOpen_theAnswerIsDropped_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("Add") << 0;
        QTest::newRow("Open") << 1;
        QTest::newRow("Save") << 2;
    }
    void closedWhileItsDialogIsOpen_theAnswerIsDropped()
    {
        QFETCH(int, button);
        BoxRecorder boxes;
        const QString chosen = m_dir.filePath("chosen.txt");
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("from the chosen list\r\n");
        file.close();
        QListWidget hubList;
        hubList.addItem("kept");
        MusicControl music(&hubList, nullptr);
        music.CreateEngine();
        music.PlayListPath = m_dir.filePath("current.txt");
        music.ShowPlayer();
        QPointer<frmQelPlayer> player = music.Player();
        bool gone = false;
        auto previous = basDialogs::SetFileDialogPresenter([&](const FileDialogRequest &) {
            player->close();
            gone = QTest::qWaitFor([&] { return player.isNull(); }, 5000);
            return std::optional<QString>(chosen);
        });
        player->cmdButton_Click(button);
        basDialogs::SetFileDialogPresenter(std::move(previous));
        QVERIFY(gone);
        QCOMPARE(hubList.count(), 1);
        QCOMPARE(hubList.item(0)->text(), QString("kept"));
        QCOMPARE(music.PlayListPath, m_dir.filePath("current.txt"));
        QCOMPARE(readAll(chosen), QByteArray("from the chosen list\r\n"));
        QVERIFY(boxes.isEmpty());
        music.ReleaseEngine();
    }

    void realSaveDialogStartsWithThePath()
    {
        const QString start = m_dir.filePath("PlayList.txt");
        QString seen;
        QTimer::singleShot(300, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible()) {
                    if (auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit"))
                        seen = dialog->windowTitle() + "|" + edit->text();
                    dialog->reject();
                }
            }
        });
        QString path = start;
        QVERIFY(!basDialogs::ChooseFileToSave(path, "Play List", true, frmQelPlayer::PlayListFilter, 1, QString(),
                                              QString()));
        QCOMPARE(path, QString());
        QCOMPARE(seen, QString("Play List|PlayList.txt"));
    }

    void layout()
    {
        QListWidget hubList;
        MusicControl music(&hubList, nullptr);
        frmQelPlayer player(music, nullptr);
        const QStringList captions {"Add", "Open", "Save", "Clear", "Play", "Pause", "Resume", "Stop"};
        const QList<QPoint> places {{16, 16}, {96, 16}, {176, 16}, {320, 16}, {16, 48}, {96, 48}, {176, 48}, {320, 48}};
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(player.cmdButton[i]->text(), captions[i]);
            QCOMPARE(player.cmdButton[i]->geometry(), QRect(places[i], QSize(73, 25)));
            QVERIFY(player.cmdButton[i]->isEnabled());
        }
        QCOMPARE(player.lstPlayer->geometry(), QRect(8, 48, 393, 184));
        QCOMPARE(player.lblPlaying->text(), QString("Playing"));
        QCOMPARE(player.picBottom->height(), 81);
        QCOMPARE(player.picBottom->geometry().bottom(), player.height() - 1);
        QCOMPARE(player.windowTitle(), QString("Qel Player"));
        QVERIFY(player.windowFlags() & Qt::Tool);
    }

    // The time text on the bar, as the hub writes it for each second of a track of 100 seconds and
    // beyond its end, against the bar drawn without it: WCAG's 4.5:1 at least, wherever it lies.
    void progressText_readableOnTheBar()
    {
        QListWidget hubList;
        MusicControl music(&hubList, nullptr);
        frmQelPlayer player(music, nullptr);
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        for (qint32 second = 0; second <= 150; ++second) {
            qint32 position = second * 1000, duration = 100 * 1000;
            const QString text = MusicControl::Dhm(position) + QStringLiteral(" of ") + MusicControl::Dhm(duration);
            player.DoPerc(QStringLiteral("\"track.mp3\""), second, 100, QString());
            const QImage withoutText = player.picProgress->Surface().copy();
            player.DoPerc(QStringLiteral("\"track.mp3\""), second, 100, text);
            const QImage withText = player.picProgress->Surface().copy();
            QString where;
            const double lowest = lowestTextContrast(withText, withoutText, &where);
            QVERIFY2(lowest >= 4.5,
                     qPrintable(QStringLiteral("%1%: %2 (%3)").arg(second).arg(lowest, 0, 'f', 2).arg(where)));
        }
    }
};

QTEST_MAIN(TestQelPlayer)
#include "tst_qelplayer.moc"
