#pragma once

#include <QString>

namespace platform {

// The per-user folder for sockets and locks: $XDG_RUNTIME_DIR/tarvel, or /tmp/tarvel-<uid> when that
// variable is unset or not an absolute path. Created 0700; refused (basic::RuntimeError 75) when it is a symlink, not a
// folder, not owned by this user, or open to others.
QString RuntimeFolder();

// Where that folder is, neither created nor checked: for telling the user which path is meant.
QString RuntimeFolderPath();

// Creates the folder 0700 if it is missing; throws basic::RuntimeError 75 unless it is then a real folder
// (not a symlink), owned by this user and closed to others.
void EnsurePrivateFolder(const QString &path);

} // namespace platform
