// The address box's suggestions read out of a history of 100,000 entries (the most it keeps):
// VisitedHistory::MatchingNames with "*word*", the type of visited pages and the game site's domain
// left out, as the address box asks. Beside it, in the same run and on the same file, the anchor: a
// plain SQLite "SELECT name FROM entries WHERE name LIKE '%word%'" stepped through in C, on a
// connection with SQLite's defaults and on one with the page cache the history gives itself. For
// comparison also the way without the SQL function: every name of the type into Qt, matched there.
// Then the cost of recording one visit on that history, beside a plain SQLite INSERT OR REPLACE with
// the same journal settings.
//
//   bench_suggest [refreshes] [visits]      (default 31 refreshes, 300 visits)
//
// Prints medians in milliseconds (reads) and microseconds (writes), and each ratio to its anchor.

#include "bench/support/BenchReport.h"
#include "common/history/VisitedHistory.h"
#include "common/history/WildcardPattern.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sqlite3.h>

namespace {

constexpr int Entries = 100000;
constexpr quint32 Normal = history::VisitedHistory::NormalHistoryEntry;
const QString GameDomain = QStringLiteral("play.emberhold.net");

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::size_t(fraction * double(values.size() - 1))];
}

bool exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "bench_suggest: %s: %s\n", sql, error ? error : "?");
        sqlite3_free(error);
        return false;
    }
    return true;
}

// A history as a year of browsing leaves it: addresses of many sites, one in 97 with "word" in it,
// one in ten on the game site, one in five of another entry type; names some 60 to 90 bytes.
bool fill(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    bool ok = exec(db, "BEGIN");
    sqlite3_stmt *insert = nullptr;
    ok = ok
         && sqlite3_prepare_v2(db, "INSERT INTO entries (name, type, last_visit) VALUES (?, ?, ?)", -1, &insert,
                               nullptr)
                == SQLITE_OK;
    const QString user = history::VisitedHistory::VisitName(QString());
    for (int i = 0; ok && i < Entries; ++i) {
        const QString site = i % 10 == 3 ? GameDomain : QStringLiteral("www.site%1.example").arg(i % 997);
        const QString page = i % 97 == 5 ? QStringLiteral("/a/wordlist-%1.html").arg(i)
                                         : QStringLiteral("/forum/topic%1/page-%2.html").arg(i % 4001).arg(i);
        const QByteArray name = (user + QStringLiteral("http://") + site + page).toUtf8();
        sqlite3_bind_text(insert, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, i % 5 == 4 ? 0x00200002 : Normal);
        sqlite3_bind_int64(insert, 3, 1700000000000LL + i);
        ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    sqlite3_finalize(insert);
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

// The anchor: the plain LIKE query, every matching name read out.
double anchorRefresh(sqlite3_stmt *like, int &found)
{
    static volatile std::size_t readBytes = 0; // keeps the reading from being left out
    QElapsedTimer clock;
    clock.start();
    found = 0;
    while (sqlite3_step(like) == SQLITE_ROW) {
        const unsigned char *name = sqlite3_column_text(like, 0);
        readBytes = readBytes + (name ? std::size_t(sqlite3_column_bytes(like, 0)) : 0);
        ++found;
    }
    sqlite3_reset(like);
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    bench::AnswerHelp(argc, argv,
                      "usage: bench_suggest [REFRESHES [VISITS]]\n"
                      "Refreshing the address suggestions out of a history of 100,000 visits, REFRESHES (31),\n"
                      "beside a plain SQLite LIKE query over the same table (the anchor); and recording VISITS\n"
                      "(300) visits, beside a plain INSERT OR REPLACE.\n");
    QCoreApplication app(argc, argv);
    const int refreshes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    const int visits = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    {
        // The history makes its own file and tables; the entries go in at once.
        history::VisitedHistory maker(path);
        if (!maker.Record(QStringLiteral("first"), 1) || !fill(path)) {
            std::fprintf(stderr, "bench_suggest: could not fill %s\n", qPrintable(path));
            return 1;
        }
    }

    history::VisitedHistory history(path);
    sqlite3 *plain = nullptr;
    sqlite3 *cached = nullptr;
    sqlite3_stmt *like = nullptr;
    sqlite3_stmt *likeCached = nullptr;
    const char *const likeQuery = "SELECT name FROM entries WHERE name LIKE '%word%'";
    if (sqlite3_open(QFile::encodeName(path).constData(), &plain) != SQLITE_OK
        || sqlite3_open(QFile::encodeName(path).constData(), &cached) != SQLITE_OK
        || !exec(cached, "PRAGMA cache_size=-16384")
        || sqlite3_prepare_v2(plain, likeQuery, -1, &like, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(cached, likeQuery, -1, &likeCached, nullptr) != SQLITE_OK)
        return 1;
    QSqlDatabase qt = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    qt.setDatabaseName(path);
    if (!qt.open())
        return 1;
    QSqlQuery everyName(qt);
    everyName.setForwardOnly(true);
    everyName.prepare(QStringLiteral("SELECT name FROM entries WHERE type = ? ORDER BY id DESC"));

    const QString pattern = QStringLiteral("*word*");
    std::vector<double> real, anchor, anchorCached, inQt;
    qsizetype realFound = 0, qtFound = 0;
    int anchorFound = 0;
    // The first round warms the caches and is not counted.
    for (int round = 0; round <= refreshes; ++round) {
        QElapsedTimer clock;
        clock.start();
        realFound = history.MatchingNames(Normal, pattern, GameDomain).size();
        const double realMs = double(clock.nsecsElapsed()) / 1e6;

        const double anchorMs = anchorRefresh(like, anchorFound);
        const double anchorCachedMs = anchorRefresh(likeCached, anchorFound);

        clock.restart();
        const history::WildcardPattern compiled(pattern);
        QStringList names;
        everyName.bindValue(0, qint64(Normal));
        everyName.exec();
        while (everyName.next()) {
            const QString name = everyName.value(0).toString();
            if (!name.contains(GameDomain) && compiled.Matches(name))
                names << name;
        }
        everyName.finish();
        qtFound = names.size();
        const double qtMs = double(clock.nsecsElapsed()) / 1e6;
        if (round > 0) {
            real.push_back(realMs);
            anchor.push_back(anchorMs);
            anchorCached.push_back(anchorCachedMs);
            inQt.push_back(qtMs);
        }
    }
    sqlite3_finalize(like);
    sqlite3_finalize(likeCached);
    sqlite3_close(cached);

    // Visits: new addresses, and one in four a page visited before.
    std::vector<double> record, plainInsert;
    sqlite3_stmt *replace = nullptr;
    if (!exec(plain, "PRAGMA synchronous=NORMAL")
        || sqlite3_prepare_v2(plain, "INSERT OR REPLACE INTO entries (name, type, last_visit) VALUES (?, ?, ?)", -1,
                              &replace, nullptr)
               != SQLITE_OK)
        return 1;
    bool failed = false;
    for (int i = 0; i < visits; ++i) {
        const QString address = i % 4 == 3 ? QStringLiteral("http://www.site%1.example/forum/topic%2/page-%3.html")
                                                 .arg(i % 997)
                                                 .arg(i % 4001)
                                                 .arg(i * 37 % Entries)
                                           : QStringLiteral("http://news.example/story-%1.html").arg(i);
        QElapsedTimer clock;
        clock.start();
        failed = !history.RecordVisit(address) || failed;
        record.push_back(double(clock.nsecsElapsed()) / 1e3);

        const QByteArray name =
            history::VisitedHistory::VisitName(QStringLiteral("http://plain.example/%1").arg(i)).toUtf8();
        clock.restart();
        sqlite3_bind_text(replace, 1, name.constData(), int(name.size()), SQLITE_STATIC);
        sqlite3_bind_int64(replace, 2, Normal);
        sqlite3_bind_int64(replace, 3, QDateTime::currentMSecsSinceEpoch());
        failed = sqlite3_step(replace) != SQLITE_DONE || failed;
        sqlite3_reset(replace);
        plainInsert.push_back(double(clock.nsecsElapsed()) / 1e3);
    }
    sqlite3_finalize(replace);
    sqlite3_close(plain);
    if (failed) {
        std::fprintf(stderr, "bench_suggest: a visit was not recorded\n");
        return 1;
    }

    std::printf("%d entries; %d refreshes for \"%s\" (median, ms); %d visits (median and p99, us)\n", Entries,
                refreshes, qPrintable(pattern), visits);
    std::printf("%-52s %9s %9s %9s\n", "", "median", "/anchor", "found");
    const double anchorMedian = median(anchor);
    std::printf("%-52s %9.2f %8.2fx %9d\n", "anchor: SQLite LIKE '%word%', names read in C", anchorMedian, 1.0,
                anchorFound);
    std::printf("%-52s %9.2f %8.2fx %9d\n", "anchor with the history's page cache (16 MB)", median(anchorCached),
                median(anchorCached) / anchorMedian, anchorFound);
    std::printf("%-52s %9.2f %8.2fx %9lld\n", "MatchingNames (type, domain, tarvel_like in SQL)", median(real),
                median(real) / anchorMedian, qlonglong(realFound));
    std::printf("%-52s %9.2f %8.2fx %9lld\n", "every name of the type into Qt, matched there", median(inQt),
                median(inQt) / anchorMedian, qlonglong(qtFound));
    std::printf("%-52s %9s %9s %9s\n", "", "median", "p99", "/anchor");
    const double plainMedian = median(plainInsert);
    std::printf("%-52s %9.1f %9.1f %8.2fx\n", "anchor: SQLite INSERT OR REPLACE, autocommit", plainMedian,
                percentile(plainInsert, 0.99), 1.0);
    std::printf("%-52s %9.1f %9.1f %8.2fx\n", "RecordVisit", median(record), percentile(record, 0.99),
                median(record) / plainMedian);
    bench::PrintSummary("address suggestions, one refresh over 100,000 visits", median(real), anchorMedian, "ms",
                        {2.0, 10});
    bench::PrintSummary("recording one visit", median(record) / 1000, plainMedian / 1000, "ms", {0, 1});
    return 0;
}
