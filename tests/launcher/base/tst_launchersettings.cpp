// The launcher's switches read from its settings: "Prestart" (the game browser started ahead) and
// "IE" (the "Use Internet Explorer" box), for stored texts as a player's file may hold them.
#include "tests/support/SettingsReset.h"

#include "launcher/base/LauncherSettings.h"

#include <QTest>

using namespace launcher;

class tst_LauncherSettings : public QObject
{
    Q_OBJECT

private slots:
    // Every stored setting is removed before each row, so a row that stores nothing sees the
    // switch with no stored text at all rather than what the previous row wrote.
    void init() { RemoveAllSettings(); }

    void prestartSwitch_readsStoredText_data()
    {
        QTest::addColumn<QString>("stored"); // null: not stored
        QTest::addColumn<bool>("on");
        QTest::newRow("not stored: on") << QString() << true;
        QTest::newRow("1") << QStringLiteral("1") << true;
        QTest::newRow("0") << QStringLiteral("0") << false;
        // The row expects leading blanks to be passed over before the number is read, so "  0"
        // still turns the switch off.
        QTest::newRow("0 after blanks") << QStringLiteral("  0") << false;
        // Any nonzero number counts as on, not only 1.
        QTest::newRow("another number") << QStringLiteral("2") << true;
        QTest::newRow("no number reads as 0") << QStringLiteral("off") << false;
        QTest::newRow("empty reads as 0") << QStringLiteral("") << false;
    }
    void prestartSwitch_readsStoredText()
    {
        QFETCH(QString, stored);
        QFETCH(bool, on);
        // Only a non-null text is written: a null QString leaves the setting absent, which is a
        // different case from the row that stores the empty string.
        if (!stored.isNull())
            LauncherSettings::Prestart.write(stored);
        QCOMPARE(LauncherSettings::PrestartSwitch(), on);
    }

    void internetExplorerSwitch_onlyWhenTicked_data()
    {
        QTest::addColumn<QString>("stored"); // null: not stored
        QTest::addColumn<bool>("on");
        // The default is the opposite of the prestart switch: with nothing stored this switch is
        // off.
        QTest::newRow("not stored") << QString() << false;
        QTest::newRow("ticked") << QStringLiteral("1") << true;
        QTest::newRow("clear") << QStringLiteral("0") << false;
        // Only the exact value 1 counts as ticked here, while the prestart switch is on for any
        // nonzero number.
        QTest::newRow("greyed") << QStringLiteral("2") << false;
        QTest::newRow("no number") << QStringLiteral("yes") << false;
    }
    void internetExplorerSwitch_onlyWhenTicked()
    {
        QFETCH(QString, stored);
        QFETCH(bool, on);
        if (!stored.isNull())
            LauncherSettings::IE.write(stored);
        QCOMPARE(LauncherSettings::InternetExplorerSwitch(), on);
    }
};

QTEST_GUILESS_MAIN(tst_LauncherSettings)
#include "tst_launchersettings.moc"
