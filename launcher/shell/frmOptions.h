#pragma once

#include "common/gui/Form.h"

#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace launcher {

class frmStatus;

// The options window: the launcher's caption, its custom icon, music and random play, and the purge
// of the game site's pages from the web caches. A fixed tool window owned by the hub, shown modally.
class frmOptions final : public gui::Form
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmOptions)

public:
    // Loads the window over the hub's values (not shown yet).
    explicit frmOptions(frmStatus &hub);
    ~frmOptions() override;

    // Shows the window modally and returns once it is unloaded ("OK", its close box, the hub's
    // unload).
    void ShowModal();

    // 0 "OK", 1 "Icon", 2 "Purge Temporary Internet Files".
    void cmdButton_Click(int Index);

    QCheckBox *chkMusic = nullptr;
    QCheckBox *chkRandom = nullptr;
    QLabel *lbltxtCaption = nullptr;
    QLineEdit *txtCaption = nullptr;
    QList<QPushButton *> cmdButton;

    // The window's designed outer size in pixels (its client area inside a tool window's frame is
    // the smallest it gets; it grows where the fonts in use need more room).
    static constexpr int OuterWidth = 304;
    static constexpr int OuterHeight = 174;

signals:
    void unloaded();

protected:
    void Form_Unload() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layOutControls();
    void Form_Load();
    void chkMusic_Click();
    void ok();
    void chooseIcon();

    frmStatus &m_hub;
};

} // namespace launcher
