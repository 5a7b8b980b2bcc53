// A print job that leaves the program only when it is whole: the page loop
// lays it out into a spool file, and only a job that succeeded is handed to
// the print system or renamed onto the file the user chose.
#pragma once

#include <string>

#include "print/PrintCore.h"

class QPrinter;

namespace tv {

// Prints `range` of `text` as PrintText does (same arguments, same page loop),
// but into a private spool file first. What happens with it depends on
// where `printer` sends its output:
// - a CUPS queue (the native format with a printer name): the spool goes to
//   the queue once the job is whole, with the options the printer's engine
//   would have sent (paper, copies and collation, sides, landscape, and the
//   Print dialog's own job options but its page range and pages per sheet,
//   which the page loop has applied already); a queue that refuses it fails the job
//   (EndFailed, with the print system's words in `detail`);
// - a file (Print to File, tvreport pdf): the job is written as every
//   user's file is (SafeFileWriter: an unnamed temporary beside it) and put
//   in place once whole (PDF's end marker present, flushed to disk), so the
//   old file stays as it was after a failure;
// - anything else (a printer with an engine of its own): PrintText as it is.
// For a file or a queue, text all in one typewriter format is written by the
// compact PDF writer (TextPdfPrinter, on `printer`'s paper and resolution),
// rich text by the printer's own PDF engine.
// A failed, cancelled or changed-file job submits nothing and writes nothing;
// the spool is removed in every case. `printer` names its destination again
// afterwards.
PrintOutcome PrintJob(QPrinter& printer, const TextBuffer& text, PrintRange range, const Rect& margins,
                      const std::string& docName, const PrintLog& log, const PrintProgress& progress = {},
                      bool fitToSheet = true);

}  // namespace tv
