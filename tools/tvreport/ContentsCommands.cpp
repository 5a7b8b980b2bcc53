// Placeholder until the contents parser lands.
#include <cstdio>

#include "Commands.h"

int RunContents(int, char**) { std::fputs("tvreport: contents not built yet\n", stderr); return 2; }
int RunTitle(int, char**) { std::fputs("tvreport: title not built yet\n", stderr); return 2; }
int RunSection(int, char**) { std::fputs("tvreport: section not built yet\n", stderr); return 2; }
