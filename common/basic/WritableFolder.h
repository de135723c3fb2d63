#pragma once

#include <QString>

#include <functional>

namespace basic {

// Whether this process may create files in the folder (a missing folder is not writable).
bool FolderIsWritable(const QString &folder);

using WritableCheck = std::function<bool(const QString &folder)>;

// The one rule for files a program writes: an installed program writes only into the folder given
// for the user, wherever it is installed; one that is not installed (the build, a portable copy)
// into its own folder when it may write there, else into the user's. The check is a parameter so
// that the rule can be tried for folders this process could in fact write (root writes almost
// anywhere).
QString ChooseWritableFolder(const QString &programFolder, const QString &userFolder, bool installed,
                             const WritableCheck &isWritable = FolderIsWritable);

// Whether the running program is an installed one: its installed data folder is there
// ("<prefix>/share/tarvel" for a program in "<prefix>/bin").
bool RunsInstalled();

// $XDG_DATA_HOME/tarvel (by default ~/.local/share/tarvel).
QString UserDataFolder();

// The user's pictures folder + "/Tarvel".
QString UserPicturesFolder();

// The folder for the programs' own files (logs, the default play list, the debug file): the program
// folder, or UserDataFolder(), which is made when it is chosen (by the rule above).
QString WritableDataFolder();

// The default folder for screenshots: the program folder, or UserPicturesFolder() (not made here:
// only a screenshot that is saved makes it).
QString WritablePicturesFolder();

} // namespace basic
