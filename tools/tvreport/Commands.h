// tvreport's sub-commands. Each takes the arguments after its own name and
// returns the process exit status (0 success, 1 failed parse or open, 2 usage).
#pragma once

#include <cstdint>

namespace tv {
struct FileError;
class SectionTable;
}  // namespace tv

int RunContents(int argc, char** argv);  // tvreport contents [--tsv] [--split] FILE
int RunTitle(int argc, char** argv);     // tvreport title FILE
int RunSection(int argc, char** argv);   // tvreport section FILE N [--split]
int RunKind(int argc, char** argv);      // tvreport kind FILE
int RunPdf(int argc, char** argv);       // tvreport pdf REPORT [-o OUT.pdf] [--section N] ...

// Every command says why a report could not be read the same way:
// "tvreport: Cannot open "PATH": REASON" on standard error.
void SayCannotOpen(const tv::FileError& error);
// A failed parse of the report at `path`: the result code and its text; for a
// report that could not be opened, the true reason unless it is simply missing
// (which the parser's own text says).
void SayParseFailed(const char* path, const tv::SectionTable& doc, int32_t rc);
