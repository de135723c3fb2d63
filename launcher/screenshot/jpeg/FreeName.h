#pragma once

#include <QString>

namespace launcher::jpeg {

// Whether a new file may be created under this name. Only "no such file or folder" means free; an
// entry of any kind (a file, hidden or not, a folder, a device, a link, a dangling one too) means
// taken. Any other failure of the lookup (a name too long, a folder that cannot be searched, a file
// where a folder should be, a loop of links) is raised as the system's run-time error, with the name
// and the reason: such a name is neither free nor taken.
bool NameIsFree(const QString &fileName);

} // namespace launcher::jpeg
