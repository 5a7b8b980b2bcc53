// `TVEdit32 --compare A B`: two runs of a report side by side at start-up.
#pragma once

#include <string>
#include <vector>

namespace tv {

// Takes `--compare A B` (before any "--") out of the parameters, so that the
// rest of the line is walked as ever, and gives A and B. False, with the
// parameters untouched, when the line asks for no comparison or names fewer
// than two reports after it.
bool TakeCompareRequest(std::vector<std::string>& params, std::string& a, std::string& b);

}  // namespace tv
