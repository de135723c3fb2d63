/*
 * Prints usage or version for matching options, so a caller can end early.
 */
#include "common/basic/ProgramUsage.h"

#include <cstdio>
#include <cstring>

namespace basic {

bool AnswerUsageOptions(int argc, char *argv[], const char *usage, const char *versionedName)
{
    // Checked in order from argv[1], and the first match wins, so "-h --version" prints only the
    // usage.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return true;
        }
        if (versionedName && std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", versionedName, TARVEL_VERSION);
            return true;
        }
    }
    return false;
}

} // namespace basic
