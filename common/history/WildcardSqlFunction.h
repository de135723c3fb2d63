#pragma once

struct sqlite3;

namespace history {

// The SQL function tarvel_like(text, pattern): 1 when the text matches the wildcard pattern (see
// WildcardPattern), 0 when it does not, NULL when either is NULL. A pattern that stays the same
// through a statement (a bound value) is read once per statement, not once per row.
inline constexpr char WildcardFunctionName[] = "tarvel_like";

// Adds the function to the connection; false when SQLite refuses it.
bool RegisterWildcardFunction(sqlite3 *connection);

} // namespace history
