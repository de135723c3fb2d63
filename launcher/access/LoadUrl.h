#pragma once

#include <QString>

namespace launcher::basExplorer {

// Opens an address in the desktop's default web browser (the registry's command for HTML files);
// failures show "Error in LoadUrl()".
void LoadUrl(const QString &address);

} // namespace launcher::basExplorer
