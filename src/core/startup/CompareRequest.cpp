/*
 * Finds the first "--compare A B" before any "--", returns A and B, and removes all three
 * parameters; a "--compare" without two parameters after it gives false.
 */
#include "core/CompareRequest.h"

namespace tv {

bool TakeCompareRequest(std::vector<std::string>& params, std::string& a, std::string& b) {
  for (std::size_t i = 0; i < params.size() && params[i] != "--"; ++i) {
    if (params[i] != "--compare") continue;
    if (i + 2 >= params.size()) return false;
    a = params[i + 1];
    b = params[i + 2];
    params.erase(params.begin() + static_cast<std::ptrdiff_t>(i), params.begin() + static_cast<std::ptrdiff_t>(i) + 3);
    return true;
  }
  return false;
}

}  // namespace tv
