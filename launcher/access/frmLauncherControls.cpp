// The launcher window's controls, places, fonts and colours, and its painted background.
#include "launcher/access/frmLauncher.h"

#include "common/gui/WindowPlacement.h"
#include "common/webbrowser/WebBrowser.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>

namespace launcher {
namespace {

// The brown background and light text of the fields and check boxes, the red of the panel frames
// and the news panel's dark background; labels also use FieldText.
const QColor FieldBackground(113, 79, 45);
const QColor FieldText(242, 217, 174);
const QColor FrameRed(192, 0, 0);
const QColor NewsBackground(46, 31, 19);

// Tahoma at a fractional point size: 8.25 for fields and labels, 9 bold for the panel headings.
QFont tahoma(qreal points, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QLabel *label(QWidget *parent, const QString &text, const QRect &place, const QFont &font)
{
    auto *control = new QLabel(text, parent);
    control->setGeometry(place);
    control->setFont(font);
    // Translucent, so the painted leather shows through around the text.
    control->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, FieldText);
    control->setPalette(palette);
    return control;
}

// The window's own style, except that a password shows a "*" for each character.
class StarPasswordStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Only the password character changes; every other hint is answered by the wrapped style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QLineEdit *textBox(QWidget *parent, const QRect &place, int maxLength, const QString &tip, bool password = false)
{
    auto *control = new QLineEdit(parent);
    control->setGeometry(place);
    control->setFont(tahoma(8.25));
    control->setMaxLength(maxLength);
    control->setToolTip(tip);
    control->setFrame(false);
    // The box has no frame, so a one-pixel margin on the left and right keeps the text off its
    // edge.
    control->setTextMargins(1, 0, 1, 0);
    if (password) {
        control->setEchoMode(QLineEdit::Password);
        // On a copy of the application's style, which the proxy owns.
        auto *style = new StarPasswordStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(control);
        control->setStyle(style);
    }
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, FieldBackground);
    palette.setColor(QPalette::Text, FieldText);
    control->setPalette(palette);
    return control;
}

QCheckBox *checkBox(QWidget *parent, const QString &text, const QRect &place, const QString &tip)
{
    auto *control = new QCheckBox(text, parent);
    control->setGeometry(place);
    control->setFont(tahoma(8.25));
    control->setToolTip(tip);
    // Fills its whole geometry with FieldBackground, so the text stands on the fields' colour
    // rather than on the painted leather.
    control->setAutoFillBackground(true);
    control->setBackgroundRole(QPalette::Window);
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, FieldBackground);
    palette.setColor(QPalette::Button, FieldBackground);
    palette.setColor(QPalette::WindowText, FieldText);
    palette.setColor(QPalette::ButtonText, FieldText);
    control->setPalette(palette);
    return control;
}

} // namespace

void frmLauncher::createControls()
{
    // Fixed at 619 by 475 pixels; every position below is in these client pixels.
    setFixedSize(ClientWidth, ClientHeight);
    const QFont text = tahoma(8.25);
    const QFont heading = tahoma(9, true);

    Label4 = label(this, QStringLiteral("Login to Existing Account"), {17, 13, 273, 17}, heading);
    lbltxtLogin = label(this, QStringLiteral("User Name:"), {24, 40, 105, 17}, text);
    txtName = textBox(this, {120, 40, 129, 19}, 20, QStringLiteral("Your Emberhold account name"));
    lbltxtPassword = label(this, QStringLiteral("Password:"), {24, 64, 105, 17}, text);
    txtPassword = textBox(this, {120, 64, 129, 19}, 20, QStringLiteral("Your Emberhold account password."), true);
    chkremember = checkBox(this, QStringLiteral("Remember Details"), {16, 88, 153, 17},
                           QStringLiteral("Tick to remember the login details you entered above the next time the "
                                          "launcher loads."));
    chkIE = checkBox(this, QStringLiteral("Use Internet Explorer"), {176, 88, 137, 17},
                     QStringLiteral("Leave unchecked to run the game in Tarvel Explorer, or tick to run in IE"));

    Label2 = label(this, QStringLiteral("Create New Account"), {329, 13, 273, 17}, heading);
    lbltxtAccountName = label(this, QStringLiteral("User Name:"), {336, 40, 105, 17}, text);
    txtAccountName = textBox(this, {432, 40, 129, 19}, 20,
                             QStringLiteral("The account name you wish to use when making this account."));
    lbltxtAccountPassword = label(this, QStringLiteral("Password:"), {336, 64, 97, 17}, text);
    txtAccountPassword = textBox(this, {432, 64, 129, 19}, 20, QStringLiteral("The account password you wish to use."),
                                 true);
    lbltxtAccountEmail = label(this, QStringLiteral("Email:"), {336, 88, 97, 17}, text);
    txtAccountEmail = textBox(this, {432, 88, 129, 19}, 50,
                              QStringLiteral("The account email address, a valid email address MUST be given."));
    lbltxtReferral = label(this, QStringLiteral("Referrer:"), {336, 112, 97, 17}, text);
    // Seven characters at most; the event filter installed below lets only digits in.
    txtReferrer = textBox(this, {432, 112, 73, 19}, 7,
                          QStringLiteral("If another player referred you to Emberhold please enter their referral ID "
                                         "here."));

    picBox = new QFrame(this);
    picBox->setFrameShape(QFrame::NoFrame);
    picBox->setGeometry(12, 201, 600, 243);
    picBox->setAutoFillBackground(true);
    QPalette newsPalette = picBox->palette();
    newsPalette.setColor(QPalette::Window, NewsBackground);
    picBox->setPalette(newsPalette);
    // Two pixels larger than the frame on every side: the control's own border stays hidden.
    wbrNew = new webbrowser::WebBrowser(picBox);
    wbrNew->Move(-2, -2, 604, 245);

    lblCurrentVersion = label(this, QString(), {16, 448, 249, 25}, text);

    // No entry has index 2, so the map's keys are 0, 1 and 3 to 7, matching the indexes
    // cmdButton_Click handles.
    const struct
    {
        int index;
        const char *caption;
        QRect place;
    } buttons[] = {
        {0, "Login", {16, 160, 105, 25}},
        {1, "Website", {212, 160, 81, 25}},
        {3, "Make new account", {328, 160, 161, 25}},
        {4, "Screenshot", {280, 448, 105, 25}},
        {5, "Browse", {392, 448, 65, 25}},
        {6, "Options", {464, 448, 73, 25}},
        {7, "Quit", {544, 448, 73, 25}},
    };
    for (const auto &button : buttons) {
        auto *control = new QPushButton(QLatin1String(button.caption), this);
        control->setGeometry(button.place);
        // With autoDefault off, the window has no default button to take Enter; eventFilter turns
        // Return and Enter on the focused button into its command.
        control->setAutoDefault(false);
        control->installEventFilter(this);
        const int index = button.index;
        // index is captured by value, because the array and the loop variable do not outlive
        // createControls.
        connect(control, &QPushButton::clicked, this, [this, index] { cmdButton_Click(index); });
        cmdButton.insert(index, control);
    }
    txtReferrer->installEventFilter(this);
    // Each box is named by its label, for screen readers.
    for (const auto &[name, box] :
         {std::pair {lbltxtLogin, txtName}, std::pair {lbltxtPassword, txtPassword},
          std::pair {lbltxtAccountName, txtAccountName}, std::pair {lbltxtAccountPassword, txtAccountPassword},
          std::pair {lbltxtAccountEmail, txtAccountEmail}, std::pair {lbltxtReferral, txtReferrer}})
        name->setBuddy(box);

    // Tab follows the panels: the login fields and their buttons, then the account fields and
    // theirs, then the buttons of the bottom row.
    const QList<QWidget *> tabOrder {txtName,      txtPassword,    chkremember,        chkIE,           cmdButton[0],
                                     cmdButton[1], txtAccountName, txtAccountPassword, txtAccountEmail, txtReferrer,
                                     cmdButton[3], cmdButton[4],   cmdButton[5],       cmdButton[6],    cmdButton[7]};
    // Each neighbouring pair is linked in turn, which builds the whole chain from txtName to Quit.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // Centred on the screen, and wholly on it whatever the desktop's scale.
    gui::WindowPlacement::PlaceOver(this, nullptr);
}

void frmLauncher::createMenuButton()
{
    // At the end of the account panel's button row, the one free place of a button's size that
    // belongs to no control.
    cmdMenu = new QPushButton(QStringLiteral("Menu"), this);
    cmdMenu->setObjectName(QStringLiteral("cmdMenu"));
    // Spans x 528 to 601 in the row of Login, Website and Make new account at y 160, inside the
    // account panel's frame, which ends at x 612.
    cmdMenu->setGeometry(528, 160, 73, 25);
    cmdMenu->setAutoDefault(false);
    cmdMenu->setToolTip(QStringLiteral("The launcher's menu (the desktop shows no tray icon for it)"));
    // Placed after Quit in the tab chain, because it is created after createControls has built
    // that chain.
    setTabOrder(cmdButton[7], cmdMenu);
}

void frmLauncher::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The window's picture: dark leather, lighter towards the top.
    QLinearGradient leather(0, 0, 0, height());
    // Three stops from the top down, each darker than the one before.
    leather.setColorAt(0.0, QColor(74, 45, 24));
    leather.setColorAt(0.45, QColor(52, 33, 19));
    leather.setColorAt(1.0, QColor(30, 19, 11));
    painter.fillRect(rect(), leather);
    // A white line of alpha 10 on every fourth row, starting at row 2, gives the leather a faint
    // grain.
    painter.setPen(QColor(255, 255, 255, 10));
    for (int y = 2; y < height(); y += 4)
        painter.drawLine(0, y, width(), y);

    // Red frames around the two panels and a line under each title.
    painter.setPen(FrameRed);
    painter.setBrush(Qt::NoBrush);
    // An outlined rectangle covers one pixel more than its width and height, so 307 - 1 makes the
    // frame exactly 307 by 186 pixels, from x 10 to 316.
    painter.drawRect(10, 8, 307 - 1, 186 - 1);
    painter.drawRect(322, 8, 291 - 1, 186 - 1);
    // Each title line runs the width of its panel at y 32, just below the headings, which sit at y
    // 13 and are 17 pixels high.
    painter.drawLine(10, 32, 317, 32);
    painter.drawLine(322, 32, 613, 32);
}

} // namespace launcher
