#pragma once

namespace browser {

// The entry procedure: refuses a second instance, reads the theme and the caption, and creates the
// status window and, unless started with exactly "-wait", the first page window on the home page.
// basExplorer::CommandLine must be set before. The program then lives while a window is loaded.
void Main();

// The single-instance lock's name in the runtime folder.
inline constexpr char InstanceName[] = "tvb";

} // namespace browser
