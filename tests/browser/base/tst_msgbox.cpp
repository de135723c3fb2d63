// MsgBox: the box, then its record in messages.log; a log that cannot be written.
#include "tests/support/BoxRecorder.h"

#include "browser/base/modStuff.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using browser::modStuff::MsgBox;

// Each test gets its own temporary log folder, which init sets up.
class tst_MsgBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void record_data();
    void record();
    void yesAnswer_returnedAfterTheRecordIsWritten();
    void repeatedMessage_addsARecordEachTime();
    void unwritableFolder_showsSecondBox_andReturnsFirstAnswer();

private:
    QByteArray log() const;
    std::unique_ptr<QTemporaryDir> m_folder;
};

// This runs before every test. Replacing the old QTemporaryDir deletes it and its log, so log()
// sees only the current test's records.
void tst_MsgBox::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    browser::modStuff::SetMessageLogFolder(m_folder->path());
}

QByteArray tst_MsgBox::log() const
{
    QFile file(m_folder->filePath(QStringLiteral("messages.log")));
    // A log that was never created reads as empty, not as a failure.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_MsgBox::record_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QByteArray>("expected");

    // An empty title still leaves the space after the prompt. When extra text is given, it goes on
    // its own line before the closing blank lines.
    QTest::newRow("empty title keeps the blank")
        << "Err - 5Invalid procedure call or argument"
        << ""
        << "" << QByteArray("Err - 5Invalid procedure call or argument \r\n\r\n\r\n");
    QTest::newRow("prompt with CR LF inside")
        << "Err - 53 at Line 105\r\nFile not found"
        << "Error in GotoURL()"
        << "" << QByteArray("Err - 53 at Line 105\r\nFile not found Error in GotoURL()\r\n\r\n\r\n");
    QTest::newRow("extra text on its own line")
        << "Unable to add icon to system tray!"
        << "Message"
        << "tray refused" << QByteArray("Unable to add icon to system tray! Message\r\ntray refused\r\n\r\n\r\n");
}

void tst_MsgBox::record()
{
    QFETCH(QString, prompt);
    QFETCH(QString, title);
    QFETCH(QString, extra);
    QFETCH(QByteArray, expected);
    BoxRecorder boxes;
    // The answer, the record and exactly one recorded box are all checked: the box is shown once
    // and the record is written.
    QCOMPARE(MsgBox(prompt, gui::MB_OK, title, extra), int(gui::IDOK));
    QCOMPARE(log(), expected);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].prompt, prompt);
}

void tst_MsgBox::yesAnswer_returnedAfterTheRecordIsWritten()
{
    BoxRecorder boxes;
    boxes.answer(QStringLiteral("Open new Window"), gui::IDYES);
    const int answer = MsgBox(QStringLiteral("Open one?"), gui::MB_YESNO | gui::MB_ICONQUESTION,
                              QStringLiteral("Open new Window"));
    QCOMPARE(answer, int(gui::IDYES));
    QCOMPARE(log(), QByteArray("Open one? Open new Window\r\n\r\n\r\n"));
    // 36 is 4 | 32, the MB_YESNO and MB_ICONQUESTION flags passed in, so the style reaches the box
    // unchanged.
    QCOMPARE(boxes[0].style, 36);
}

void tst_MsgBox::repeatedMessage_addsARecordEachTime()
{
    BoxRecorder boxes;
    MsgBox(QStringLiteral("bob"), gui::MB_OK, QStringLiteral("Message"));
    MsgBox(QStringLiteral("bob"), gui::MB_OK, QStringLiteral("Message"));
    // Records are appended, never merged or overwritten: the same message twice gives two records.
    QCOMPARE(log(), QByteArray("bob Message\r\n\r\n\r\nbob Message\r\n\r\n\r\n"));
}

void tst_MsgBox::unwritableFolder_showsSecondBox_andReturnsFirstAnswer()
{
    // Not even root can create a file in /proc.
    browser::modStuff::SetMessageLogFolder(QStringLiteral("/proc"));
    BoxRecorder boxes;
    boxes.answer(QStringLiteral("Open new Window"), gui::IDNO);
    const int answer = MsgBox(QStringLiteral("Open one?"), gui::MB_YESNO | gui::MB_ICONQUESTION,
                              QStringLiteral("Open new Window"));
    QCOMPARE(answer, int(gui::IDNO));
    // A failed write shows a second box titled "Error in MsgBox()", yet the caller still gets the
    // first box's answer.
    QCOMPARE(boxes.titles(), (QStringList {QStringLiteral("Open new Window"), QStringLiteral("Error in MsgBox()")}));
    // 16 is the stop-icon style.
    QCOMPARE(boxes[1].style, 16);
    QVERIFY2(boxes[1].prompt.startsWith(QLatin1String("Err - ")), qPrintable(boxes[1].prompt));
    // "Err - " is 6 characters, so a size above 8 means an error number or text follows it.
    QVERIFY(boxes[1].prompt.size() > 8);
}

QTEST_GUILESS_MAIN(tst_MsgBox)
#include "tst_msgbox.moc"
