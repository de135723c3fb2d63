/*
 * Times request/reply round trips between this process and a forked child in two ways: over one
 * socket pair kept open for all of them, or with a fresh connection to a listening Unix socket for
 * each. read_all and write_all loop over short reads and writes, so each request and each 4-byte
 * reply moves whole. now_ns stamps each round trip with the monotonic clock. Both functions write
 * one time per round trip into round_trip_ns[0..count) and return 0, or -1 once anything fails.
 */
#include "bench/ipc/anchor_pingpong.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* Returns -1 on a read error or on end of file, so the server's loop ends once the other side
   closes. */
static int read_all(int fd, char *buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, buffer + done, size - done);
        if (got <= 0)
            return -1;
        done += (size_t)got;
    }
    return 0;
}

static int write_all(int fd, const char *buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t wrote = write(fd, buffer + done, size - done);
        if (wrote <= 0)
            return -1;
        done += (size_t)wrote;
    }
    return 0;
}

static long long now_ns(void)
{
    struct timespec time;
    clock_gettime(CLOCK_MONOTONIC, &time);
    return (long long)time.tv_sec * 1000000000LL + time.tv_nsec;
}

int anchor_pingpong(size_t request_size, size_t count, long long *round_trip_ns)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return -1;
    char *request = calloc(1, request_size);
    char reply[4] = {0};
    if (!request)
        return -1;

    const pid_t server = fork();
    if (server == 0) {
        close(pair[0]);
        /* The child answers until the parent closes its end below and read_all meets end of file. */
        while (read_all(pair[1], request, request_size) == 0 && write_all(pair[1], reply, sizeof reply) == 0) { }
        _exit(0);
    }
    close(pair[1]);
    /* A failed fork gives -1 and no round trip is made. */
    int result = server > 0 ? 0 : -1;
    for (size_t i = 0; result == 0 && i < count; ++i) {
        const long long start = now_ns();
        if (write_all(pair[0], request, request_size) != 0 || read_all(pair[0], reply, sizeof reply) != 0)
            result = -1;
        /* A failed round trip is still timed before the loop stops. */
        round_trip_ns[i] = now_ns() - start;
    }
    close(pair[0]);
    if (server > 0)
        waitpid(server, NULL, 0);
    free(request);
    return result;
}

int anchor_connection_per_message(size_t request_size, size_t count, long long *round_trip_ns)
{
    /* mkdtemp gives a folder of our own, so the socket path cannot collide with another run's. */
    char folder[] = "/tmp/bench-ipc-XXXXXX";
    if (!mkdtemp(folder))
        return -1;
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s/anchor", folder);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    char *request = calloc(1, request_size);
    char reply[4] = {0};
    int result = -1;
    if (listener >= 0 && request && bind(listener, (struct sockaddr *)&address, sizeof address) == 0
        && listen(listener, 64) == 0) {
        const pid_t server = fork();
        if (server == 0) {
            /* A request that begins with 'q' ends the server. */
            for (;;) {
                const int connection = accept(listener, NULL, NULL);
                /* The child ends on the 'q' request or on any accept or read failure. */
                if (connection < 0 || read_all(connection, request, request_size) != 0 || request[0] == 'q')
                    _exit(0);
                write_all(connection, reply, sizeof reply);
                close(connection);
            }
        }
        result = server > 0 ? 0 : -1;
        /* One more pass than count sends the 'q' request that stops the child; it is neither timed
           nor answered. */
        for (size_t i = 0; result == 0 && i <= count; ++i) {
            const long long start = now_ns();
            const int connection = socket(AF_UNIX, SOCK_STREAM, 0);
            request[0] = i == count ? 'q' : 'r';
            if (connect(connection, (struct sockaddr *)&address, sizeof address) != 0
                || write_all(connection, request, request_size) != 0
                || (i < count && read_all(connection, reply, sizeof reply) != 0))
                result = -1;
            close(connection);
            if (i < count)
                round_trip_ns[i] = now_ns() - start;
        }
        if (server > 0)
            waitpid(server, NULL, 0);
    }
    if (listener >= 0)
        close(listener);
    /* The socket file and its folder are removed whether or not the exchange worked. */
    unlink(address.sun_path);
    rmdir(folder);
    free(request);
    return result;
}
