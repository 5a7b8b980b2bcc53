// libFuzzer target: the hand-off block as a reader finds it. Any program may
// write any values under the block's key, of any type and length, so the
// input becomes a set of values there (names mostly the block's own, in any
// case) and the viewer's take reads them, as do the questions a giving-up
// writer asks (is a viewer alive, how many requests are queued) and the
// edit of a process-tag list.
//
// What must hold: a take of a waiting request marks it taken (CommandProcessed
// = 1, RequestId gone and first in a taken list of at most 32 lines); a taken
// request names a report of 1 to 319 characters; a refused one says why;
// nothing waiting takes nothing and writes nothing.
//   scripts/fuzz handoff_fuzz 60
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/AppSettings.h"
#include "core/CommandLineInfo.h"
#include "core/HandOff.h"
#include "core/RegistryKeys.h"
#include "core/RegistryStore.h"
#include "core/RunRequests.h"

namespace {

using tv::RegValue;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

const char* const kNames[] = {
    tv::kHandOffCommandProcessed, tv::kHandOffShowSplash,   tv::kHandOffRunEmbedded,
    tv::kHandOffRunAutomated,     tv::kHandOffFileName,     tv::kHandOffPrinterName,
    tv::kHandOffDriverName,       tv::kHandOffPortName,     tv::kHandOffRequestId,
    tv::kHandOffTakenRequestIds,  tv::kHandOffViewerProcesses, tv::kHandOffQueuedRequests,
};

const RegValue* Find(const std::vector<RegValue>& block, const char* name) {
  for (const RegValue& v : block)
    if (strcasecmp(v.name.c_str(), name) == 0) return &v;
  return nullptr;
}

uint32_t Dword(const RegValue* v) {
  if (!v || v->data.size() > 4) return 0;
  uint32_t d = 0;
  for (size_t i = 0; i < v->data.size(); ++i) d |= static_cast<uint32_t>(v->data[i]) << (8 * i);
  return d;
}

std::string Text(const RegValue* v) {
  if (!v) return {};
  std::string s(v->data.begin(), v->data.end());
  return s.substr(0, s.find('\0'));
}

std::vector<RegValue> Block() {
  std::vector<RegValue> block;
  tv::CRegistryStore::Instance().EnumValues(nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey, &block);
  return block;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // In memory where there is a memory file system: every take is a transaction.
  char shm[] = "/dev/shm/handoff_fuzz.XXXXXX";
  char tmp[] = "/tmp/handoff_fuzz.XXXXXX";
  const char* dir = ::mkdtemp(shm);
  if (!dir) dir = ::mkdtemp(tmp);
  if (dir) ::setenv("TVEDIT32_REGISTRY_DIR", dir, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  auto& store = tv::CRegistryStore::Instance();
  store.DeleteKey(nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey);

  std::vector<RegValue> values;
  const int count = in.ConsumeIntegralInRange(0, 14);
  for (int i = 0; i < count; ++i) {
    RegValue v;
    v.name = in.ConsumeBool() ? kNames[in.ConsumeIntegralInRange<size_t>(0, std::size(kNames) - 1)]
                              : in.ConsumeRandomLengthString(16);
    if (in.ConsumeBool())  // the same name in another case
      for (char& c : v.name) c = static_cast<char>(c ^ (c >= 'a' && c <= 'z' ? 0x20 : 0));
    v.type = static_cast<tv::RegType>(in.ConsumeIntegralInRange(0, 11));
    const size_t length = in.ConsumeBool() ? in.ConsumeIntegralInRange<size_t>(0, 5) : in.ConsumeIntegralInRange<size_t>(0, 700);
    const std::string bytes = in.ConsumeBytesAsString(length);
    v.data.assign(bytes.begin(), bytes.end());
    values.push_back(std::move(v));
  }
  if (!values.empty() && store.WriteValues(nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey, values) != tv::ERROR_SUCCESS)
    return 0;

  const std::vector<RegValue> before = Block();
  const bool waiting = tv::HandOffRequestWaiting(before);

  // A giving-up writer's questions, and the edit of its queue line.
  const int queued = tv::HandOffRequestsQueued(before);
  Check(queued >= (waiting ? 1 : 0));
  tv::HandOffViewerAlive(before);
  const std::string self = tv::ProcessTag(::getpid());
  for (bool add : {true, false}) {
    const RegValue list = tv::HandOffTagList(tv::kHandOffQueuedRequests, Find(before, tv::kHandOffQueuedRequests), self, add);
    Check(list.type == tv::REG_SZ && !list.data.empty() && list.data.back() == 0);
    const std::string text(list.data.begin(), list.data.end() - 1);
    Check((text == self || text.find(self + "\n") == 0 || text.find("\n" + self) != std::string::npos) == add);
  }

  static tv::CAppSettings settings;
  tv::CTVEdit32CommandLineInfo record(settings);
  std::string refusal;
  const tv::HandOffOutcome outcome = tv::TakeHandOffRequest(true, record, &refusal);
  const std::vector<RegValue> after = Block();
  switch (outcome) {
    case tv::HandOffOutcome::kTaken:
      Check(!record.m_strFileName.empty() && record.m_strFileName.size() <= tv::kHandOffTextMax);
      Check(record.m_strFileName.find('\0') == std::string::npos);
      Check(record.m_nShellCommand == tv::CCommandLineInfo::FileOpen);
      [[fallthrough]];
    case tv::HandOffOutcome::kRefused: {
      Check(waiting);
      Check(outcome == tv::HandOffOutcome::kTaken || !refusal.empty());
      const RegValue* now = Find(after, tv::kHandOffCommandProcessed);
      Check(now && now->type == tv::REG_DWORD && Dword(now) == tv::kHandOffTaken);
      Check(Find(after, tv::kHandOffRequestId) == nullptr);
      if (const RegValue* id = Find(before, tv::kHandOffRequestId)) {
        std::string want = Text(id);
        for (char& c : want)
          if (c == '\n' || c == '\r') c = ' ';
        const std::string taken = Text(Find(after, tv::kHandOffTakenRequestIds));
        Check(taken.compare(0, want.size(), want) == 0);
        Check(taken.size() == want.size() || taken[want.size()] == '\n');
        int lines = 1;
        for (char c : taken) lines += c == '\n';
        Check(lines <= tv::kHandOffTakenIdsKept);
      }
      break;
    }
    case tv::HandOffOutcome::kNoRequest:
      Check(!waiting);
      Check(after.size() == before.size());
      break;
    default:
      Check(false);  // nothing else locks the store here
  }
  return 0;
}
