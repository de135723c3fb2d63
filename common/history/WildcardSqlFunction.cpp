#include "common/history/WildcardSqlFunction.h"

#include "common/history/WildcardPattern.h"

#include <sqlite3.h>

namespace history {
namespace {

std::string_view textOf(sqlite3_value *value)
{
    // The text first, then its length: asking for the length first could measure another encoding.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    const int bytes = sqlite3_value_bytes(value);
    return text ? std::string_view(text, std::size_t(bytes)) : std::string_view();
}

void destroyPattern(void *pattern)
{
    delete static_cast<WildcardPattern *>(pattern);
}

void wildcardLike(sqlite3_context *context, int, sqlite3_value **arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const std::string_view text = textOf(arguments[0]);
    if (const auto *kept = static_cast<const WildcardPattern *>(sqlite3_get_auxdata(context, 1))) {
        sqlite3_result_int(context, kept->MatchesUtf8(text) ? 1 : 0);
        return;
    }
    auto *pattern = new WildcardPattern(WildcardPattern::FromUtf8(textOf(arguments[1])));
    const bool matched = pattern->MatchesUtf8(text);
    // SQLite owns the pattern from here on (it deletes it at once if it cannot keep it).
    sqlite3_set_auxdata(context, 1, pattern, destroyPattern);
    sqlite3_result_int(context, matched ? 1 : 0);
}

} // namespace

bool RegisterWildcardFunction(sqlite3 *connection)
{
    if (!connection)
        return false;
    return sqlite3_create_function_v2(connection, WildcardFunctionName, 2,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, wildcardLike,
                                      nullptr, nullptr, nullptr)
           == SQLITE_OK;
}

} // namespace history
