// tvreport pdf in a build without Qt (the sanitizer and thread-checking
// builds): the print page loop needs Qt's printing, so the command says so.
#include "Commands.h"

#include <cstdio>

int RunPdf(int /*argc*/, char** /*argv*/) {
  std::fputs("tvreport: pdf is not available in this build (it was built without Qt)\n", stderr);
  return 2;
}
