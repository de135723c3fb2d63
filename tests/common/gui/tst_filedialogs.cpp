// The real open and save dialogs without an owner: while one is open the program's other windows
// take clicks and can open a dialog of their own; when a window is modal already, the dialog goes
// with it, and both it and that window take clicks. Clicks are delivered as the window system
// delivers them, so a window that a modal one blocks does not get them.
#include "common/gui/FileDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

const QString Filter = QStringLiteral("Text File (*.txt)|*.txt");

// The open file dialogs on the screen, oldest first.
QList<QFileDialog *> shownDialogs()
{
    QList<QFileDialog *> dialogs;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            dialogs << dialog;
    }
    return dialogs;
}

// A dialog titled so, once it is shown.
QFileDialog *dialogTitled(const QString &title)
{
    QFileDialog *found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QFileDialog *dialog : shownDialogs()) {
                if (dialog->windowTitle() == title && dialog->windowHandle() && dialog->windowHandle()->isExposed())
                    found = dialog;
            }
            return found != nullptr;
        },
        10000);
    return found;
}

// A click on the widget through its window, as the window system delivers it: a window that a
// modal window blocks does not get it.
void click(QWidget *widget)
{
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(widget->window(), widget->rect().center()));
}

void clickCancel(QFileDialog *dialog)
{
    click(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel));
}

// Runs `whileOpen` once the open dialog titled `title` is shown, then asks for it; the dialog's
// answer. Whatever happens, no dialog is left open, so that the call under test returns.
bool openDialog(const QString &title, const std::function<void(QFileDialog *)> &whileOpen)
{
    QTimer::singleShot(0, [title, whileOpen] {
        QFileDialog *dialog = dialogTitled(title);
        if (dialog)
            whileOpen(dialog);
        for (QFileDialog *open : shownDialogs()) {
            if (!dialog || open == dialog)
                open->reject();
        }
    });
    QString path;
    return basDialogs::ChooseFileToOpen(path, title, true, false, true, true, Filter, 1, QString(), QString());
}

} // namespace

class tst_FileDialogs : public QObject
{
    Q_OBJECT

private slots:
    void withoutOwner_otherWindowsTakeClicksAndOpenDialogs()
    {
        QWidget other;
        auto *button = new QPushButton(QStringLiteral("Another"), &other);
        other.resize(200, 80);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        int clicks = 0;
        bool secondAnswered = true;
        QStringList openAtOnce;
        connect(button, &QPushButton::clicked, this, [&] {
            ++clicks;
            secondAnswered = openDialog(QStringLiteral("Second"), [&](QFileDialog *) {
                for (QFileDialog *dialog : shownDialogs())
                    openAtOnce << dialog->windowTitle();
            });
        });

        const bool answered = openDialog(QStringLiteral("First"), [&](QFileDialog *) {
            QVERIFY(!QApplication::activeModalWidget());
            click(button);
        });
        QCOMPARE(clicks, 1);
        openAtOnce.sort();
        QCOMPARE(openAtOnce, (QStringList {"First", "Second"}));
        QVERIFY(!secondAnswered);
        QVERIFY(!answered);
        QVERIFY(shownDialogs().isEmpty());
    }

    void withAModalWindowUp_theDialogGoesWithIt()
    {
        QWidget modal;
        modal.setWindowModality(Qt::ApplicationModal);
        auto *button = new QPushButton(QStringLiteral("In the modal window"), &modal);
        modal.resize(200, 80);
        modal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&modal));
        QWidget blocked;
        auto *blockedButton = new QPushButton(QStringLiteral("Behind it"), &blocked);
        blocked.resize(200, 80);
        blocked.show();
        QVERIFY(QTest::qWaitForWindowExposed(&blocked));
        int clicks = 0, blockedClicks = 0;
        connect(button, &QPushButton::clicked, this, [&] { ++clicks; });
        connect(blockedButton, &QPushButton::clicked, this, [&] { ++blockedClicks; });

        bool cancelled = false;
        const bool answered = openDialog(QStringLiteral("With the modal window"), [&](QFileDialog *dialog) {
            QCOMPARE(dialog->windowHandle()->transientParent(), modal.windowHandle());
            // The modal window takes clicks beside its dialog; the window behind it does not.
            click(button);
            click(blockedButton);
            // And the dialog is not blocked by the modal window: its own Cancel ends it.
            clickCancel(dialog);
            cancelled = QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 5000);
        });
        QVERIFY(cancelled);
        QVERIFY(!answered);
        QCOMPARE(clicks, 1);
        QCOMPARE(blockedClicks, 0);
    }
};

QTEST_MAIN(tst_FileDialogs)
#include "tst_filedialogs.moc"
