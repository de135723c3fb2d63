#pragma once

#include <QString>

// Program-wide values of the launcher: set at start, kept for the whole process, never saved.
namespace launcher::basExplorer {

// The screenshot and "Browse" folder: the program folder (or, when it cannot be written, the user's
// pictures folder + "/Tarvel"), or the first line of debug.txt.
inline QString InstallPath;
// Requests are written to logged.log while this is on.
inline bool DebugMode = false;
// Keeps the safe-mode question from being asked.
inline bool SafeMode = false;
// The caption in effect (setting "Caption").
inline QString CaptionText;
// The existing custom icon file, or empty.
inline QString IconPath;

// What the game browser's frame is given to show (its caption-and-icon command): the caption
// without its ";", a ";", and the "Icon" setting as stored. A caption too long for one message is
// cut so that the whole fits.
QString CaptionAndIconText();

} // namespace launcher::basExplorer
