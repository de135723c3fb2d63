#pragma once

// The game browser's program-wide values, put back between cases as a fresh process has them.

#include "browser/base/basExplorer.h"

#include <QString>

// The values Main and the windows set.
inline void ResetProgramValues(const QString &commandLine = {})
{
    using namespace browser::basExplorer;
    WaitMode = false;
    ActualStyle = 1;
    CaptionText.clear();
    PendingUrl.clear();
    IconPath.clear();
    CommandLine = commandLine;
}
