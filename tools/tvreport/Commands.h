// tvreport's sub-commands. Each takes the arguments after its own name and
// returns the process exit status (0 success, 1 failed parse or open, 2 usage).
#pragma once

int RunContents(int argc, char** argv);  // tvreport contents [--tsv] [--split] FILE
int RunTitle(int argc, char** argv);     // tvreport title FILE
int RunSection(int argc, char** argv);   // tvreport section FILE N [--split]
int RunKind(int argc, char** argv);      // tvreport kind FILE
int RunPdf(int argc, char** argv);       // tvreport pdf REPORT [-o OUT.pdf] [--section N] ...
