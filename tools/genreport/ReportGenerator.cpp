// The report generator. Page-start lines carry exactly the marks the contents
// parser cuts at (page numbers at column 56 and later, group keys ".05" and
// ".06", appendix letters), so that the structure is known in advance.
#include "ReportGenerator.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tvgen {

namespace {

constexpr const char* kItems[] = {"CENTRIFUGAL PUMP", "SHELL AND TUBE EXCHANGER", "VERTICAL VESSEL",
                                  "AIR COOLER", "RECIPROCATING COMPRESSOR", "STORAGE TANK",
                                  "FIRED HEATER", "PACKED TOWER", "AGITATOR", "FILTER PACKAGE"};
constexpr const char* kGroupNames[] = {"PIPING",     "PROCESS UNITS", "UTILITIES",     "OFFSITES",
                                       "TANK FARM",  "COOLING WATER", "FLARE SYSTEM",  "BUILDINGS",
                                       "SUBSTATION", "PIPE RACK",     "LOADING AREA", "SITE WORKS"};

class Writer {
 public:
  Writer(const Options& o, std::FILE* file, std::string* text)
      : o_(o), file_(file), text_(text), rng_(o.seed ? o.seed : 1) {}

  void Line(const std::string& s) {
    buf_ += s;
    buf_ += o_.crlf ? "\r\n" : "\n";
    if (buf_.size() >= (1u << 20)) Flush();
  }
  // A page-start line: the form feed, the heading, the page mark at column 56.
  // `dated`: the run date line may follow (the reports by contract have
  // their blank lines right under the heading).
  void Page(const std::string& heading, const std::string& mark, bool dated = true) {
    std::string s = "\f" + heading;
    if (!mark.empty()) {
      if (s.size() < 56) s.append(56 - s.size(), ' ');
      s += mark;
    }
    Line(s);
    if (dated && !mark.empty() && !o_.runDate.empty()) Line("   CASE BASE ESTIMATE          RUN DATE " + o_.runDate);
  }
  void Blank(int n = 1) {
    for (int i = 0; i < n; ++i) Line("");
  }
  uint32_t Next() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return rng_;
  }
  // An item line of an equipment list or a listing (no page marks in it).
  void Item(int n) {
    char s[160];
    const uint32_t r = Next();
    uint32_t cost = (r >> 9) % 250000;
    const Revision& rev = o_.revision;
    // The second run's differences fall on items picked by their number, so
    // that both runs agree everywhere else.
    const bool changed = n % 97 == 13 && n / 97 < rev.changedNumbers;
    const bool removed = !changed && n % 89 == 41 && n / 89 < rev.removedLines;
    if (changed) {
      const uint32_t revised = cost + 1000u * static_cast<uint32_t>(n / 97 + 1) + 7u;
      Plant(Planted::Number, std::to_string(cost) + ".00", std::to_string(revised) + ".00");
      cost = revised;
    }
    std::snprintf(s, sizeof s, "  %c-%04d  %-26s %6u %-4s %10u.00 %10u.00 %8u", "PEVCTK"[r % 6], n,
                  kItems[(r >> 3) % 10], (r >> 8) % 900 + 1, (r & 1) ? "EA" : "SET", (r >> 5) % 90000,
                  cost, (r >> 4) % 5000);
    if (removed) {
      Plant(Planted::Removed, s, "");
      return;
    }
    Line(s);
  }
  void Plant(Planted::Kind kind, std::string oldText, std::string newText) {
    if (o_.planted) o_.planted->push_back({kind, std::move(oldText), std::move(newText)});
  }
  // Lines written from a stream of their own: what the second run adds
  // leaves the items after it as they were.
  struct Saved {
    uint32_t rng;
  };
  Saved Save() const { return {rng_}; }
  void Restore(const Saved& s) { rng_ = s.rng; }
  void Items(int count, int& counter) {
    for (int i = 0; i < count; ++i) Item(++counter);
  }
  bool Flush() {
    if (text_) text_->append(buf_);
    if (file_ && !buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), file_) != buf_.size())
      ok_ = false;
    written_ += static_cast<int64_t>(buf_.size());
    buf_.clear();
    return ok_;
  }
  int64_t Written() const { return written_ + static_cast<int64_t>(buf_.size()); }
  bool ok() const { return ok_; }

 private:
  const Options& o_;
  std::FILE* file_;
  std::string* text_;
  std::string buf_;
  uint32_t rng_;
  int64_t written_ = 0;
  bool ok_ = true;
};

std::string GroupName(int g) {
  std::string s = kGroupNames[g % 12];
  if (g >= 12) s += " " + std::string(1, static_cast<char>('A' + (g / 12) % 26));
  return s;
}
int GroupNumber(int g) { return 11 + g; }  // the first group follows the fixed report " 11"

std::string PageText(int n) { return "PAGE " + std::to_string(n); }

std::string Padded(std::string s, std::size_t column, const std::string& tail) {
  if (s.size() < column) s.append(column - s.size(), ' ');
  return s + tail;
}

constexpr int kLinesPerPage = 56;

void TitlePage(Writer& w, const Options& o) {
  if (o.contract) {
    w.Line("CAPITAL COST PROJECT REPORT");
    w.Line("LICENSED FOR USE BY:");
    w.Line("NORTH RIVER PROCESS PLANT");
  } else {
    w.Line("REPORT SYSTEM");
    w.Line("   LICENSED FOR USE BY:");
    w.Line("      NORTH RIVER PROCESS PLANT");
  }
  w.Blank();
  w.Line("   RUN DATE  JUNE   CASE  BASE ESTIMATE");
  w.Blank();
}

// The group list of the table of contents: separator and group line in
// pairs, a page break every 20 groups, ended by a separator with a 1.
void GroupList(Writer& w, const Options& o) {
  w.Line(o.byArea ? "  EQUIPMENT AND BULK MAT'L BY AREA" : "  EQUIPMENT AND BULK MAT'L BY REPORT GROUP");
  const int listed = o.groups + (o.revision.addedSection ? 1 : 0);
  for (int g = 0; g < listed; ++g) {
    if (g > 0 && g % 20 == 0) {
      w.Page("T A B L E    O F    C O N T E N T S   (CONTINUED)", "");
      for (int i = 0; i < 7; ++i) w.Line(i == 3 ? "  REPORT GROUP" : "");
    } else {
      w.Blank();
    }
    const std::string number = o.byArea ? std::to_string(g + 2) + "-" + std::to_string(GroupNumber(g))
                                        : std::to_string(GroupNumber(g));
    w.Line(Padded("  " + GroupName(g) + (o.byArea ? " AREA" : " GROUP"), 60, number));
  }
  w.Line("  END OF CONTENTS 1");
}

void FixedReports(Writer& w, int& items) {
  // Each report's pages carry a page number that holds no key of the report
  // before it; the first page of the next report carries that key.
  struct Fixed {
    const char* heading;
    const char* page;
  };
  static const Fixed kFixed[] = {{"MASTER SUMMARY", "1"},          {"PROJECT DATA SHEET", "1.01"},
                                 {"COA SUMMARY", "1.05"},          {"SUMMARY OF REPORT GROUPS", "2"},
                                 {"FIELD MANPOWER", "7"},          {"SCHEDULE AND CASHFLOW", "8"},
                                 {"ENGINEERING", "9"},             {"CONSTRUCTION OVERHEAD", "10"},
                                 {"EQUIPMENT RENTAL", "10.01"}};
  for (const Fixed& f : kFixed) {
    for (int page = 0; page < 2; ++page) {
      w.Page(f.heading, std::string("PAGE ") + f.page + (page ? "-" + std::to_string(page + 1) : ""));
      w.Blank();
      w.Line(std::string("  ") + f.heading);
      w.Items(12, items);
    }
  }
}

// Contract structure, table of contents and the contract reports.
void ContractFrontMatter(Writer& w, const Options& o, int& items) {
  w.Page("C O N T R A C T    S T R U C T U R E", "");
  for (int c = 0; c < o.contractReports; ++c) {
    w.Line("  CONTRACT " + std::to_string(c + 1) + "  GENERAL WORKS");
    for (int a = 0; a < 2; ++a)
      w.Line("     AREA " + std::to_string((a + 1) * 100) + "  PROCESS UNITS AND PIPING SYSTEMS");
  }
  // Page numbers 100 apart, so that no page of one report holds the number
  // on which the next report begins.
  auto startPage = [](int k) { return 100 * (k + 2); };
  w.Page("T A B L E    O F    C O N T E N T S", "");
  w.Line(Padded("  REPORT", 56, "PAGE"));
  w.Blank();
  w.Line(Padded("  PROJECT SCHEDULE", 60, "1"));
  for (int c = 0; c < o.contractReports; ++c) {
    w.Blank();
    w.Line(Padded("  CONTRACT " + std::to_string(c + 1) + " - GENERAL WORKS", 60,
                  std::to_string(startPage(c))));
  }
  const int rbcPage = startPage(o.contractReports);
  w.Blank();
  w.Line(Padded("  REPORTS BY CONTRACT", 60, std::to_string(rbcPage)));
  for (int r = 0; r < o.reportsByContract; ++r) {
    w.Blank();
    w.Line(Padded("  CONTRACT " + std::to_string(r + 1) + " EQUIPMENT", 60, std::to_string(rbcPage)));
  }
  w.Blank();
  GroupList(w, o);

  w.Page("PROJECT SCHEDULE", "PAGE 1");
  w.Line("  WEEK 0 TO 120");
  w.Items(20, items);
  for (int c = 0; c < o.contractReports; ++c) {
    for (int page = 0; page < 3; ++page) {
      w.Page("CONTRACT " + std::to_string(c + 1) + " - GENERAL WORKS", PageText(startPage(c) + page));
      w.Line("  LABOUR, MATERIAL AND SUBCONTRACT COSTS");
      w.Items(20, items);
    }
  }
  for (int r = 0; r < o.reportsByContract; ++r) {
    // The first page of each report by contract has four blank lines after
    // its page-start line; later pages have text right away.
    w.Page(r == 0 ? "REPORTS BY CONTRACT" : "CONTRACT EQUIPMENT", PageText(rbcPage + r), false);
    w.Blank(4);
    w.Line("  CONTRACT " + std::to_string(r + 1) + " EQUIPMENT COSTS BY ACCOUNT");
    w.Items(15, items);
    w.Page("CONTRACT EQUIPMENT", PageText(rbcPage + r) + "-2", false);
    w.Line("  EQUIPMENT COSTS BY CONTRACT AND BY ACCOUNT");
    w.Items(15, items);
  }
  w.Page("AREA REPORTS", PageText(rbcPage + o.reportsByContract), false);
  w.Blank(4);
}

void PlainFrontMatter(Writer& w, const Options& o, int& items) {
  w.Page("T A B L E    O F    C O N T E N T S", "");
  w.Blank();
  for (const char* s : {"  MASTER SUMMARY", "  PROJECT DATA SHEET", "  COA SUMMARY"}) {
    w.Line(s);
    w.Blank();
  }
  GroupList(w, o);
  FixedReports(w, items);
}

// One group: equipment list pages, the ".05" page, the ".06" cost summary.
void Group(Writer& w, const Options& o, int g, int64_t listPages, int& items) {
  const std::string n = std::to_string(GroupNumber(g));
  const std::string name = GroupName(g) + (o.byArea ? " AREA" : " GROUP");
  const Revision& rev = o.revision;
  w.Page(name, "PAGE " + n + " ");
  w.Line("  EQUIPMENT LIST");
  w.Items(1, items);
  if (g == 0) {
    for (int k = 0; k < rev.insertedLines; ++k) {
      const std::string note = "  NOTE " + std::to_string(k + 1) + ": QUANTITY REVISED AFTER VENDOR QUOTE";
      w.Line(note);
      w.Plant(Planted::Inserted, "", note);
    }
  }
  w.Items(kLinesPerPage - 3, items);
  // The second run's extra page comes first, so every page after it is
  // numbered one on (the page lines differ, the items do not).
  int pageShift = 0;
  if (g == 0 && rev.shiftedPages) {
    const auto saved = w.Save();
    int extra = 9000;
    w.Page(name, "PAGE " + n + ".01-2");
    w.Blank();
    w.Plant(Planted::Page, "", name);
    w.Items(kLinesPerPage - 1, extra);
    w.Restore(saved);
    pageShift = 1;
  }
  for (int64_t p = 0; p < listPages; ++p) {
    w.Page(name, "PAGE " + n + ".01-" + std::to_string(p + 2 + pageShift));
    w.Blank();
    w.Items(kLinesPerPage - 1, items);
  }
  w.Page(name, "PAGE " + n + ".05");
  w.Line("  BULK MATERIALS");
  w.Items(10, items);
  w.Page(name, "PAGE " + n + ".06");
  w.Line("  REPORT GROUP COST SUMMARY");
  w.Items(10, items);
}

void AppendixStart(Writer& w, char letter, const char* heading, const char* side, bool first) {
  if (first) {
    w.Page("APPENDICES", "");
    w.Blank(2);
  } else {
    w.Line("\f");
    w.Blank(3);
  }
  w.Line(std::string("APPENDIX ") + letter);
  w.Blank();
  w.Line(heading);
  w.Blank();
  w.Line(side);
}

// A plain appendix: a first page longer than the 520 bytes the parser skips,
// then pages marked "X - n".
void PlainAppendix(Writer& w, char letter, const char* heading, const char* side, bool first, int& items) {
  AppendixStart(w, letter, heading, side, first);
  w.Items(14, items);
  for (int p = 2; p <= 3; ++p) {
    w.Page(heading, std::string(1, letter) + " - " + std::to_string(p));
    w.Blank();
    w.Items(10, items);
  }
}

// An appendix split by report group: pages "X - p.g" with g the group, or,
// when the report is not split by group, "X - p".
void GroupedAppendix(Writer& w, const Options& o, char letter, const char* heading, bool first, int& items) {
  AppendixStart(w, letter, heading, "  BY REPORT GROUP", first);
  w.Items(4, items);
  int page = 2;
  const int parts = o.groupedAppendices ? o.groups : 1;
  for (int g = 1; g <= parts; ++g) {
    for (int k = 0; k < 2; ++k, ++page) {
      std::string mark = std::string(1, letter) + " - " + std::to_string(page);
      if (o.groupedAppendices) mark = std::string(1, letter) + " - " + std::to_string(page) + "." + std::to_string(g);
      w.Page("DESIGN DATA", mark);
      w.Blank();
      w.Items(8, items);
    }
  }
}

void Appendices(Writer& w, const Options& o, int& items) {
  char letter = 'A';
  GroupedAppendix(w, o, letter++, "DESIGN  DATA  SHEETS", true, items);
  GroupedAppendix(w, o, letter++, "DETAILED BULK MATERIAL AND FIELD MANPOWER LISTING", false, items);
  PlainAppendix(w, letter++, "BULK MATERIAL AND FIELD MANPOWER SUMMARY", "  BY REPORT GROUP", false, items);
  PlainAppendix(w, letter++, "BULK MATERIAL AND FIELD MANPOWER SUMMARY", "  BY CONTRACT", false, items);
  PlainAppendix(w, letter++, "BULK MATERIAL AND FIELD MANPOWER SUMMARY", "  TOTAL PROJECT", false, items);
  PlainAppendix(w, letter++, "DIRECT MATERIAL AND MANPOWER SUMMARY BY MAJOR ACCOUNT", "  ALL ACCOUNTS", false,
                items);
  PlainAppendix(w, letter++, "UNITS OF MEASURE DATA SHEET", "  UNIT   FACTOR", false, items);
  w.Page("INPUT STATISTICS", "");
  w.Line("  ITEMS READ " + std::to_string(items));
  w.Line("  WARNINGS 0");
  w.Line(" *** END OF INPUT *** ");
  w.Page("BAR CHARTS", "");
  for (int i = 0; i < 12; ++i) w.Line("  " + std::string(static_cast<std::size_t>(4 + (i * 7) % 40), '='));
}

bool Write(const Options& in, std::FILE* file, std::string* text) {
  Options o = in;
  o.groups = std::clamp(o.groups, 0, 2000);
  o.contractReports = std::clamp(o.contractReports, 0, 2000);
  o.reportsByContract = std::clamp(o.reportsByContract, 1, 2000);
  Writer w(o, file, text);
  int items = 0;
  TitlePage(w, o);
  if (o.contract) {
    ContractFrontMatter(w, o, items);
  } else {
    PlainFrontMatter(w, o, items);
  }
  // Equipment list pages per group, sized so that the whole report comes
  // close to the target (a page is about 56 item lines of ~95 bytes).
  int64_t listPages = 1;
  if (o.targetBytes > 0 && o.groups > 0) {
    const int64_t pageBytes = kLinesPerPage * 95;
    const int64_t rest = o.targetBytes - w.Written() - 60000 - o.groups * 4000;
    listPages = std::max<int64_t>(1, rest / pageBytes / o.groups);
  }
  for (int g = 0; g < o.groups; ++g) Group(w, o, g, listPages, items);
  if (o.revision.addedSection) {
    // From a stream and a numbering of its own: the appendices stay as they were.
    const auto saved = w.Save();
    int extra = 8000;
    Group(w, o, o.groups, 1, extra);
    w.Restore(saved);
    w.Plant(Planted::Section, "", GroupName(o.groups));
  }
  Appendices(w, o, items);
  return w.Flush() && w.ok();
}

}  // namespace

bool WriteReport(const Options& options, std::FILE* out) { return Write(options, out, nullptr); }

std::string MakeReport(const Options& options) {
  std::string s;
  Write(options, nullptr, &s);
  return s;
}

}  // namespace tvgen
