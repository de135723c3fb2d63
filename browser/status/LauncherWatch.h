#pragma once

#include <QtGlobal>

// A browser that the launcher started ahead of a login lives only as long as that launcher: it ends
// with it unless a login has made its frame (then the player uses it, and it stays as any browser
// does). The launcher names its process in protocol::LauncherProcessVariable; a browser started any
// other way has no such launcher and is not affected.
namespace browser::LauncherWatch {

// The launcher's process number, taken out of the environment so that nothing the browser starts
// (the engine's processes) inherits it; 0 when it is not set or is no process number.
qint64 TakeLauncherProcess();

// From now on, the end of that launcher while no frame exists closes every window of the browser,
// which then ends. False, and nothing is watched, when the launcher has ended already.
bool EndWithLauncher(qint64 launcherPid);

} // namespace browser::LauncherWatch
