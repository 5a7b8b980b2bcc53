// The SQLite side of the registry store, shared by its operations: the open store
// of one call (Store, whose connection a thread keeps for its next call), statements with bound parameters only (Stmt), the key-path rules,
// transactions, and the retry on a busy or damaged store file. Internal to the store (tvregistry).
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/RegistryStore.h"

namespace tv::regdb {

// Outcome of one attempt on an open store: a registry code, or "the file is not a
// usable database" which makes the caller move it aside and try once more.
struct Outcome {
  RegResult code = ERROR_SUCCESS;
  bool corrupt = false;
};

// The outcome of a failed SQLite call.
Outcome Fail(int rc);

// Steady-clock nanoseconds; this thread's StoreWaitLimit deadline in them (the
// largest value when there is none); what is left of the current call's wait.
int64_t NowNs();
int64_t& WaitLimitNs();
int& ThreadBusyTimeoutMs();
int RemainingWaitMs();

class Stmt {
 public:
  Stmt(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
  ~Stmt() { sqlite3_finalize(st_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  bool ok() const { return rc_ == SQLITE_OK; }
  int prepareCode() const { return rc_; }
  Stmt& Text(int i, const std::string& s) {
    sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& Int(int i, int64_t v) {
    sqlite3_bind_int64(st_, i, v);
    return *this;
  }
  Stmt& Blob(int i, const std::vector<uint8_t>& b) {
    // A zero-length blob must still be a blob, not NULL.
    sqlite3_bind_blob(st_, i, b.empty() ? "" : static_cast<const void*>(b.data()),
                      static_cast<int>(b.size()), SQLITE_TRANSIENT);
    return *this;
  }
  int Step() { return sqlite3_step(st_); }
  std::string ColText(int i) {
    const unsigned char* t = sqlite3_column_text(st_, i);
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<size_t>(sqlite3_column_bytes(st_, i)))
             : std::string();
  }
  int64_t ColInt(int i) { return sqlite3_column_int64(st_, i); }
  std::vector<uint8_t> ColBlob(int i) {
    const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st_, i));
    int n = sqlite3_column_bytes(st_, i);
    return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
  }

 private:
  sqlite3_stmt* st_ = nullptr;
  int rc_ = SQLITE_OK;
};

// Sub-key path split into its levels. A trailing '\' is tolerated; a leading one or
// an empty level is not.
bool SplitPath(const char* subKey, std::vector<std::string>* levels);
std::string JoinPath(const std::vector<std::string>& levels);

// What an operation needs of the store.
enum class Need {
  Read,        // look only: a missing store or key is "not found"
  ReadCreate,  // the read of the registry interface: creates a missing key
  Write,
};

// An open store, valid for one call.
class Store {
 public:
  Store() = default;
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  sqlite3* db() const { return db_; }
  bool readOnly() const { return readOnly_; }
  bool empty() const { return db_ == nullptr; }  // store file missing, nothing created
  bool hasSchema() const { return hasSchema_; }

  // Opens (creating when allowed and needed) the store file for `root`.
  RegResult Open(RegRoot root, Need need, Outcome* detail);
  // Creates the tables (inside the caller's write transaction).
  int EnsureSchema();
  // Moves the store file aside (when it is still the file we opened) and warns.
  void MoveAside();
  // The connection is closed at the end of the call instead of being kept for
  // the thread's next one (a call that failed: nothing of it is reused).
  void Discard() { keep_ = false; }

 private:
  // Brings a store written by an older version to the key columns: in the file
  // when we may write it, else in a copy in memory that this store reads.
  int UpgradeOldStore();

  sqlite3* db_ = nullptr;
  std::string file_;
  bool readOnly_ = false;
  bool hasSchema_ = false;
  bool keep_ = true;  // false for a copy in memory and after a failure
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

// Runs `body` on the open store; retries while the store is busy (up to the busy
// timeout) and once on a fresh store when the file turns out to be damaged.
RegResult WithStore(const char* machine, RegRoot root, Need need,
                    const std::function<Outcome(Store&)>& body);

// Looks a key up; `*canonical` gets its stored path. `*found` false when missing.
Outcome FindKey(Store& s, RegRoot root, const std::string& path, bool* found,
                std::string* canonical);
// Creates every missing level of `levels` (inside a write transaction).
Outcome CreateKeyPath(Store& s, RegRoot root, const std::vector<std::string>& levels,
                      std::string* canonical);
// Runs `body` between BEGIN IMMEDIATE and COMMIT, rolling back on any failure.
Outcome InWriteTransaction(Store& s, const std::function<Outcome()>& body);
// The opening step of the registry interface: find the key, creating it when needed.
Outcome OpenOrCreateKey(Store& s, RegRoot root, const std::vector<std::string>& levels,
                        std::string* canonical);
Outcome QueryValue(Store& s, RegRoot root, const std::string& path, const char* name,
                   RegValue* out, bool* found);
Outcome StoreValue(Store& s, RegRoot root, const std::string& path, const RegValue& v);
// Whether the key exists and already holds every one of `values` with the same type
// and bytes.
Outcome AllUnchanged(Store& s, RegRoot root, const std::vector<std::string>& levels,
                     const std::vector<RegValue>& values, bool* same);

}  // namespace tv::regdb
