#pragma once

#include <QtGlobal>

namespace platform {

// A descriptor of the process with that number (pidfd), or -1 with errno set (ESRCH: no such process;
// ENOSYS: a kernel before 5.3). It follows that very process, never a later one given the same
// number, and turns readable when the process ends, reaped or not. The caller closes it.
int OpenProcessDescriptor(qint64 pid);

} // namespace platform
