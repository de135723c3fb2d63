#include "launcher/shell/frmOptions.h"

#include "launcher/access/BrowserPrestart.h"
#include "launcher/access/frmLauncher.h"
#include "launcher/base/LauncherSettings.h"
#include "launcher/base/basExplorer.h"
#include "launcher/base/basURL.h"
#include "launcher/messaging/BrowserLink.h"
#include "launcher/music/MusicControl.h"
#include "launcher/shell/frmStatus.h"

#include "common/basic/ProgramFolder.h"
#include "common/basic/RuntimeError.h"
#include "common/gui/BasTray.h"
#include "common/gui/EscapeCloses.h"
#include "common/gui/FileDialogs.h"
#include "common/gui/MessageBox.h"
#include "common/gui/WindowIcon.h"
#include "common/gui/WindowPlacement.h"
#include "common/platform/store/Sites.h"
#include "common/protocol/Protocol.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace launcher {
namespace {

// A fixed tool window's frame: a 3-pixel border and a 17-pixel caption.
constexpr int ClientWidth = frmOptions::OuterWidth - 2 * 3;
constexpr int ClientHeight = frmOptions::OuterHeight - 2 * 3 - 17;

// The designed places in the client area.
constexpr QRect MusicPlace(16, 16, 153, 13);
constexpr QRect RandomPlace(184, 16, 89, 13);
constexpr QRect IconPlace(16, 40, 73, 25);
constexpr QRect CaptionLabelPlace(16, 72, 105, 17);
constexpr QRect CaptionPlace(96, 72, 193, 19);
constexpr QRect PurgePlace(16, 136, 169, 25);
constexpr QRect OkPlace(224, 136, 73, 25);

const QColor FieldBackground(113, 79, 45);
const QColor FieldText(242, 217, 174);
const QString DefaultCaption = QStringLiteral("Tarvel Explorer Standard");
const QString IconFilter = QStringLiteral("Icon Files (*.ico)|*.ico|Executable Icons (*.exe)|*.exe");
constexpr int MaxCaptionLength = 64;

QFont tahoma()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    return font;
}

void colourField(QWidget *field)
{
    QPalette palette = field->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, FieldBackground);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, FieldText);
    field->setPalette(palette);
    field->setAutoFillBackground(true);
}

} // namespace

frmOptions::frmOptions(frmStatus &hub)
    : gui::Form(QStringLiteral("frmOptions"), &hub,
                Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                    | Qt::MSWindowsFixedSizeDialogHint),
      m_hub(hub)
{
    setWindowTitle(QStringLiteral("Options"));
    gui::CloseOnEscape(this);
    setFont(tahoma());

    chkMusic = new QCheckBox(QStringLiteral("Play Music"), this);
    chkMusic->setObjectName(QStringLiteral("chkMusic"));
    chkMusic->setToolTip(QStringLiteral("Tick to play your chosen Playlist when the Launcher runs"));
    colourField(chkMusic);

    chkRandom = new QCheckBox(QStringLiteral("Random Play"), this);
    chkRandom->setObjectName(QStringLiteral("chkRandom"));
    chkRandom->setToolTip(QStringLiteral("Tick to play the loaded play list in a random order."));
    colourField(chkRandom);

    lbltxtCaption = new QLabel(QStringLiteral("Caption:"), this);
    lbltxtCaption->setObjectName(QStringLiteral("lbltxtCaption"));
    QPalette labelPalette = lbltxtCaption->palette();
    labelPalette.setColor(QPalette::WindowText, FieldText);
    lbltxtCaption->setPalette(labelPalette);

    txtCaption = new QLineEdit(this);
    txtCaption->setObjectName(QStringLiteral("txtCaption"));
    txtCaption->setMaxLength(MaxCaptionLength);
    txtCaption->setToolTip(QStringLiteral("The Caption to give the System Tray and Main Windows"));
    lbltxtCaption->setBuddy(txtCaption); // names the box for screen readers
    colourField(txtCaption);

    for (int index = 0; index < 3; ++index) {
        static const char *const captions[] = {"OK", "Icon", "Purge Temporary Internet Files"};
        auto *button = new QPushButton(QLatin1String(captions[index]), this);
        button->setObjectName(QStringLiteral("cmdButton%1").arg(index));
        // Enter works like the space bar on a focused button.
        button->setAutoDefault(true);
        connect(button, &QPushButton::clicked, this, [this, index] { cmdButton_Click(index); });
        cmdButton << button;
    }
    layOutControls();

    // In the order of the window's places: the boxes, then the buttons as they read.
    setTabOrder(chkMusic, chkRandom);
    setTabOrder(chkRandom, cmdButton[1]);
    setTabOrder(cmdButton[1], txtCaption);
    setTabOrder(txtCaption, cmdButton[2]);
    setTabOrder(cmdButton[2], cmdButton[0]);

    Form_Load();
    connect(chkMusic, &QCheckBox::stateChanged, this, &frmOptions::chkMusic_Click);
    // Over the window the player is looking at, and wholly on the screen.
    gui::WindowPlacement::PlaceOver(this, gui::WindowPlacement::ProgramWindowUnder(this));
}

void frmOptions::layOutControls()
{
    // The controls keep their designed sizes and places where the fonts in use fit them, and grow
    // (pushing the ones after them along) where they do not: "Random Play" beside "Play Music",
    // "Icon" under them, the caption's label and field, and at the bottom "Purge Temporary Internet
    // Files" on the left and "OK" on the right.
    chkMusic->setMinimumSize(MusicPlace.size());
    chkRandom->setMinimumSize(RandomPlace.size());
    cmdButton[1]->setMinimumSize(IconPlace.size());
    // The design's label reaches under the field; here it ends where the field begins.
    lbltxtCaption->setMinimumSize(CaptionPlace.left() - CaptionLabelPlace.left(), CaptionLabelPlace.height());
    txtCaption->setMinimumSize(CaptionPlace.size());
    cmdButton[2]->setMinimumSize(PurgePlace.size());
    cmdButton[0]->setMinimumSize(OkPlace.size());

    const int gap = RandomPlace.left() - MusicPlace.right() - 1;
    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(gap);
    boxes->addWidget(chkMusic);
    boxes->addWidget(chkRandom);
    boxes->addStretch();

    auto *icon = new QHBoxLayout;
    icon->addWidget(cmdButton[1]);
    icon->addStretch();

    auto *caption = new QHBoxLayout;
    caption->setSpacing(0);
    caption->addWidget(lbltxtCaption);
    caption->addWidget(txtCaption);
    caption->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(gap);
    buttons->addWidget(cmdButton[2]);
    buttons->addStretch();
    buttons->addWidget(cmdButton[0]);

    auto *rows = new QVBoxLayout(this);
    // The design's margins on the left and at the top; on the right the caption field's, which
    // the buttons get below them too.
    const int edge = ClientWidth - CaptionPlace.right() - 1;
    rows->setContentsMargins(MusicPlace.left(), MusicPlace.top(), edge, edge);
    rows->setSpacing(0);
    rows->addLayout(boxes);
    rows->addSpacing(IconPlace.top() - MusicPlace.bottom() - 1);
    rows->addLayout(icon);
    rows->addSpacing(CaptionPlace.top() - IconPlace.bottom() - 1);
    rows->addLayout(caption);
    rows->addSpacing(PurgePlace.top() - CaptionPlace.bottom() - 1);
    rows->addStretch();
    rows->addLayout(buttons);
    // Never smaller than the design's client area.
    setFixedSize(rows->sizeHint().expandedTo(QSize(ClientWidth, ClientHeight)));
}

frmOptions::~frmOptions() = default;

void frmOptions::Form_Load()
{
    MusicControl *music = m_hub.music();
    chkRandom->setChecked(music && music->RandomSwitch);
    // The box starts clear; ticking it here writes the setting back like any change of the box.
    bool musicOn = false;
    try {
        musicOn = LauncherSettings::MusicSwitch();
    } catch (const basic::RuntimeError &) {
    }
    if (musicOn) {
        chkMusic->setChecked(true);
        chkMusic_Click();
    }
    // The limit is for typing: a longer caption stored earlier is shown, and saved, whole.
    txtCaption->setMaxLength(std::max(MaxCaptionLength, int(basExplorer::CaptionText.size())));
    txtCaption->setText(basExplorer::CaptionText);
    if (music)
        music->MusicSwitch = chkMusic->isChecked();
}

void frmOptions::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &frmOptions::unloaded, &loop, &QEventLoop::quit);
    show();
    raise();
    activateWindow();
    if (!isUnloaded())
        loop.exec();
}

void frmOptions::Form_Unload()
{
    emit unloaded();
}

void frmOptions::paintEvent(QPaintEvent *)
{
    // The window's background picture: the fields' brown darkening towards the bottom.
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, FieldBackground);
    gradient.setColorAt(1, FieldBackground.darker(300));
    painter.fillRect(rect(), gradient);
}

void frmOptions::chkMusic_Click()
{
    try {
        LauncherSettings::Music.write(chkMusic->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const basic::RuntimeError &) {
        // The store reports its own failures.
    }
}

void frmOptions::cmdButton_Click(int Index)
{
    try {
        switch (Index) {
        case 0:
            ok();
            break;
        case 1:
            chooseIcon();
            break;
        case 2:
            basURL::PurgeCache(platform::Sites::current().gameDomain, true);
            break;
        default:
            throw basic::RuntimeError(basic::ErrSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        }
    } catch (const basic::RuntimeError &error) {
        gui::ShowMessageBox(basic::ErrText(error), gui::MB_ICONSTOP, QStringLiteral("Error in cmdButton_Click()"));
    }
}

void frmOptions::ok()
{
    if (txtCaption->text().isEmpty())
        txtCaption->setText(DefaultCaption);
    LauncherSettings::Caption.write(txtCaption->text());
    basExplorer::CaptionText = txtCaption->text();
    LauncherSettings::Random.write(chkRandom->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    MusicControl *music = m_hub.music();
    if (music)
        music->RandomSwitch = LauncherSettings::RandomSwitch();
    if (!m_hub.IconShown())
        m_hub.AddIcon();
    if (music && music->MusicSwitch != chkMusic->isChecked()) {
        music->MusicSwitch = chkMusic->isChecked();
        music->CheckMusic();
    }
    // The browser started ahead gets its caption and icon with the login that uses it.
    if (m_hub.prestart()->BrowserInUse())
        m_hub.browserLink()->SendBrowser(basExplorer::CaptionAndIconText(), protocol::CopyDataCode::CaptionAndIcon);
    if (m_hub.IconShown())
        BasTray::UpdateIcon();
    Unload();
}

void frmOptions::chooseIcon()
{
    // The window stays usable while its dialog is open, so it may be closed meanwhile ("OK", its
    // close box, the launcher's end): what the dialog answers then goes with it.
    const QPointer<frmOptions> self(this);
    QString path;
    basDialogs::ChooseFileToOpen(path, QStringLiteral("Browser Icon"), true, false, true, true, IconFilter, 1,
                                 basic::ProgramFolder(), QString());
    if (!self || self->isUnloaded())
        return;
    // A cancelled dialog clears the custom icon.
    LauncherSettings::Icon.write(path);
    if (!gui::IsFormLoaded(QStringLiteral("frmstatus")))
        return;
    basExplorer::IconPath = gui::LoadIconSetting(&m_hub, LauncherSettings::Application);
    if (frmLauncher *launcherWindow = gui::LoadedForm<frmLauncher>())
        gui::ApplyWindowIcon(launcherWindow, QIcon(), basExplorer::IconPath, 0);
    if (m_hub.prestart()->BrowserInUse())
        m_hub.browserLink()->SendBrowser(basExplorer::CaptionAndIconText(), protocol::CopyDataCode::CaptionAndIcon);
    BasTray::UpdateIcon();
}

} // namespace launcher
