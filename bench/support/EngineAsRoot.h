#pragma once

// The HTML engine refuses to start as root while its sandbox is on: run as root (as CI and the
// test scripts are), the engine processes that a benchmark starts run without it, as the scripts
// start the programs.
#include <QtGlobal>

#include <unistd.h>

inline void AllowEngineAsRoot()
{
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
