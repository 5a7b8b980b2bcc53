// The exit statuses of the command-line tools (tvreport, tvreg), one table for
// both so that scripts can rely on them alike.
#pragma once

namespace tv {
inline constexpr int kExitFailure = 1;   // could not read, parse or write
inline constexpr int kExitUsage = 2;     // a usage error
inline constexpr int kExitNotFound = 3;  // the file, section, key or value named does not exist
}  // namespace tv
