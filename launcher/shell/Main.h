#pragma once

#include <QString>
#include <QStringList>

// How the launcher starts: debug.txt and the command line, then the hub.
namespace launcher::basExplorer {

// Where Main looks for debug.txt (the first folder that has one) and the screenshot folder used when
// debug.txt names none.
struct StartupFolders
{
    QStringList debugFileFolders;
    QString screenshots;
};

// The launcher's own: debug.txt beside the program, then in the user's data folder when the program
// folder cannot be written (an installed launcher); screenshots in the program folder, or else in the
// user's pictures folder.
StartupFolders DefaultStartupFolders();

// What Main settles from debug.txt and the command line.
struct StartupValues
{
    QString installPath;
    bool debugMode = false;
    bool safeMode = false;
};

// Reads "<programFolder>/debug.txt" (its first line, ended by CR or CR LF; LF alone ends nothing)
// and looks for "-debug" and "-safe" anywhere in the command line (case-sensitive). A debug file
// that is not a regular file (a folder, a FIFO, a device), is larger than 64 KiB or cannot be read is
// a RuntimeError.
StartupValues ReadStartupValues(const QString &programFolder, const QString &commandLine);

// The same, with debug.txt looked for in each folder in turn and the given default screenshot folder
// (which also stands in for an empty first line).
StartupValues ReadStartupValues(const StartupFolders &folders, const QString &commandLine);

// The command line as one text: the arguments after the program, joined by blanks.
QString CommandLine();

// The launcher's entry: refuses a second instance, settles the program-wide values and loads the
// hub. A runtime folder that cannot hold the instance lock is reported as "Error in Main" with its
// reason. False when the process must end at once (no window is loaded).
bool Main();

} // namespace launcher::basExplorer
