#pragma once

namespace history {

// What every connection to a history file keeps to.

// How long a statement waits for another connection's lock before it gives up: short enough that a
// typed key or a navigation never feels it.
inline constexpr int BusyTimeoutMs = 50;
// SQLite copies the write-ahead log into the file once it holds this many pages (of 4 KB), and
// then cuts the log back to JournalLimitBytes: it never keeps the size a large transaction once
// gave it. Some 60 visits or two trimming steps fill it.
inline constexpr int CheckpointPages = 256;
inline constexpr int JournalLimitBytes = 1024 * 1024;

} // namespace history
