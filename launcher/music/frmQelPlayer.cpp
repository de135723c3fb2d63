/*
 * Builds and runs the player window, a fixed-size tool window laid out from twip coordinates. A
 * top panel holds the list and four list buttons. A black bottom panel holds the playing label,
 * the progress bar and four playback buttons. Every button goes through cmdButton_Click by its
 * index, which calls MusicControl to play, pause, resume, stop and handle play-list files.
 * MusicControl feeds the window back through SetEntries, SetPlayingButtons and DoPerc. Form_Unload
 * hands the window's entries back through PlayerClosed.
 */
#include "launcher/music/frmQelPlayer.h"

#include "launcher/music/MusicControl.h"
#include "launcher/music/PlayerList.h"

#include "common/basic/RuntimeError.h"
#include "common/gui/EscapeCloses.h"
#include "common/gui/FileDialogs.h"
#include "common/gui/MessageBox.h"
#include "common/gui/PercentBar.h"
#include "common/gui/PictureBox.h"
#include "common/gui/WindowPlacement.h"

#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <cmath>

namespace launcher {

namespace {

// The file name out of a device name: its quotes go, and a doubled quote inside is one of the name's.
QString withoutQuotes(const QString &deviceName)
{
    QString name = deviceName;
    // Example: the quoted name "a ""b"".mp3" gives a "b".mp3. An unquoted name loses every quote,
    // and a lone quote becomes empty.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name.remove(QLatin1Char('"'));
}

// The layout is given in twips: 15 to a pixel.
constexpr int px(int twips)
{
    // Integer division truncates: 1095 twips give 73 pixels, 375 give 25.
    return twips / 15;
}

// The window's outer size less a fixed tool-window frame: a 3-pixel border and a 17-pixel caption.
constexpr int ClientWidth = px(6120) - 2 * 3;
// Worked out: 6120/15 = 408, less 6, is 402 pixels wide. 5025/15 = 335, less 23, is 312 pixels
// high.
constexpr int ClientHeight = px(5025) - 2 * 3 - 17;

constexpr gui::ColourRef WindowColour = 0x00131F2E;
constexpr gui::ColourRef ListColour = 0x002D4F71;
constexpr gui::ColourRef TextColour = 0x00AED9F2;
constexpr gui::ColourRef BarTopColour = 0xFFFFFF;
constexpr gui::ColourRef BarBottomColour = (29u << 16) | (55u << 8) | 73u; // RGB(73, 55, 29)

QColor colour(gui::ColourRef ref)
{
    return gui::ColourFromRef(ref);
}

QFont tahoma()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    return font;
}

// The top panel's picture: the window's colour darkening towards the list's.
QPixmap topPicture(QSize size)
{
    QPixmap picture(size);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, colour(ListColour));
    gradient.setColorAt(1, colour(WindowColour));
    painter.fillRect(picture.rect(), gradient);
    return picture;
}

void reportError(const basic::RuntimeError &error, const QString &title)
{
    gui::ShowMessageBox(basic::ErrText(error), gui::MB_ICONSTOP, title);
}

} // namespace

frmQelPlayer::frmQelPlayer(MusicControl &music, QWidget *owner)
    : gui::Form(QStringLiteral("frmQelPlayer"), owner,
                Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                    | Qt::MSWindowsFixedSizeDialogHint),
      m_music(music)
{
    setObjectName(QStringLiteral("frmQelPlayer"));
    setWindowTitle(QStringLiteral("Qel Player"));
    gui::CloseOnEscape(this);
    // The size stays fixed, in line with the fixed-size hint in the window flags.
    setFixedSize(ClientWidth, ClientHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour(WindowColour));
    setPalette(palette);

    auto *top = new QLabel(this);
    top->setGeometry(0, 0, ClientWidth, px(3855));
    // The gradient is painted once, at the label's fixed size of 402 by 257 pixels.
    top->setPixmap(topPicture(top->size()));
    picTop = top;

    picBottom = new QWidget(this);
    // The bottom panel is 81 pixels high and sits at the foot of the client area, from y 231.
    picBottom->setGeometry(0, ClientHeight - px(1215), ClientWidth, px(1215));
    picBottom->setAutoFillBackground(true);
    QPalette black = picBottom->palette();
    black.setColor(QPalette::Window, Qt::black);
    picBottom->setPalette(black);

    // Positions are in twips relative to each button's panel. The array order is the button index
    // that cmdButton_Click and SetPlayingButtons rely on, with 4 to 7 being Play, Pause, Resume
    // and Stop.
    const struct
    {
        const char *caption;
        int x, y;
        QWidget *panel;
    } buttons[] = {
        {"Add", 240, 240, picTop},        {"Open", 1440, 240, picTop},    {"Save", 2640, 240, picTop},
        {"Clear", 4800, 240, picTop},     {"Play", 240, 720, picBottom},  {"Pause", 1440, 720, picBottom},
        {"Resume", 2640, 720, picBottom}, {"Stop", 4800, 720, picBottom},
    };
    for (int index = 0; index < 8; ++index) {
        auto *button = new QPushButton(QLatin1String(buttons[index].caption), buttons[index].panel);
        button->setObjectName(QStringLiteral("cmdButton%1").arg(index));
        button->setGeometry(px(buttons[index].x), px(buttons[index].y), px(1095), px(375));
        // Enter works like the space bar on a focused button.
        button->setAutoDefault(true);
        // The index is captured by value, so one handler serves all eight buttons.
        connect(button, &QPushButton::clicked, this, [this, index] { cmdButton_Click(index); });
        // Appended in index order, so cmdButton[i] is the button captioned buttons[i].
        cmdButton << button;
    }

    lstPlayer = new PlayerList(picTop);
    lstPlayer->setObjectName(QStringLiteral("lstPlayer"));
    // In pixels: at 8, 48 on the top panel, 393 wide and 184 high.
    lstPlayer->setGeometry(px(120), px(720), px(5895), px(2760));
    lstPlayer->setFont(tahoma());
    QPalette listPalette = lstPlayer->palette();
    listPalette.setColor(QPalette::Base, colour(ListColour));
    listPalette.setColor(QPalette::Text, colour(TextColour));
    lstPlayer->setPalette(listPalette);
    // The panel under the list is a label: drops on the list reach the list.
    top->setAcceptDrops(false);
    connect(lstPlayer, &PlayerList::DblClick, this, &frmQelPlayer::lstPlayer_DblClick);
    connect(lstPlayer, &PlayerList::KeyDown, this, &frmQelPlayer::lstPlayer_KeyDown);
    connect(lstPlayer, &PlayerList::FilesDropped, this, &frmQelPlayer::lstPlayer_OLEDragDrop);

    lblPlaying = new QLabel(QStringLiteral("Playing"), picBottom);
    lblPlaying->setObjectName(QStringLiteral("lblPlaying"));
    lblPlaying->setGeometry(px(240), px(120), px(5655), px(255));
    lblPlaying->setFont(tahoma());
    QPalette labelPalette = lblPlaying->palette();
    labelPalette.setColor(QPalette::WindowText, colour(TextColour));
    lblPlaying->setPalette(labelPalette);
    // Lets the black bottom panel show through behind the text.
    lblPlaying->setAttribute(Qt::WA_TranslucentBackground);

    picProgress = new gui::PictureBox(picBottom);
    picProgress->setObjectName(QStringLiteral("picProgress"));
    picProgress->setGeometry(px(240), px(360), px(5655), px(255));
    picProgress->SetBackColor(Qt::black);
    // Clears the bar to its black back colour until the first DoPerc.
    picProgress->Cls();

    // Over the window the player is looking at, and wholly on the screen.
    gui::WindowPlacement::PlaceOver(this, gui::WindowPlacement::ProgramWindowUnder(this));
}

frmQelPlayer::~frmQelPlayer() = default;

void frmQelPlayer::cmdButton_Click(int Index)
{
    // The other windows stay usable while a dialog is open, so this one may be closed meanwhile:
    // what its dialog answers then goes with it.
    const QPointer<frmQelPlayer> self(this);
    // True only while the window object exists and has not been unloaded. It is checked after each
    // dialog returns, before the answer is used.
    const auto stillOpen = [&self] { return self && !self->isUnloaded(); };
    try {
        QString path;
        switch (Index) {
        case 0:
            // Only a chosen path that still exists is added. The hub's list is not touched until
            // the window's entries are saved or handed back on close.
            if (basDialogs::ChooseFileToOpen(path, QStringLiteral("Music File"), true, false, true, true, MusicFilter,
                                             1, QString(), QString())
                && stillOpen() && QFileInfo::exists(path))
                lstPlayer->addItem(path);
            break;
        case 1:
            if (basDialogs::ChooseFileToOpen(path, QStringLiteral("Play List"), true, false, true, true, PlayListFilter,
                                             1, QString(), QString())
                && stillOpen() && QFileInfo::exists(path)) {
                // The path is set before ChangePlayList, which reads it into the hub's list and
                // then into this window's list.
                m_music.PlayListPath = path;
                m_music.ChangePlayList();
            }
            break;
        case 2:
            // The dialog starts from the current play-list path. On success, SavePlayList copies
            // this window's entries into the hub's list and writes the file.
            path = m_music.PlayListPath;
            if (basDialogs::ChooseFileToSave(path, QStringLiteral("Play List"), true, PlayListFilter, 1, QString(),
                                             QString())
                && stillOpen()) {
                m_music.PlayListPath = path;
                m_music.SavePlayList();
            }
            break;
        case 3:
            // Clears only this window's list.
            lstPlayer->clear();
            break;
        case 4: {
            const int index = lstPlayer->ListIndex();
            // With nothing selected, the empty name makes Play stop the music. Unlike a
            // double-click, this leaves PlayPosition unchanged.
            m_music.Play(index < 0 ? QString() : lstPlayer->item(index)->text());
            break;
        }
        case 5:
            m_music.PauseMP3();
            break;
        case 6:
            m_music.ResumeMP3();
            break;
        case 7:
            m_music.StopMP3();
            break;
        default:
            // An index outside 0 to 7 is reported through the same box as the other failures.
            throw basic::RuntimeError(basic::ErrSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        }
    } catch (const basic::RuntimeError &error) {
        reportError(error, QStringLiteral("Error in cmdButton_Click()"));
    }
}

void frmQelPlayer::lstPlayer_DblClick()
{
    const int index = lstPlayer->ListIndex();
    // PlayPosition takes the selected row, or -1 when none is selected.
    m_music.PlayPosition = qint32(index);
    m_music.Play(index < 0 ? QString() : lstPlayer->item(index)->text());
}

void frmQelPlayer::lstPlayer_KeyDown(int KeyCode)
{
    const int index = lstPlayer->ListIndex();
    // takeItem hands the item over to the caller, so it is deleted here.
    if (KeyCode == 46 && index >= 0)
        delete lstPlayer->takeItem(index);
}

void frmQelPlayer::lstPlayer_OLEDragDrop(const QStringList &paths)
{
    try {
        // Dropped paths are added as given, without the existence check that the Add button makes.
        for (const QString &path : paths)
            lstPlayer->addItem(path);
    } catch (const basic::RuntimeError &error) {
        reportError(error, QStringLiteral("Error in lstPlayer_OLEDragDrop()"));
    }
}

void frmQelPlayer::DoPerc(const QString &Message, qint32 Min, qint32 Max, const QString &MEssage2)
{
    lblPlaying->setText(withoutQuotes(Message));
    // The label is set before the check, so a zero length still shows the name but leaves the bar
    // as it was.
    if (Max == 0)
        throw basic::RuntimeError(11, QStringLiteral("Division by zero"));
    // The shown caller passes both values in whole seconds. Example: Min 45 and Max 180 give
    // 100/180*45 = 25 percent.
    const int percent = int(std::nearbyint(100.0 / Max * Min));
    gui::ShowPercentBar(picProgress, percent, BarTopColour, BarBottomColour, MEssage2,
                        gui::PercentBarLook::WhiteOnBlack);
}

QStringList frmQelPlayer::Entries() const
{
    QStringList entries;
    for (int i = 0; i < lstPlayer->count(); ++i)
        entries << lstPlayer->item(i)->text();
    return entries;
}

void frmQelPlayer::SetEntries(const QStringList &entries)
{
    lstPlayer->clear();
    lstPlayer->addItems(entries);
}

void frmQelPlayer::SetPlayingButtons(bool play, bool pause, bool resume, bool stop)
{
    // Indexes 4 to 7 are the Play, Pause, Resume and Stop buttons from the constructor's table.
    cmdButton[4]->setEnabled(play);
    cmdButton[5]->setEnabled(pause);
    cmdButton[6]->setEnabled(resume);
    cmdButton[7]->setEnabled(stop);
}

void frmQelPlayer::Form_Unload()
{
    // The current entries replace the hub's list.
    m_music.PlayerClosed(Entries());
}

} // namespace launcher
