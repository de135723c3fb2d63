/*
 * Maps Win32-style style bits onto a QMessageBox, and the clicked button back onto answer codes,
 * through a replaceable presenter. ShowMessageBox fills an empty title from ProgramTitle, then
 * calls the installed presenter or defaultPresenter. defaultPresenter records the box to a file
 * when TARVEL_TEST_BOXES is set and otherwise shows the Qt box. The presenter and the program
 * title are function-local statics shared by every call.
 */
#include "common/gui/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>

namespace gui {
namespace {

struct ButtonSpec
{
    QMessageBox::StandardButton button;
    int answer;
};

QList<ButtonSpec> buttonsFor(int style)
{
    // Only the low nibble picks the buttons, and any value from 6 to 15 falls back to a single OK.
    switch (style & 0x0F) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon iconFor(int style)
{
    // Only bits 0xF0 pick the icon, so a combination such as 0x50 matches no case and shows no
    // icon.
    switch (style & 0xF0) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int showWithQt(const MessageBoxRequest &request)
{
    QMessageBox box(iconFor(request.style), request.title, request.prompt);
    const QList<ButtonSpec> buttons = buttonsFor(request.style);
    for (const ButtonSpec &spec : buttons)
        box.addButton(spec.button);
    // MB_DEFBUTTON3 wins over MB_DEFBUTTON2. A default beyond the buttons present, such as
    // DEFBUTTON3 on MB_OK, is ignored and Qt picks its own.
    const int defaultIndex = (request.style & MB_DEFBUTTON3) ? 2 : (request.style & MB_DEFBUTTON2) ? 1 : 0;
    if (defaultIndex < buttons.size())
        box.setDefaultButton(buttons[defaultIndex].button);
    box.exec();
    // If no listed button was clicked, the loop below finds no match and DefaultAnswer decides.
    const auto clicked = box.standardButton(box.clickedButton());
    for (const ButtonSpec &spec : buttons) {
        if (spec.button == clicked)
            return spec.answer;
    }
    return DefaultAnswer(request.style);
}

// Process tests cannot click boxes: with TARVEL_TEST_BOXES naming a file, every box is appended
// to it as one JSON line and answered from TARVEL_TEST_BOX_ANSWERS ("Title=6|Other=7"), else with
// its default answer. A box whose answer there is "show" is recorded as it opens and then shown,
// for a test that watches what goes on while a box is open (its answer is recorded as 0).
int recordToFile(const QString &path, const MessageBoxRequest &request)
{
    int answer = DefaultAnswer(request.style);
    bool show = false;
    const QString answers = qEnvironmentVariable("TARVEL_TEST_BOX_ANSWERS");
    for (const QString &pair : answers.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        // lastIndexOf lets a title contain '=', and eq > 0 skips a pair with an empty title. A
        // later pair for the same title overrides an earlier one. For example, "Save=6" answers a
        // box titled Save with IDYES.
        const qsizetype eq = pair.lastIndexOf(QLatin1Char('='));
        if (eq > 0 && pair.left(eq) == request.title) {
            show = pair.mid(eq + 1) == QLatin1String("show");
            // A value that is not a number gives 0.
            answer = show ? 0 : pair.mid(eq + 1).toInt();
        }
    }
    {
        // Written out before a shown box waits for the player.
        QFile file(path);
        // If the file cannot be opened, nothing is written, but the answer is still returned.
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            QJsonObject line {
                {"prompt", request.prompt}, {"style", request.style}, {"title", request.title}, {"answer", answer}};
            file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        }
    }
    return show ? showWithQt(request) : answer;
}

int defaultPresenter(const MessageBoxRequest &request)
{
    // The variable is read on every call, so setting or clearing it takes effect for the next box.
    const QString recordPath = qEnvironmentVariable("TARVEL_TEST_BOXES");
    if (!recordPath.isEmpty())
        return recordToFile(recordPath, request);
    return showWithQt(request);
}

MessageBoxPresenter &currentPresenter()
{
    static MessageBoxPresenter presenter;
    return presenter;
}

} // namespace

int DefaultAnswer(int style)
{
    switch (style & 0x0F) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNO:
        return IDYES;
    default:
        return IDOK;
    }
}

int ShowMessageBox(const QString &prompt, int style, const QString &title)
{
    MessageBoxRequest request {prompt, style, title};
    if (request.title.isEmpty())
        request.title = ProgramTitle();
    const MessageBoxPresenter &presenter = currentPresenter();
    return presenter ? presenter(request) : defaultPresenter(request);
}

namespace {
QString &programTitle()
{
    static QString title;
    return title;
}
} // namespace

void SetProgramTitle(const QString &title)
{
    programTitle() = title;
}

QString ProgramTitle()
{
    // Falls back to the application name while no title has been set, or after an empty one was
    // set.
    return programTitle().isEmpty() ? QCoreApplication::applicationName() : programTitle();
}

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter)
{
    return std::exchange(currentPresenter(), std::move(presenter));
}

} // namespace gui
