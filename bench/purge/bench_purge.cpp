// The launcher's cache purge (basURL::PurgeCache, the game site's pages, as the hub's unload asks)
// over engine caches holding 10,000 entries in the engine's file layout, half in each program's
// folder: a quarter are the game site's .asp pages (some of them cookie pages, which stay), the rest
// its pictures and other sites' pages and scripts; one in eight entries has a second file. Beside it,
// in the same run and on the same files, the anchor: a plain walk with the system calls alone over
// both folders that opens each "_0" file and reads its first 4096 bytes (the same bytes the purge
// reads), deleting nothing. Also the floor of a purge: that walk deleting the same entries' files,
// found by a byte search of the header; and, apart, the purge's two halves: listing the entries into
// Qt, and the rule over their addresses. The entries are written anew before each timed purge, so
// every purge starts from the same folders, their files in the page cache.
//
//   bench_purge [runs] [entries]      (default 9 runs, 10000 entries)
//
// Prints medians in milliseconds, the ratio of each to the anchor, and the entries each pass deleted.

#include "bench/support/BenchReport.h"
#include "launcher/base/basURL.h"

#include "tests/support/CacheEntryFiles.h"

#include "common/webbrowser/WebProfile.h"
#include "common/webcache/CacheFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const QString GameDomain = QStringLiteral("emberhold.example");
const QStringList Programs {QStringLiteral("qellauncher"), QStringLiteral("tvb")};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString addressOf(int i)
{
    switch (i % 4) {
    case 0:
        return i % 200 == 0 ? QStringLiteral("http://www.emberhold.example/SetCookie.asp?id=%1").arg(i)
                            : QStringLiteral("http://www.emberhold.example/forum/thread.asp?id=%1&page=2").arg(i);
    case 1:
        return QStringLiteral("http://www.emberhold.example/images/item%1.png").arg(i);
    case 2:
        return QStringLiteral("http://cdn.other.example/lib/script%1.js").arg(i);
    default:
        return QStringLiteral("http://www.other.example/news%1.asp").arg(i);
    }
}

QStringList entryFolders()
{
    QStringList folders;
    for (const QString &program : Programs)
        folders << webcache::EntryFolder(webbrowser::WebEngineCacheFolder(program));
    return folders;
}

// Writes the entries anew: the folders emptied first.
bool writeEntries(int entries)
{
    const QStringList folders = entryFolders();
    for (const QString &folder : folders) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    for (int i = 0; i < entries; ++i) {
        const QString kinds = i % 8 == 0 ? QStringLiteral("01") : QStringLiteral("0");
        if (cachefiles::WriteEntry(folders[i % 2], cachefiles::KeyOf(addressOf(i)), kinds).isEmpty())
            return false;
    }
    return true;
}

int countEntries()
{
    int count = 0;
    for (const QString &folder : entryFolders())
        count += int(webcache::ListEntries(folder).size());
    return count;
}

// The plain walk: every "_0" file opened and its first bytes read. With deleteMatches, the entries
// whose bytes hold the game domain and ".asp" and no "Cookie" lose their "_0" and "_1" files.
int plainWalk(bool deleteMatches)
{
    int deleted = 0;
    char buffer[4096];
    for (const QString &folder : entryFolders()) {
        const QByteArray path = QFile::encodeName(folder);
        DIR *dir = opendir(path.constData());
        if (!dir)
            continue;
        const int dirFd = dirfd(dir);
        while (const dirent *item = readdir(dir)) {
            const size_t length = std::strlen(item->d_name);
            if (length != 18 || std::strcmp(item->d_name + 16, "_0") != 0)
                continue;
            const int fd = openat(dirFd, item->d_name, O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            const ssize_t n = read(fd, buffer, sizeof buffer - 1);
            close(fd);
            if (!deleteMatches || n <= 24)
                continue;
            buffer[n] = '\0';
            const char *key = buffer + 24;
            if (std::strstr(key, "emberhold.example") && std::strstr(key, ".asp") && !std::strstr(key, "Cookie")) {
                char sibling[19];
                std::memcpy(sibling, item->d_name, 19);
                unlinkat(dirFd, sibling, 0);
                sibling[17] = '1';
                unlinkat(dirFd, sibling, 0);
                ++deleted;
            }
        }
        closedir(dir);
    }
    return deleted;
}

} // namespace

int main(int argc, char *argv[])
{
    bench::AnswerHelp(argc, argv,
                      "usage: bench_purge [RUNS [ENTRIES]]\n"
                      "The launcher's web-cache purge over ENTRIES (10000) cache entries in both programs'\n"
                      "folders, beside a plain walk that reads the same headers (the anchor) and a floor that\n"
                      "deletes the same files with system calls alone; RUNS (9), medians.\n");
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int entries = argc > 2 ? std::max(4, std::atoi(argv[2])) : 10000;

    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path()));

    std::vector<double> anchor, purge, floor, listing, rule;
    int purgeDeleted = 0, floorDeleted = 0;
    QElapsedTimer clock;
    for (int run = 0; run < runs; ++run) {
        if (!writeEntries(entries)) {
            std::fprintf(stderr, "bench_purge: could not write the entries\n");
            return 1;
        }
        clock.start();
        plainWalk(false);
        anchor.push_back(double(clock.nsecsElapsed()) / 1e6);

        clock.start();
        QList<webcache::CacheEntry> listed;
        for (const QString &folder : entryFolders())
            listed += webcache::ListEntries(folder);
        listing.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.start();
        int matched = 0;
        for (const webcache::CacheEntry &entry : listed)
            matched += launcher::basURL::IsPurged(entry.address, GameDomain, false);
        rule.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (matched == 0)
            std::fprintf(stderr, "bench_purge: nothing to purge\n");

        clock.start();
        launcher::basURL::PurgeCache(GameDomain, false);
        purge.push_back(double(clock.nsecsElapsed()) / 1e6);
        purgeDeleted = entries - countEntries();

        writeEntries(entries);
        clock.start();
        floorDeleted = plainWalk(true);
        floor.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (entries - countEntries() != floorDeleted)
            std::fprintf(stderr, "bench_purge: the floor's count is off\n");
    }

    std::printf("%d entries in 2 folders, %d runs (median, ms)\n", entries, runs);
    std::printf("%-60s %9s %9s %9s\n", "", "median", "/anchor", "deleted");
    const double anchorMedian = median(anchor);
    std::printf("%-60s %9.2f %8.2fx %9s\n", "anchor: plain walk, open and read each _0 file", anchorMedian, 1.0, "-");
    std::printf("%-60s %9.2f %8.2fx %9d\n", "PurgeCache(game domain, pages)", median(purge),
                median(purge) / anchorMedian, purgeDeleted);
    std::printf("%-60s %9.2f %8.2fx %9s\n", "listing alone (webcache::ListEntries)", median(listing),
                median(listing) / anchorMedian, "-");
    std::printf("%-60s %9.2f %8.2fx %9s\n", "the rule alone, over every listed address", median(rule),
                median(rule) / anchorMedian, "-");
    std::printf("%-60s %9.2f %8.2fx %9d\n", "floor: the plain walk deleting the same entries", median(floor),
                median(floor) / anchorMedian, floorDeleted);
    if (purgeDeleted != floorDeleted)
        std::fprintf(stderr, "bench_purge: the purge deleted %d entries, the floor %d\n", purgeDeleted, floorDeleted);
    const std::string what = "cache purge, " + std::to_string(entries) + " entries";
    bench::PrintSummary(what.c_str(), median(purge), anchorMedian, "ms", {0, 100});
    return 0;
}
