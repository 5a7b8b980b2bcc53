// tvreport: reads report files the way the viewer does, for users and for
// the programs around the viewer.
#include <cstdio>
#include <cstring>
#include <new>

#include "Commands.h"
#include "core/Version.h"

namespace {

// Printed to standard error on a usage error and to standard output when help is asked for.
const char kUsage[] =
    "usage: tvreport COMMAND [OPTIONS] FILE\n"
    "\n"
    "commands:\n"
    "  contents [--tsv] [--split] FILE  parse a project report and print its contents\n"
    "  title FILE                       print the report's title\n"
    "  section FILE N [--split]         write section N's bytes to standard output\n"
    "  kind FILE                        print the document kind of FILE\n"
    "  pdf FILE [-o OUT.pdf] [--section N] [--paper letter|a4] [--landscape] [--margins L,T,R,B]\n"
    "                                   print FILE (or section N) to a PDF, one page per\n"
    "                                   form feed; margins in thousandths of an inch;\n"
    "                                   paper: the default queue's, else the locale's\n"
    "                                   (LC_PAPER), else letter\n"
    "  compare A B [--section N] [--tsv] [--sort=size]\n"
    "                                   list what changed from report A to report B\n"
    "  table FILE [--section N | --pages A-B | --lines A-B] [--csv | --tsv | --json]\n"
    "                                   cut the report's tables into cells, tab-separated\n"
    "                                   unless --csv or --json\n"
    "\n"
    "\n"
    "  tvreport --help, tvreport COMMAND --help   show this help\n"
    "  tvreport --version                         show the version\n"
    "\n"
    "Options take their value after them or joined (--section=3); -- ends them.\n"
    "\n"
    "Exit status: 0 success, 1 failed parse, unreadable file or PDF not written,\n"
    "2 usage error, 3 no such file or section.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  const char* command = argv[1];
  if (std::strcmp(command, "--version") == 0 || std::strcmp(command, "-V") == 0) {
    std::fputs(tv::VersionText("tvreport").c_str(), stdout);
    return 0;
  }
  // Help for the tool or for a command, wherever it stands among the options.
  bool help = std::strcmp(command, "help") == 0;
  // The scan starts at the command itself and stops at "--", so a report named --help placed after
  // "--" is not taken as a request for help.
  for (int i = 1; i < argc && !help && std::strcmp(argv[i], "--") != 0; ++i)
    help = std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  struct Entry {
    const char* name;
    int (*run)(int, char**);
  };
  // The command name picks the entry. Each run function gets only the arguments after the name and
  // returns the exit status.
  static const Entry kCommands[] = {
      {"contents", RunContents}, {"title", RunTitle}, {"section", RunSection}, {"kind", RunKind},
      {"pdf", RunPdf},           {"compare", RunCompare}, {"table", RunTable},
  };
  for (const Entry& e : kCommands) {
    if (std::strcmp(command, e.name) != 0) continue;
    // A report too big for the memory the process may have is a failure
    // with its reason, never an abort.
    try {
      // For example, "tvreport table r.txt --csv" calls RunTable with argc 2 and argv {"r.txt",
      // "--csv"}.
      return e.run(argc - 2, argv + 2);
    } catch (const std::bad_alloc&) {
      std::fputs("tvreport:", stderr);
      // Echoes the whole command line after the program name, so the message says which run ran
      // out of memory.
      for (int i = 1; i < argc; ++i) std::fprintf(stderr, " %s", argv[i]);
      std::fputs(": not enough memory\n", stderr);
      return kExitFailure;
    }
  }
  // A name matching no entry gets the full usage after the message, with the usage exit status.
  std::fprintf(stderr, "tvreport: unknown command '%s'\n\n%s", command, kUsage);
  return kExitUsage;
}
