#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The anchor: `count` request/reply round trips over one connected Unix stream socket between this
 * process and a forked server that reads `request_size` bytes and answers 4. Each round trip's time
 * in nanoseconds goes to round_trip_ns. Returns 0, or -1 when the socket or the server failed. */
int anchor_pingpong(size_t request_size, size_t count, long long *round_trip_ns);

/* The floor of one connection per message, which the window-message wire format prescribes: each
 * round trip connects to a listening socket in a private temporary folder, writes the request,
 * reads 4 bytes and closes; the forked server accepts, reads, answers and closes. */
int anchor_connection_per_message(size_t request_size, size_t count, long long *round_trip_ns);

#ifdef __cplusplus
}
#endif
