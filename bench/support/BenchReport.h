#pragma once

// What every benchmark shares: "--help" answered before anything is measured, and one summary line
// per comparison, "summary: WHAT | OURS | ANCHOR | RATIO | GOAL", which scripts/bench gathers from all
// of them into one table. A figure held only to its goal (an anchor of 0) has none.

#include "common/basic/ProgramUsage.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

inline void AnswerHelp(int argc, char *argv[], const char *usage)
{
    if (basic::AnswerUsageOptions(argc, argv, usage))
        std::exit(0);
}

// What a comparison is held to: ours at most that many times the anchor, and ours at most that many
// units; 0 where it is not held to one.
struct Goal
{
    double ratio = 0;
    double ours = 0;
};

inline void PrintSummary(const char *what, double ours, double anchor, const char *unit, Goal goal = {})
{
    const double ratio = anchor > 0 ? ours / anchor : 0;
    std::string held;
    char part[64];
    if (goal.ratio > 0) {
        std::snprintf(part, sizeof part, "<= %.2fx", goal.ratio);
        held += part;
    }
    if (goal.ours > 0) {
        std::snprintf(part, sizeof part, "%s<= %g %s", held.empty() ? "" : ", ", goal.ours, unit);
        held += part;
    }
    if (held.empty())
        held.push_back('-');
    else
        held += (goal.ratio <= 0 || ratio <= goal.ratio) && (goal.ours <= 0 || ours <= goal.ours) ? " (met)"
                                                                                                  : " (missed)";
    // A figure held only to its goal has no anchor.
    if (anchor > 0)
        std::printf("summary: %s | %.2f %s | %.2f %s | %.2fx | %s\n", what, ours, unit, anchor, unit, ratio,
                    held.c_str());
    else
        std::printf("summary: %s | %.2f %s | - | - | %s\n", what, ours, unit, held.c_str());
    std::fflush(stdout);
}

} // namespace bench
