// Taking a hand-off request from the per-user store.
#include "core/HandOff.h"

#include "core/CommandLineInfo.h"
#include "core/RegistryStore.h"
#include "core/RunRequests.h"

#include <unistd.h>

#include <strings.h>

#include <string>
#include <vector>

namespace tv {

namespace {

// Read into on every poll and left as it is between polls.
std::uint32_t g_flag = 0;

const RegValue* Find(const std::vector<RegValue>& values, const char* name) {
  for (const RegValue& v : values)
    if (strcasecmp(v.name.c_str(), name) == 0) return &v;
  return nullptr;
}

// A value as ReadDword gives it: 1 to 4 bytes of any type, else 0.
std::uint32_t DwordOf(const RegValue* v) {
  if (!v || v->data.size() > 4) return 0;
  std::uint32_t d = 0;
  for (size_t i = 0; i < v->data.size(); ++i) d |= static_cast<std::uint32_t>(v->data[i]) << (8 * i);
  return d;
}

// A value as ReadString gives it: its bytes up to the first zero. `*whole` is
// false when the text is longer than the block's strings may be.
std::string TextOf(const RegValue* v, bool* whole) {
  *whole = true;
  if (!v) return {};
  size_t n = 0;
  while (n < v->data.size() && v->data[n] != 0) ++n;
  if (n > kHandOffTextMax) *whole = false;
  return std::string(v->data.begin(), v->data.begin() + static_cast<std::ptrdiff_t>(n));
}

// A request id as one line of the taken list.
std::string IdOf(const RegValue* v) {
  bool whole = true;
  std::string id = TextOf(v, &whole);
  for (char& c : id)
    if (c == '\n' || c == '\r') c = ' ';
  return id;
}

// The taken list with `id` first and the oldest ids beyond the kept number gone.
std::string WithTakenId(const std::string& id, const RegValue* list) {
  bool whole = true;
  const std::string old = TextOf(list, &whole);
  std::string out = id;
  int kept = 1;
  for (size_t start = 0; start < old.size() && kept < kHandOffTakenIdsKept;) {
    size_t end = old.find('\n', start);
    if (end == std::string::npos) end = old.size();
    if (end > start) {
      out += '\n';
      out.append(old, start, end - start);
      ++kept;
    }
    start = end + 1;
  }
  return out;
}

std::string Shortened(const std::string& text) {
  if (text.size() <= 80) return text;
  // Cut between characters, not inside a UTF-8 sequence.
  auto continuation = [&](size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
  size_t head = 40, tail = text.size() - 37;
  while (head > 0 && continuation(head)) --head;
  while (tail < text.size() && continuation(tail)) ++tail;
  return text.substr(0, head) + "..." + text.substr(tail);
}

}  // namespace

std::uint32_t HandOffFlagVariable() { return g_flag; }

namespace {

// Looks again and marks the request taken in one transaction: a writer that
// writes its next request the moment it sees CommandProcessed change, or a
// second instance polling the same store, cannot slip in between. `block`
// receives the values as they were; `taken` whether a request was waiting.
RegResult MarkRequestTaken(CRegistryStore& store, std::vector<RegValue>& block, bool& taken) {
  StoreWaitLimit shortWait(kHandOffWaitMs);
  return store.UpdateValues(nullptr, HKEY_CURRENT_USER, kHandOffKey,
                            [&](const std::vector<RegValue>& current, std::vector<RegValue>* writes,
                                std::vector<std::string>* deletes) {
                              block = current;
                              taken = HandOffRequestWaiting(current);
                              if (!taken) return;
                              const RegValue* id = Find(current, kHandOffRequestId);
                              writes->push_back(RegValue::Dword(kHandOffCommandProcessed, kHandOffTaken));
                              if (!id) return;
                              deletes->push_back(id->name);
                              writes->push_back(RegValue::String(
                                  kHandOffTakenRequestIds,
                                  WithTakenId(IdOf(id), Find(current, kHandOffTakenRequestIds))));
                            });
}

// The request of a taken block into `record`: kTaken, or kRefused (with the
// reason in `refusal`) when it names no report or a text is longer than the
// record holds, which is never cut.
HandOffOutcome RecordFromBlock(const std::vector<RegValue>& block, CTVEdit32CommandLineInfo& record,
                               std::string* refusal) {
  bool whole = true;
  int flags[3];
  const char* flagNames[3] = {kHandOffShowSplash, kHandOffRunEmbedded, kHandOffRunAutomated};
  for (int i = 0; i < 3; ++i) flags[i] = static_cast<int>(g_flag = DwordOf(Find(block, flagNames[i])));
  const char* textNames[4] = {kHandOffFileName, kHandOffPrinterName, kHandOffDriverName, kHandOffPortName};
  const char* textLabels[4] = {"report path", "printer name", "driver name", "port name"};
  std::string texts[4];
  for (int i = 0; i < 4; ++i) {
    bool textWhole = true;
    texts[i] = TextOf(Find(block, textNames[i]), &textWhole);
    if (!textWhole) {
      whole = false;
      if (refusal)
        *refusal = "The report handed over by another program was not opened: its " +
                   std::string(textLabels[i]) + " is longer than " + std::to_string(kHandOffTextMax) +
                   " characters:\n" + Shortened(texts[i]);
      break;
    }
  }
  if (whole && texts[0].empty()) {
    if (refusal) *refusal = "Another program handed over a request that names no report; nothing was opened.";
    return HandOffOutcome::kRefused;
  }
  if (!whole) return HandOffOutcome::kRefused;

  record.m_bShowSplash = flags[0];
  record.m_bRunEmbedded = flags[1];
  record.m_bRunAutomated = flags[2];
  record.m_strFileName = texts[0];
  record.m_strPrinterName = texts[1];
  record.m_strDriverName = texts[2];
  record.m_strPortName = texts[3];
  // The request carries its own report: this instance's own start-up line
  // (its path, its options) plays no part in it.
  record.m_nShellCommand = CCommandLineInfo::FileOpen;
  return HandOffOutcome::kTaken;
}

}  // namespace

HandOffOutcome TakeHandOffRequest(bool mainWindowReady, CTVEdit32CommandLineInfo& record,
                                  std::string* refusal) {
  CRegistryStore& store = CRegistryStore::Instance();
  // A first look without waiting at all: nearly every tick finds nothing.
  RegResult rc;
  {
    StoreWaitLimit noWait(0);
    rc = store.ReadDword(nullptr, HKEY_CURRENT_USER, kHandOffKey, kHandOffCommandProcessed, &g_flag);
  }
  if (rc == ERROR_BUSY) return HandOffOutcome::kBusy;
  if (rc != ERROR_SUCCESS || g_flag != 0) return HandOffOutcome::kNoRequest;
  if (!mainWindowReady) return HandOffOutcome::kNotReady;

  std::vector<RegValue> block;
  bool taken = false;
  rc = MarkRequestTaken(store, block, taken);
  if (rc == ERROR_BUSY) return HandOffOutcome::kBusy;
  if (rc != ERROR_SUCCESS) return HandOffOutcome::kNotTaken;
  if (!taken) return HandOffOutcome::kNoRequest;
  g_flag = kHandOffTaken;
  return RecordFromBlock(block, record, refusal);
}

namespace {

// The lines of a tag list whose process still runs.
std::vector<std::string> LiveTags(const RegValue* list) {
  bool whole = true;
  const std::string text = TextOf(list, &whole);
  std::vector<std::string> live;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (!line.empty() && ProcessTagAlive(line)) live.push_back(line);
    start = end + 1;
  }
  return live;
}

}  // namespace

bool HandOffViewerAlive(const std::vector<RegValue>& block) {
  return !LiveTags(Find(block, kHandOffViewerProcesses)).empty();
}

int HandOffRequestsQueued(const std::vector<RegValue>& block) {
  return static_cast<int>(LiveTags(Find(block, kHandOffQueuedRequests)).size()) +
         (HandOffRequestWaiting(block) ? 1 : 0);
}

bool HandOffRequestWaiting(const std::vector<RegValue>& block) {
  // As the tick's first look reads it (ReadDword): a value of more than four
  // bytes is no number, and no request.
  const RegValue* processed = Find(block, kHandOffCommandProcessed);
  return processed && processed->data.size() <= 4 && DwordOf(processed) == 0;
}

RegValue HandOffTagList(const char* name, const RegValue* list, const std::string& tag, bool add) {
  std::string text;
  for (const std::string& line : LiveTags(list))
    if (line != tag) text += (text.empty() ? "" : "\n") + line;
  if (add && !tag.empty()) text += (text.empty() ? "" : "\n") + tag;
  return RegValue::String(list ? list->name : name, text);
}

bool RegisterHandOffViewer(bool on) {
  const std::string self = ProcessTag(::getpid());
  return CRegistryStore::Instance().UpdateValues(
             nullptr, HKEY_CURRENT_USER, kHandOffKey,
             [&](const std::vector<RegValue>& current, std::vector<RegValue>* writes, std::vector<std::string>*) {
               writes->push_back(
                   HandOffTagList(kHandOffViewerProcesses, Find(current, kHandOffViewerProcesses), self, on));
             }) == ERROR_SUCCESS;
}

HandOffOutcome PollHandOffRequest(bool mainWindowReady, CTVEdit32CommandLineInfo& record,
                                  const ShellCommandProcessor& process,
                                  const HandOffRefusal& refuse) {
  std::string refusal;
  const HandOffOutcome outcome = TakeHandOffRequest(mainWindowReady, record, &refusal);
  if (outcome == HandOffOutcome::kTaken && process) process(record);
  if (outcome == HandOffOutcome::kRefused && refuse) refuse(refusal);
  return outcome;
}

}  // namespace tv
