// tvreport's sub-commands. Each takes the arguments after its own name and
// returns the process exit status: 0 success, kExitFailure, kExitUsage or
// kExitNotFound (the same statuses as tvreg's).
#pragma once

#include "core/ExitStatus.h"

#include <cstdint>
#include <string>

namespace tv {
struct FileError;
class SectionTable;
}  // namespace tv

using tv::kExitFailure;
using tv::kExitNotFound;
using tv::kExitUsage;

int RunContents(int argc, char** argv);  // tvreport contents [--tsv] [--split] FILE
int RunTitle(int argc, char** argv);     // tvreport title FILE
int RunSection(int argc, char** argv);   // tvreport section FILE N [--split]
int RunKind(int argc, char** argv);      // tvreport kind FILE
int RunPdf(int argc, char** argv);       // tvreport pdf REPORT [-o OUT.pdf] [--section N] ...
int RunCompare(int argc, char** argv);   // tvreport compare A B [--section N] [--tsv] [--sort=size]
int RunTable(int argc, char** argv);     // tvreport table FILE [--section N | --pages A-B | --lines A-B] ...

// Every command says why a report could not be read the same way:
// "tvreport: Cannot open "PATH": REASON" on standard error. Returns the exit
// status: kExitNotFound for a missing file, else kExitFailure.
int SayCannotOpen(const tv::FileError& error);
// A failed parse of the report at `path`: the result code and its text; for a
// report that could not be opened, the true reason unless it is simply missing
// (which the parser's own text says). Returns the exit status as SayCannotOpen.
int SayParseFailed(const char* path, const tv::SectionTable& doc, int32_t rc);
// The section asked for is not in the report: says so, returns kExitNotFound.
int SayNoSection(long section, int32_t count);
// Of "--name=value", `name` gets "--name" and `value` the rest; false for any
// other argument (its value, if any, follows it).
bool SplitLongOption(const char* arg, std::string& name, std::string& value);
