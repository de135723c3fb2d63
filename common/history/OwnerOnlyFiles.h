#pragma once

#include <QString>

namespace history {

// Files that hold what a user did (the pages visited) are for that user's eyes alone: folders that
// are made here get mode 0700, files 0600, whatever the process's umask would allow.

// Makes the folder and any missing folder above it, each for the user alone. True when the folder
// exists afterwards (made here or before).
bool MakeOwnerOnlyPath(const QString &folder);

// Creates the file empty for the user alone when it does not exist. True when it exists afterwards.
bool CreateOwnerOnlyFile(const QString &path);

// Takes from a file or folder of the user's own every permission of group and others (and nothing
// else: a read-only file stays read-only). A link, another user's file and a missing one are left
// as they are. True when nothing is left open to others.
bool NarrowToOwner(const QString &path);

} // namespace history
