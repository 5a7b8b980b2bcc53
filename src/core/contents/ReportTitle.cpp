// The title reader of report files.
#include "core/ReportTitle.h"

#include <cstring>

#include "core/DocKind.h"
#include "core/ReportReader.h"
#include "core/TextUtil.h"

namespace tv {

namespace {

constexpr int32_t kTitleLineChars = 133;  // the title reader's 134-byte line buffer

// Leading blanks skipped, trailing blanks, tabs, CRs and LFs removed, cut to
// 63 characters (a zero byte ends the title, as in any fixed title buffer).
void TakeTitle(ReportInfo& info, const ReportLine& line) {
  int32_t from = 0;
  while (from < line.size && line.text[from] == ' ') ++from;
  int32_t to = line.size;
  while (to > from) {
    const char c = line.text[to - 1];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
    --to;
  }
  int32_t n = 0;
  for (int32_t i = from; i < to && n < ReportInfo::kTitleSize - 1 && line.text[i] != '\0'; ++i)
    info.title[n++] = line.text[i];
  info.title[n] = '\0';
}

}  // namespace

bool ReadReportTitle(ReportInfo& info, const char* path, int32_t kind, FileError* error) {
  ReportReader in;
  if (!in.Open(path, error)) return false;
  ReadReportTitle(info, in, kind);
  return true;
}

void ReadReportTitle(ReportInfo& info, ReportReader& in, int32_t kind) {
  ReportLine line;
  if (kind == DOCKIND_RICHTEXT || kind == DOCKIND_PROJECT) {
    if (!in.ReadLine(line, kTitleLineChars)) return;
    for (;;) {
      if (line.hitEnd) return;
      if (ContainsText(line.text, static_cast<std::size_t>(line.size), "LICENSED FOR USE")) {
        if (in.ReadLine(line, kTitleLineChars)) TakeTitle(info, line);
        return;
      }
      if (!in.ReadLine(line, kTitleLineChars)) return;
    }
  }
  for (;;) {
    if (!in.ReadLine(line, kTitleLineChars)) return;
    line.size = static_cast<int32_t>(TrimmedLength(line.text, static_cast<std::size_t>(line.size)));
    line.lf = false;
    if (line.size == 0 || line.text[0] == '\f') continue;
    TakeTitle(info, line);
    return;
  }
}

}  // namespace tv
