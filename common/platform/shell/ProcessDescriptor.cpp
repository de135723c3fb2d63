#include "common/platform/shell/ProcessDescriptor.h"

#include <cerrno>
#include <limits>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

int OpenProcessDescriptor(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) {
        errno = ESRCH;
        return -1;
    }
    // Called directly: Debian 12's <sys/pidfd.h> declares pidfd_open without C linkage for C++.
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0u));
}

} // namespace platform
