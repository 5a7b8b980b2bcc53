// Placeholder until document kinds land.
#include <cstdio>

#include "Commands.h"

int RunKind(int, char**) { std::fputs("tvreport: kind not built yet\n", stderr); return 2; }
