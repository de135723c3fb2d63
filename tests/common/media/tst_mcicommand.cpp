// Command strings taken apart: the command word, the device (quoted or not), the keywords.
#include "common/media/MciCommand.h"

#include <QTest>

using media::MCIERROR;

// Each parse_data row is a command string and the error ParseMciCommand must report. For rows
// without an error it also gives the verb, the device, whether a device was named, and the
// keywords the parser must split out.
class tst_MciCommand : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("error");
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("deviceGiven");
        QTest::addColumn<QStringList>("arguments");

        QTest::newRow("quoted path with blanks") << "open \"/music/My Song.mp3\"" << 0u << "open"
                                                 << "/music/My Song.mp3" << true << QStringList();
        // The verb and keywords come back lower-cased while the quoted device keeps its case, and
        // the two blanks between Time and Format yield no empty keyword.
        QTest::newRow("keywords lower-cased, device kept") << "STATUS \"/M/A.MID\" Time  Format" << 0u << "status"
                                                           << "/M/A.MID" << true << QStringList {"time", "format"};
        QTest::newRow("capital Stop") << "Stop \"/a.mp3\"" << 0u << "stop"
                                      << "/a.mp3" << true << QStringList();
        // An empty pair of quotes still counts as a named device, unlike the next row, where
        // deviceGiven is false.
        QTest::newRow("empty quoted device") << "close \"\"" << 0u << "close"
                                             << "" << true << QStringList();
        QTest::newRow("no device") << "close " << 0u << "close"
                                   << "" << false << QStringList();
        // Without quotes the device is the second word, so "set" falls to the keywords.
        QTest::newRow("bare device name") << "play song set" << 0u << "play"
                                          << "song" << true << QStringList {"set"};
        QTest::newRow("tabs are blanks") << "set\t\"a b\"\ttime format ms" << 0u << "set"
                                         << "a b" << true << QStringList {"time", "format", "ms"};
        QTest::newRow("empty") << "" << uint(media::MCIERR_MISSING_COMMAND_STRING) << ""
                               << "" << false << QStringList();
        QTest::newRow("blanks only") << "   " << uint(media::MCIERR_MISSING_COMMAND_STRING) << ""
                                     << "" << false << QStringList();
        // An unclosed quote is reported as an error rather than taken to run to the end of the
        // text.
        QTest::newRow("open quote") << "open \"/a.mp3" << uint(media::MCIERR_NO_CLOSING_QUOTE) << ""
                                    << "" << false << QStringList();
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(uint, error);
        const media::MciCommand command = media::ParseMciCommand(text);
        QCOMPARE(uint(command.error), error);
        // On an error row the other fields are not compared, so what the parser leaves in them
        // there is not checked.
        if (error)
            return;
        QTEST(command.verb, "verb");
        QTEST(command.device, "device");
        QTEST(command.deviceGiven, "deviceGiven");
        QTEST(command.arguments, "arguments");
    }
};

QTEST_GUILESS_MAIN(tst_MciCommand)
#include "tst_mcicommand.moc"
