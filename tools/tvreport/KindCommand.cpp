// tvreport kind FILE: the document kind the viewer would give FILE.
#include <cstdio>
#include <cstring>

#include "Commands.h"
#include "core/DocKind.h"

int RunKind(int argc, char** argv) {
  if (argc != 1 || std::strncmp(argv[0], "-", 1) == 0) {
    std::fputs("usage: tvreport kind FILE\n", stderr);
    return kExitUsage;
  }
  tv::FileError error;
  const tv::DocKind kind = tv::GetDocKindFromFile(argv[0], &error);
  std::printf("%d %s\n", static_cast<int>(kind), tv::DocKindName(kind));
  if (kind == tv::DOCKIND_NONE) return SayCannotOpen(error);
  return 0;
}
