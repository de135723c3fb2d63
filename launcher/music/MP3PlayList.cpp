// The engine's play-list operations: between a list control and the play-list file.
#include "launcher/music/MP3Class.h"

#include "launcher/music/PlayListFile.h"

#include "common/basic/RuntimeError.h"
#include "common/gui/MessageBox.h"

#include <QListWidget>

namespace launcher {

namespace {

void requireList(QListWidget *list)
{
    if (!list)
        throw basic::RuntimeError(basic::ErrObjectRequired, QStringLiteral("Object required"));
}

} // namespace

void MP3Class::MP3OpenPlayList(const QString &TheFile, QListWidget *TheListBox)
{
    try {
        requireList(TheListBox);
        TheListBox->clear();
    } catch (const basic::RuntimeError &error) {
        gui::ShowMessageBox(basic::ErrText(error), gui::MB_ICONSTOP, QStringLiteral("Error in MP3OpenPlayList()"));
        return;
    }
    // The file's own failures leave what was read, or nothing.
    m_listPath = TheFile;
    m_listOnDisk = PlayListFile::ReadContents(TheFile);
    TheListBox->addItems(m_listOnDisk.entries);
}

void MP3Class::MP3SavePlayList(const QString &TheFile, QListWidget *TheListBox)
{
    QStringList entries;
    try {
        requireList(TheListBox);
    } catch (const basic::RuntimeError &error) {
        gui::ShowMessageBox(basic::ErrText(error), gui::MB_ICONSTOP, QStringLiteral("Error in MP3SavePlayList()"));
        return;
    }
    entries.reserve(TheListBox->count());
    for (int i = 0; i < TheListBox->count(); ++i)
        entries << TheListBox->item(i)->text();
    if (!TheFile.isEmpty() && TheFile == m_listPath) {
        // A list cut at the size limit or not readable would lose the rest; an unchanged one keeps
        // its own bytes.
        if (m_listOnDisk.state == PlayListFile::Contents::Partial
            || (m_listOnDisk.state == PlayListFile::Contents::Whole && entries == m_listOnDisk.entries))
            return;
    }
    if (PlayListFile::Write(TheFile, entries)) {
        m_listPath = TheFile;
        m_listOnDisk = {entries, PlayListFile::Contents::Whole};
    }
}

} // namespace launcher
