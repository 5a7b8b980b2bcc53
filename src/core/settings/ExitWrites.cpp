// The store writes of a run's end under one budget, and the writes kept for the next run.
#include "core/ExitWrites.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/RunRequests.h"
#include "core/SafeFileWriter.h"

namespace tv {

namespace {

using Write = CRegistryStore::RefusedWrite;

// ReadKeptWrites accepts a file only when its first line equals this text exactly; each later line
// is one write in the form Line prints.
constexpr const char* kHeader = "TVEdit32 kept store writes 1";

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Two key deletions on the same root and subkey match whatever their value names. Otherwise the
// value name must match too, case-insensitively, so deleting a value and an earlier set of that
// value count as one target.
bool SameTarget(const Write& a, const Write& b) {
  return a.root == b.root && strcasecmp(a.subKey.c_str(), b.subKey.c_str()) == 0 &&
         a.deleteKey == b.deleteKey && (a.deleteKey || strcasecmp(a.value.name.c_str(), b.value.name.c_str()) == 0);
}

// The one-run requests end with their owner: never kept.
bool RunRequestValue(const Write& w) {
  for (RunRequest r : {RunRequest::kReadOnly, RunRequest::kLandscape})
    if (SameName(w.subKey, RunRequestKey(r)) &&
        (SameName(w.value.name, RunRequestValue(r)) || SameName(w.value.name, RunRequestOwnerValue(r))))
      return true;
  return false;
}

// Drops an earlier write to the same target and appends the new one. The list then holds one write
// per target, in the order of each target's latest write: A, B, then A again gives B, A.
void Add(std::vector<Write>& list, const Write& w) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (SameTarget(*it, w)) {
      list.erase(it);
      break;
    }
  list.push_back(w);
}

// Writes two lowercase digits per byte, high nibble first. An empty block prints as "-" so every
// field stays one token without blanks.
std::string Hex(const void* data, size_t n) {
  if (n == 0) return "-";
  static const char* digits = "0123456789abcdef";
  std::string out;
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

// The inverse of Hex. Only lowercase digits are accepted, "-" gives an empty block, and an odd
// length or any other character fails.
bool Unhex(const std::string& text, std::vector<uint8_t>* out) {
  out->clear();
  if (text == "-") return true;
  if (text.size() % 2) return false;
  auto nibble = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return true;
}

std::string Line(const Write& w) {
  // K marks a key deletion, D a value deletion and S a value set; deleteKey wins when both flags
  // are set.
  const char* op = w.deleteKey ? "K" : w.deleteValue ? "D" : "S";
  return std::string(op) + ' ' + RegRootName(w.root) + ' ' + Hex(w.subKey.data(), w.subKey.size()) + ' ' +
         Hex(w.value.name.data(), w.value.name.size()) + ' ' + std::to_string(w.value.type) + ' ' +
         Hex(w.value.data.data(), w.value.data.size()) + '\n';
}

bool ParseLine(const std::string& line, Write* w) {
  std::istringstream in(line);
  std::string op, root, key, name, data;
  unsigned long type = 0;
  // All six fields must be present; any text after them is ignored.
  if (!(in >> op >> root >> key >> name >> type >> data)) return false;
  if (op != "S" && op != "D" && op != "K") return false;
  if (!ParseRegRoot(root, &w->root)) return false;
  std::vector<uint8_t> bytes;
  if (!Unhex(key, &bytes)) return false;
  w->subKey.assign(bytes.begin(), bytes.end());
  if (!Unhex(name, &bytes)) return false;
  w->value.name.assign(bytes.begin(), bytes.end());
  if (!Unhex(data, &w->value.data)) return false;
  w->value.type = static_cast<RegType>(type);
  w->deleteValue = op == "D";
  w->deleteKey = op == "K";
  // A key deletion with an empty subkey is rejected. On false, w may already be partly filled.
  return !w->subKey.empty() || !w->deleteKey;
}

// "Settings\WindowPos" for the message: the key below the program's own.
std::string Label(const Write& w) {
  // Keeps only the text after the last backslash: subkey A\B\C with value V gives C\V, and a
  // deletion of that key gives just C.
  std::string key = w.subKey;
  const size_t cut = key.rfind('\\');
  if (cut != std::string::npos) key = key.substr(cut + 1);
  return w.deleteKey ? key : key + "\\" + w.value.name;
}

}  // namespace

// Until Finish or the destructor runs, the hook collects in refused_ each write the store refuses
// on this thread. The hook that was installed before is saved so it can be put back.
ExitWrites::ExitWrites(int budgetMs) : limit_(std::make_unique<StoreWaitLimit>(budgetMs)) {
  previous_ = CRegistryStore::SetThreadRefusedWriteHook([this](const Write& w) { Add(refused_, w); });
}

ExitWrites::~ExitWrites() {
  // The hook captures this, so it must be removed before the object is destroyed.
  if (!finished_) CRegistryStore::SetThreadRefusedWriteHook(std::move(previous_));
}

std::string ExitWrites::Finish(bool ownRunRequests) {
  // A second call does nothing and returns "".
  if (finished_) return {};
  finished_ = true;
  CRegistryStore::SetThreadRefusedWriteHook(std::move(previous_));
  // Releases the wait limit before the kept-writes file is read and written below.
  limit_.reset();
  if (refused_.empty()) return {};
  std::vector<Write> keep;
  std::string names;
  bool runRequests = false;
  // Refused run-request values are never kept; they only decide whether the message mentions them.
  for (const Write& w : refused_) {
    if (RunRequestValue(w)) {
      runRequests = true;
      continue;
    }
    keep.push_back(w);
    names += (names.empty() ? "" : ", ") + Label(w);
  }
  std::string message = "The settings store was locked by another program at exit";
  if (!keep.empty()) {
    std::string error;
    message += ": not written: " + names;
    message += KeepWrites(keep, &error) ? "; kept in " + KeptWritesFile() + " for the next start"
                                        : "; they could not be kept either (" + error + ")";
  }
  // An empty result means no message: nothing was kept and no run request owned by this run was
  // lost.
  if (keep.empty() && !(runRequests && ownRunRequests)) return {};
  if (runRequests && ownRunRequests) message += "; the -R/-L request of this run is reset by the next start";
  return message + ".";
}

std::string KeptWritesFile() {
  // Empty when the user store has no file, and then nothing can be kept.
  const std::string store = CRegistryStore::StoreFile(HKEY_CURRENT_USER);
  return store.empty() ? std::string() : store + ".unwritten";
}

std::vector<Write> ReadKeptWrites() {
  std::vector<Write> out;
  const std::string file = KeptWritesFile();
  if (file.empty()) return out;
  std::ifstream in(file);
  std::string line;
  // A missing file or a wrong first line reads as no writes. Lines that do not parse are skipped,
  // and duplicates collapse through Add.
  if (!std::getline(in, line) || line != kHeader) return out;
  while (std::getline(in, line)) {
    Write w;
    if (ParseLine(line, &w)) Add(out, w);
  }
  return out;
}

bool KeepWrites(const std::vector<Write>& writes, std::string* error) {
  const std::string file = KeptWritesFile();
  if (file.empty()) {
    *error = "no store file";
    return false;
  }
  // Merges with what is already kept, with the new writes replacing kept ones of the same target,
  // then rewrites the whole file.
  std::vector<Write> all = ReadKeptWrites();
  for (const Write& w : writes) Add(all, w);
  std::string text = std::string(kHeader) + '\n';
  for (const Write& w : all) text += Line(w);
  SafeFileWriter out;
  // If any step fails, the error text names the file and the writer's error code, and the write is
  // aborted.
  if (!out.Open(file) || !out.Write(text.data(), text.size()) || !out.Commit()) {
    *error = std::string(file) + ": " + std::strerror(out.Error());
    out.Abort();
    return false;
  }
  return true;
}

int WriteKeptWrites() {
  const std::vector<Write> kept = ReadKeptWrites();
  const std::string file = KeptWritesFile();
  // An unreadable or empty file also gives an empty list, so the file is removed.
  if (kept.empty()) {
    if (!file.empty()) ::unlink(file.c_str());  // nothing (readable) in it
    return 0;
  }
  auto& store = CRegistryStore::Instance();
  int stored = 0;
  for (const Write& w : kept) {
    RegResult rc;
    if (w.deleteKey)
      rc = store.DeleteKey(nullptr, w.root, w.subKey.c_str());
    else if (w.deleteValue)
      rc = store.DeleteValue(nullptr, w.root, w.subKey.c_str(), w.value.name.c_str());
    else
      rc = store.WriteValues(nullptr, w.root, w.subKey.c_str(), {w.value});
    // A store still locked: all of them again next time (each write is
    // idempotent, and the order is kept).
    if (rc == ERROR_BUSY) return stored;
    // Only successes are counted. A write that fails for any reason other than a busy store is
    // dropped, because the file is removed once the loop ends.
    stored += rc == ERROR_SUCCESS;
  }
  ::unlink(file.c_str());
  return stored;
}

}  // namespace tv
