// The desktop entries and the AppStream metainfo as installed pass the desktop's own validators,
// without a warning.
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

class tst_DesktopFiles : public QObject
{
    Q_OBJECT

private slots:
    void validatorsAccept_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("launcher entry") << "desktop-file-validate"
                                        << QStringList {TARVEL_SOURCE_DIR "/packaging/net.emberhold.Tarvel.desktop"};
        QTest::newRow("browser entry") << "desktop-file-validate"
                                       << QStringList {TARVEL_SOURCE_DIR
                                                       "/packaging/net.emberhold.Tarvel.Browser.desktop"};
        // The configured copy, with its release version filled in, is the one installed.
        QTest::newRow("metainfo") << "appstreamcli"
                                  << QStringList {"validate", "--no-net",
                                                  PACKAGING_BIN_DIR "/net.emberhold.Tarvel.metainfo.xml"};
    }
    void validatorsAccept()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QFAIL(qPrintable(tool + " is missing: scripts/setup installs it"));
        QProcess validator;
        validator.setProcessChannelMode(QProcess::MergedChannels);
        validator.start(tool, arguments);
        QVERIFY(validator.waitForFinished(60000));
        const QString output = QString::fromUtf8(validator.readAll());
        QVERIFY2(validator.exitStatus() == QProcess::NormalExit && validator.exitCode() == 0, qPrintable(output));
        // desktop-file-validate says nothing about a good file; appstreamcli's errors and warnings
        // are lines "E: ..." and "W: ...".
        if (tool == QLatin1String("desktop-file-validate"))
            QVERIFY2(output.trimmed().isEmpty(), qPrintable(output));
        else
            QVERIFY2(!output.contains(QLatin1String("E: ")) && !output.contains(QLatin1String("W: ")),
                     qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(tst_DesktopFiles)
#include "tst_desktop_files.moc"
