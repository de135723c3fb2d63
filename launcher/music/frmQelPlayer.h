#pragma once

#include "common/gui/Form.h"

#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;

namespace gui {
class PictureBox;
}

namespace launcher {

class MusicControl;
class PlayerList;

// The player window "Qel Player": edits a copy of the hub's play list (Add, Open, Save, Clear, Delete,
// files dropped on the list) and steers the music (Play, Pause, Resume, Stop, double-click), showing
// the playing file and its progress. Closing it hands its list back to the hub.
class frmQelPlayer final : public gui::Form
{
    Q_OBJECT

public:
    frmQelPlayer(MusicControl &music, QWidget *owner);
    ~frmQelPlayer() override;

    // The eight buttons: 0 Add, 1 Open, 2 Save, 3 Clear, 4 Play, 5 Pause, 6 Resume, 7 Stop.
    void cmdButton_Click(int Index);
    void lstPlayer_DblClick();
    void lstPlayer_KeyDown(int KeyCode);
    void lstPlayer_OLEDragDrop(const QStringList &paths);

    // The playing file (quotes dropped) and its progress; times in whole seconds. A duration of 0
    // is a RuntimeError.
    void DoPerc(const QString &Message, qint32 Min, qint32 Max, const QString &MEssage2);

    QStringList Entries() const;
    void SetEntries(const QStringList &entries);
    void SetPlayingButtons(bool play, bool pause, bool resume, bool stop);

    QWidget *picTop = nullptr;
    QWidget *picBottom = nullptr;
    QList<QPushButton *> cmdButton;
    PlayerList *lstPlayer = nullptr;
    QLabel *lblPlaying = nullptr;
    gui::PictureBox *picProgress = nullptr;

    static inline const QString MusicFilter = QStringLiteral("MP3 (*.mp3)|*.mp3|MIDI (*.mid)|*.mid|WMA (*.wma)|*.wma");
    static inline const QString PlayListFilter = QStringLiteral("Text File (*.txt)|*.txt");

protected:
    void Form_Unload() override;

private:
    MusicControl &m_music;
};

} // namespace launcher
