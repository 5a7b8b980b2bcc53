// The registry value store over SQLite. Every call opens the store file, does its
// work in at most one transaction and closes the file again, so that several
// processes (the viewer, tvreg, the suite's own programs) share it safely.
#include "core/RegistryStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <pwd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

namespace tv {

namespace {

// Schema of the store, run by EnsureSchema inside a write transaction; IF NOT EXISTS lets a
// process that loses the race to create it run it again harmlessly. Key paths and value names
// compare without regard to case. The registry view shows each value readably: strings lose one
// trailing zero byte, and a four-byte DWORD is read little-endian from its hex digits, so bytes 01
// 00 00 00 give hex "01000000" and the value 0*16 + 1 = 1.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS reg_keys (
  root   TEXT NOT NULL,
  path   TEXT NOT NULL COLLATE NOCASE,
  parent TEXT NOT NULL COLLATE NOCASE,
  name   TEXT NOT NULL,
  PRIMARY KEY (root, path)
);
CREATE INDEX IF NOT EXISTS reg_keys_parent ON reg_keys (root, parent);
CREATE TABLE IF NOT EXISTS reg_values (
  root TEXT NOT NULL,
  path TEXT NOT NULL COLLATE NOCASE,
  name TEXT NOT NULL COLLATE NOCASE,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY (root, path, name)
);
CREATE VIEW IF NOT EXISTS registry AS
SELECT root, path, name,
  CASE type WHEN 0 THEN 'REG_NONE' WHEN 1 THEN 'REG_SZ' WHEN 2 THEN 'REG_EXPAND_SZ'
    WHEN 3 THEN 'REG_BINARY' WHEN 4 THEN 'REG_DWORD' WHEN 7 THEN 'REG_MULTI_SZ'
    WHEN 11 THEN 'REG_QWORD' ELSE 'TYPE_' || type END AS type,
  CASE
    WHEN type IN (1, 2) AND length(data) > 0 AND hex(substr(data, -1)) = '00'
      THEN CAST(substr(data, 1, length(data) - 1) AS TEXT)
    WHEN type IN (1, 2) THEN CAST(data AS TEXT)
    WHEN type = 4 AND length(data) = 4 THEN
        (instr('0123456789ABCDEF', substr(hex(data), 1, 1)) - 1) * 16
      + (instr('0123456789ABCDEF', substr(hex(data), 2, 1)) - 1)
      + (instr('0123456789ABCDEF', substr(hex(data), 3, 1)) - 1) * 4096
      + (instr('0123456789ABCDEF', substr(hex(data), 4, 1)) - 1) * 256
      + (instr('0123456789ABCDEF', substr(hex(data), 5, 1)) - 1) * 1048576
      + (instr('0123456789ABCDEF', substr(hex(data), 6, 1)) - 1) * 65536
      + (instr('0123456789ABCDEF', substr(hex(data), 7, 1)) - 1) * 268435456
      + (instr('0123456789ABCDEF', substr(hex(data), 8, 1)) - 1) * 16777216
    ELSE hex(data)
  END AS value
FROM reg_values;
PRAGMA user_version = 1;
)sql";

// Outcome of one attempt on an open store: a registry code, or "the file is not a
// usable database" which makes the caller move it aside and try once more.
struct Outcome {
  // ERROR_SUCCESS, or the registry code that the operation reports to the caller.
  RegResult code = ERROR_SUCCESS;
  // Set only for SQLITE_CORRUPT and SQLITE_NOTADB; WithStore then moves the file aside and retries
  // once on a fresh store.
  bool corrupt = false;
};

// Extended result codes are switched on in Store::Open, so only the low byte is compared:
// SQLITE_BUSY_SNAPSHOT (517) masks to 5, SQLITE_BUSY, and becomes ERROR_BUSY, which WithStore
// retries until its deadline.
RegResult CodeOf(int rc) {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return ERROR_SUCCESS;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERROR_BUSY;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
      return ERROR_ACCESS_DENIED;
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return ERROR_REGISTRY_CORRUPT;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

// The same low-byte test decides the corrupt flag, so every extended form of CORRUPT or NOTADB
// also triggers the move-aside.
Outcome Fail(int rc) {
  Outcome o;
  o.code = CodeOf(rc);
  o.corrupt = (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
  return o;
}

// Owns one prepared statement for the scope of a call. The setters return *this so binds can be
// chained, and finalize runs on every exit path.
class Stmt {
 public:
  // A failed prepare leaves st_ null. Callers check ok() and report prepareCode() before they bind
  // or step.
  Stmt(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
  ~Stmt() { sqlite3_finalize(st_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  bool ok() const { return rc_ == SQLITE_OK; }
  int prepareCode() const { return rc_; }
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary string may be passed. The size is
  // given explicitly, so embedded zero bytes are kept.
  Stmt& Text(int i, const std::string& s) {
    sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& Int(int i, int64_t v) {
    sqlite3_bind_int64(st_, i, v);
    return *this;
  }
  // The data column is declared NOT NULL, so an empty value has to be bound as a zero-length blob
  // through a non-null pointer.
  Stmt& Blob(int i, const std::vector<uint8_t>& b) {
    // A zero-length blob must still be a blob, not NULL.
    sqlite3_bind_blob(st_, i, b.empty() ? "" : static_cast<const void*>(b.data()),
                      static_cast<int>(b.size()), SQLITE_TRANSIENT);
    return *this;
  }
  int Step() { return sqlite3_step(st_); }
  // The text is fetched before its byte count, and the string is built from that count. A NULL
  // column gives an empty string.
  std::string ColText(int i) {
    const unsigned char* t = sqlite3_column_text(st_, i);
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<size_t>(sqlite3_column_bytes(st_, i)))
             : std::string();
  }
  int64_t ColInt(int i) { return sqlite3_column_int64(st_, i); }
  // A NULL or zero-length blob gives an empty vector.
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
bool SplitPath(const char* subKey, std::vector<std::string>* levels) {
  // Example: "Software\TAVORA\" gives {"Software","TAVORA"}; empty or null gives no levels, which
  // means the root; "\A" and "A\\B" are refused.
  levels->clear();
  std::string p = subKey ? subKey : "";
  if (!p.empty() && p.back() == '\\') p.pop_back();
  if (p.empty()) return true;
  size_t start = 0;
  for (;;) {
    size_t end = p.find('\\', start);
    std::string level = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (level.empty()) return false;
    levels->push_back(std::move(level));
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// Inverse of SplitPath: {"A","B"} gives "A\B" and no levels give "" (the root).
std::string JoinPath(const std::vector<std::string>& levels) {
  std::string out;
  for (const auto& l : levels) {
    if (!out.empty()) out += '\\';
    out += l;
  }
  return out;
}

// Any of the owner, group or other write bits counts.
bool HasWriteBit(const struct stat& st) { return (st.st_mode & 0222) != 0; }

// Whether we may write the store: the file (when it exists) and its folder need a
// write permission bit and the process's own write access.
bool Writable(const std::string& file, const std::string& dir, bool fileExists,
              const struct stat& fileSt) {
  struct stat dst;
  // Both checks are needed: access() grants root write access whatever the mode bits say, so a
  // file or folder with no write bit at all is still treated as read-only.
  if (stat(dir.c_str(), &dst) != 0) return false;
  if (!HasWriteBit(dst) || access(dir.c_str(), W_OK) != 0) return false;
  if (fileExists && (!HasWriteBit(fileSt) || access(file.c_str(), W_OK) != 0)) return false;
  return true;
}

// Creates every '/' prefix in turn. "/a/b" makes "/a" and then "/a/b"; a relative "a/b" makes "a"
// and then "a/b". An existing level (EEXIST) is accepted, and the final stat confirms that a
// directory is there.
bool MakeDirs(const std::string& dir, mode_t mode) {
  if (dir.empty()) return false;
  std::string cur;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = dir.find('/', pos + 1);
    cur = dir.substr(0, pos);
    if (cur.empty()) continue;
    if (mkdir(cur.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/a/b.db" gives "/a", "/x" gives "/", and a name with no slash gives ".".
std::string DirOf(const std::string& file) {
  size_t cut = file.rfind('/');
  return cut == std::string::npos ? std::string(".") : (cut == 0 ? "/" : file.substr(0, cut));
}

// HOME wins when it is set and non-empty; otherwise the password database entry for the real user
// is used. The result is "" when neither is available.
std::string HomeDir() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (struct passwd* pw = getpwuid(getuid())) return pw->pw_dir ? pw->pw_dir : "";
  return "";
}

// What an operation needs of the store.
enum class Need {
  Read,        // look only: a missing store or key is "not found"
  ReadCreate,  // the read of the registry interface: creates a missing key
  // Creates the store file, its folders and its tables when they are missing.
  Write,
};

// An open store, valid for one call.
class Store {
 public:
  ~Store() {
    if (db_) sqlite3_close(db_);
  }
  sqlite3* db() const { return db_; }
  bool readOnly() const { return readOnly_; }
  bool empty() const { return db_ == nullptr; }  // store file missing, nothing created

  // Opens (creating when allowed and needed) the store file for `root`.
  RegResult Open(RegRoot root, Need need, Outcome* detail) {
    // An empty file name (HKEY_USERS, or an unknown root) ends the call with ERROR_INVALID_HANDLE
    // before anything is touched.
    file_ = CRegistryStore::StoreFile(root);
    if (file_.empty()) return ERROR_INVALID_HANDLE;
    std::string dir = DirOf(file_);
    struct stat st;
    bool exists = stat(file_.c_str(), &st) == 0;
    if (exists) {
      // Device and inode identify the file that was opened, so MoveAside never renames a file that
      // another process has since put in its place.
      dev_ = st.st_dev;
      ino_ = st.st_ino;
    }
    // Folders are made before the Writable check so that a brand-new store's folder can be tested.
    // The per-user folder is private (0700).
    if (!exists && need != Need::Read) {
      bool user = root == HKEY_CURRENT_USER;
      MakeDirs(dir, user ? 0700 : 0755);
    }
    readOnly_ = !Writable(file_, dir, exists, st);
    if (!exists) {
      // A missing file for a plain read returns success with db_ null. empty() then makes every
      // lookup report "not found" without creating anything.
      if (need == Need::Read) return ERROR_SUCCESS;  // empty store: nothing to find
      if (readOnly_) return ERROR_ACCESS_DENIED;
    }
    // A read-only store is opened with SQLITE_OPEN_READONLY and can still be read, but
    // InWriteTransaction refuses every change to it with ERROR_ACCESS_DENIED.
    int flags = readOnly_ ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
      *detail = Fail(rc);
      return detail->code;
    }
    // The file SQLite has just created gets its identity recorded here, because the stat before
    // the open found nothing.
    if (!exists && stat(file_.c_str(), &st) == 0) {
      dev_ = st.st_dev;
      ino_ = st.st_ino;
    }
    // SQLite waits up to the timeout on a lock by itself; the cases where it gives up at once are
    // retried by WithStore.
    sqlite3_busy_timeout(db_, CRegistryStore::kBusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 1);
    // The first read of the file tells whether it is a database at all.
    Stmt probe(db_, "SELECT count(*) FROM sqlite_master WHERE name IN ('reg_keys','reg_values')");
    if (!probe.ok()) {
      *detail = Fail(probe.prepareCode());
      return detail->code;
    }
    rc = probe.Step();
    if (rc != SQLITE_ROW) {
      *detail = Fail(rc);
      return detail->code;
    }
    // True only when both tables exist. A new or foreign database without them reads as empty
    // until a write creates them.
    hasSchema_ = probe.ColInt(0) == 2;
    return ERROR_SUCCESS;
  }

  bool hasSchema() const { return hasSchema_; }

  // Creates the tables (inside the caller's write transaction).
  int EnsureSchema() {
    // Runs kSchema as one multi-statement exec; hasSchema_ flips only when every statement
    // succeeded.
    if (hasSchema_) return SQLITE_OK;
    int rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) hasSchema_ = true;
    return rc;
  }

  // Moves the store file aside (when it is still the file we opened) and warns.
  void MoveAside() {
    if (db_) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
    struct stat st;
    // The file is left alone when it has gone or is no longer the one that was opened, for example
    // because another process already moved it.
    if (stat(file_.c_str(), &st) != 0 || st.st_dev != dev_ || st.st_ino != ino_) return;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string aside = file_ + ".corrupt-" + stamp;
    // Name clashes within the same second get "-2", "-3" and so on appended, until a free name is
    // found.
    for (int n = 2; access(aside.c_str(), F_OK) == 0; ++n)
      aside = file_ + ".corrupt-" + stamp + "-" + std::to_string(n);
    if (rename(file_.c_str(), aside.c_str()) != 0) {
      std::fprintf(stderr, "TVEdit32: registry store %s is damaged and could not be moved aside: %s\n",
                   file_.c_str(), std::strerror(errno));
      return;
    }
    // A journal left beside the damaged file belongs to it, not to the fresh store.
    std::string journal = file_ + "-journal";
    if (access(journal.c_str(), F_OK) == 0) rename(journal.c_str(), (aside + "-journal").c_str());
    std::fprintf(stderr,
                 "TVEdit32: warning: registry store %s was not a usable database; kept as %s, "
                 "starting a fresh store\n",
                 file_.c_str(), aside.c_str());
  }

 private:
  sqlite3* db_ = nullptr;
  std::string file_;
  bool readOnly_ = false;
  bool hasSchema_ = false;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

// Runs `body` on the open store in the transaction that `need` calls for; retries
// once on a fresh store when the file turns out to be damaged.
RegResult WithStore(const char* machine, RegRoot root, Need need,
                    const std::function<Outcome(Store&)>& body) {
  // Only the local store exists: any machine name is answered with ERROR_BAD_NETPATH.
  if (machine != nullptr) return ERROR_BAD_NETPATH;
  // SQLite waits for locks by itself, but gives up at once where waiting could
  // deadlock (two connections racing to create the same new store, a reader meeting
  // a writer's journal). The whole call is then tried again until the timeout.
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(CRegistryStore::kBusyTimeoutMs);
  // The first pause is 1 to 7 ms, chosen by pid, and doubles on each busy retry up to 50 ms. For
  // example, pid 100 gives 100 % 7 = 2, so the pauses are 3, 6, 12, 24, 48, 50, 50 ms until the
  // deadline.
  unsigned pause = 1 + static_cast<unsigned>(getpid()) % 7;
  for (int attempt = 0; attempt < 2; ++attempt) {
    Store store;
    Outcome detail;
    RegResult rc = store.Open(root, need, &detail);
    Outcome out;
    if (rc == ERROR_SUCCESS) {
      out = body(store);
    } else {
      out = detail;
      out.code = rc;
    }
    // A busy retry undoes its attempt count, so lock waits never use up the single retry that is
    // kept for a damaged file.
    if (out.code == ERROR_BUSY && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(pause));
      pause = std::min(pause * 2, 50u);
      --attempt;
      continue;
    }
    // Any outcome that is not corrupt is final, including a busy outcome once the deadline has
    // passed.
    if (!out.corrupt) return out.code;
    // A read-only store cannot be replaced, and a second damaged result means the fresh store
    // failed too; both report corruption.
    if (store.readOnly() || attempt == 1) return ERROR_REGISTRY_CORRUPT;
    store.MoveAside();
  }
  return ERROR_REGISTRY_CORRUPT;
}

// Looks a key up; `*canonical` gets its stored path. False when missing.
Outcome FindKey(Store& s, RegRoot root, const std::string& path, bool* found,
                std::string* canonical) {
  *found = false;
  // The empty path is the root of the hive, and it exists even in a missing store.
  if (path.empty()) {  // the root always exists
    *found = true;
    if (canonical) canonical->clear();
    return {};
  }
  // A missing store or one without tables simply has no keys, so this is "not found" rather than
  // an error.
  if (s.empty() || !s.hasSchema()) return {};
  // The path column compares without regard to case, so "software\tavora" finds "Software\TAVORA".
  // *canonical receives the spelling that is stored.
  Stmt q(s.db(), "SELECT path FROM reg_keys WHERE root = ?1 AND path = ?2");
  if (!q.ok()) return Fail(q.prepareCode());
  q.Text(1, RegRootName(root)).Text(2, path);
  int rc = q.Step();
  if (rc == SQLITE_ROW) {
    *found = true;
    if (canonical) *canonical = q.ColText(0);
    return {};
  }
  if (rc == SQLITE_DONE) return {};
  return Fail(rc);
}

// Creates every missing level of `levels` (inside a write transaction).
Outcome CreateKeyPath(Store& s, RegRoot root, const std::vector<std::string>& levels,
                      std::string* canonical) {
  std::string cur;
  for (const auto& level : levels) {
    // Each prefix is built on the stored spelling of the level above it. For example, a request
    // for "SOFTWARE\X" where "Software" exists inserts "Software\X" with parent "Software",
    // keeping the parent column consistent for EnumKeys.
    std::string want = cur.empty() ? level : cur + "\\" + level;
    bool found = false;
    std::string stored;
    Outcome o = FindKey(s, root, want, &found, &stored);
    if (o.code) return o;
    if (found) {
      cur = stored;
      continue;
    }
    Stmt ins(s.db(), "INSERT INTO reg_keys (root, path, parent, name) VALUES (?1, ?2, ?3, ?4)");
    if (!ins.ok()) return Fail(ins.prepareCode());
    ins.Text(1, RegRootName(root)).Text(2, want).Text(3, cur).Text(4, level);
    int rc = ins.Step();
    if (rc != SQLITE_DONE) return Fail(rc);
    cur = want;
  }
  if (canonical) *canonical = cur;
  return {};
}

int Exec(Store& s, const char* sql) { return sqlite3_exec(s.db(), sql, nullptr, nullptr, nullptr); }

// Runs `body` between BEGIN IMMEDIATE and COMMIT, rolling back on any failure.
Outcome InWriteTransaction(Store& s, const std::function<Outcome()>& body) {
  // Refused before any lock is taken, so a read-only store never blocks other processes.
  if (s.readOnly()) return {ERROR_ACCESS_DENIED, false};
  // IMMEDIATE takes the write lock at the start. Contention then shows up here as ERROR_BUSY,
  // which WithStore retries, rather than in the middle of the body.
  int rc = Exec(s, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return Fail(rc);
  rc = s.EnsureSchema();
  Outcome o = rc == SQLITE_OK ? body() : Fail(rc);
  if (o.code == ERROR_SUCCESS && !o.corrupt) {
    rc = Exec(s, "COMMIT");
    if (rc == SQLITE_OK) return o;
    o = Fail(rc);
  }
  // Reached both when the body fails and when COMMIT fails, so a partial write is never left
  // behind.
  Exec(s, "ROLLBACK");
  return o;
}

// The opening step of the registry interface: find the key, creating it when needed.
Outcome OpenOrCreateKey(Store& s, RegRoot root, const std::vector<std::string>& levels,
                        std::string* canonical) {
  bool found = false;
  Outcome o = FindKey(s, root, JoinPath(levels), &found, canonical);
  // An existing key needs no write and no lock. Only a missing key starts a transaction, which
  // fails with ERROR_ACCESS_DENIED on a read-only store.
  if (o.code || o.corrupt || found) return o;
  return InWriteTransaction(s, [&] { return CreateKeyPath(s, root, levels, canonical); });
}

Outcome QueryValue(Store& s, RegRoot root, const std::string& path, const char* name,
                   RegValue* out, bool* found) {
  *found = false;
  if (s.empty() || !s.hasSchema()) return {};
  Stmt q(s.db(), "SELECT name, type, data FROM reg_values WHERE root = ?1 AND path = ?2 AND name = ?3");
  if (!q.ok()) return Fail(q.prepareCode());
  // A null value name is looked up as "", the key's unnamed value. Value names also compare
  // without regard to case.
  q.Text(1, RegRootName(root)).Text(2, path).Text(3, name ? name : "");
  int rc = q.Step();
  if (rc == SQLITE_ROW) {
    *found = true;
    out->name = q.ColText(0);
    out->type = static_cast<RegType>(q.ColInt(1));
    out->data = q.ColBlob(2);
    return {};
  }
  if (rc == SQLITE_DONE) return {};
  return Fail(rc);
}

Outcome StoreValue(Store& s, RegRoot root, const std::string& path, const RegValue& v) {
  // Upsert. A new row keeps the name exactly as given; an existing row keeps its stored name
  // spelling and takes only the new type and data.
  Stmt up(s.db(),
          "INSERT INTO reg_values (root, path, name, type, data) VALUES (?1, ?2, ?3, ?4, ?5) "
          "ON CONFLICT (root, path, name) DO UPDATE SET type = excluded.type, data = excluded.data");
  if (!up.ok()) return Fail(up.prepareCode());
  up.Text(1, RegRootName(root)).Text(2, path).Text(3, v.name).Int(4, v.type).Blob(5, v.data);
  int rc = up.Step();
  return rc == SQLITE_DONE ? Outcome{} : Fail(rc);
}

// Whether the key exists and already holds every one of `values` with the same type
// and bytes.
Outcome AllUnchanged(Store& s, RegRoot root, const std::vector<std::string>& levels,
                     const std::vector<RegValue>& values, bool* same) {
  *same = false;
  bool found = false;
  std::string path;
  Outcome o = FindKey(s, root, JoinPath(levels), &found, &path);
  // Any failure returns with *same still false, so the caller goes on to the full write path.
  if (o.code || o.corrupt || !found) return o;
  for (const auto& v : values) {
    RegValue old;
    o = QueryValue(s, root, path, v.name.c_str(), &old, &found);
    // The first value that is missing or differs in type or bytes ends the check with *same false.
    if (o.code || o.corrupt || !found || old.type != v.type || old.data != v.data) return o;
  }
  *same = true;
  return {};
}

}  // namespace

// Stored little-endian: 0x12345678 becomes the bytes 78 56 34 12, the order that ReadDword and the
// registry view decode.
RegValue RegValue::Dword(std::string name, uint32_t value) {
  RegValue v;
  v.name = std::move(name);
  v.type = REG_DWORD;
  v.data = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return v;
}

RegValue RegValue::String(std::string name, const std::string& text) {
  RegValue v;
  v.name = std::move(name);
  v.type = REG_SZ;
  v.data.assign(text.begin(), text.end());
  // A terminating zero byte is stored, so "ab" takes 3 bytes. ReadString stops at the first zero,
  // and the view strips one trailing zero.
  v.data.push_back(0);
  return v;
}

RegValue RegValue::Binary(std::string name, std::vector<uint8_t> bytes) {
  RegValue v;
  v.name = std::move(name);
  v.type = REG_BINARY;
  v.data = std::move(bytes);
  return v;
}

// Also the root column's text in both tables, so HKCR and HKLM rows can share machine.db and still
// stay apart.
const char* RegRootName(RegRoot root) {
  switch (root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
  }
  // An out-of-range root gives "", which matches no stored row.
  return "";
}

bool ParseRegRoot(const std::string& text, RegRoot* root) {
  static const struct {
    const char* shortName;
    RegRoot root;
  } kRoots[] = {{"HKCR", HKEY_CLASSES_ROOT}, {"HKCU", HKEY_CURRENT_USER},
                {"HKLM", HKEY_LOCAL_MACHINE}, {"HKU", HKEY_USERS}};
  // Accepts the short or the full name in any case: "hkcu" and "HKEY_CURRENT_USER" both give
  // HKEY_CURRENT_USER.
  for (const auto& r : kRoots) {
    if (strcasecmp(text.c_str(), r.shortName) == 0 ||
        strcasecmp(text.c_str(), RegRootName(r.root)) == 0) {
      *root = r.root;
      return true;
    }
  }
  return false;
}

const char* RegTypeName(RegType type) {
  switch (type) {
    case REG_NONE: return "REG_NONE";
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case REG_QWORD: return "REG_QWORD";
  }
  // Unknown type numbers are shown as REG_NONE; the stored number itself is left unchanged.
  return "REG_NONE";
}

bool ParseRegType(const std::string& text, RegType* type) {
  for (RegType t : {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ, REG_QWORD}) {
    if (strcasecmp(text.c_str(), RegTypeName(t)) == 0) {
      *type = t;
      return true;
    }
  }
  return false;
}

CRegistryStore& CRegistryStore::Instance() {
  // A function-local static, created on the first call; it holds no open file between calls.
  static CRegistryStore instance;
  return instance;
}

std::string CRegistryStore::StoreFile(RegRoot root) {
  bool user = root == HKEY_CURRENT_USER;
  // HKEY_CURRENT_USER has a file of its own, while HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT share
  // machine.db.
  if (!user && root != HKEY_LOCAL_MACHINE && root != HKEY_CLASSES_ROOT) return "";
  const char* name = user ? "user.db" : "machine.db";
  if (const char* dir = std::getenv("TVEDIT32_REGISTRY_DIR"); dir && *dir)
    return std::string(dir) + "/" + name;
  // Without the environment override, the machine store is always at a fixed system path.
  if (!user) return std::string("/etc/TVEdit32/registry/") + name;
  std::string base;
  // XDG_CONFIG_HOME counts only when it is an absolute path. Otherwise "~/.config" is used, and
  // with no home at all that becomes "/.config".
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
    base = xdg;
  else
    base = HomeDir() + "/.config";
  return base + "/TVEdit32/registry/" + name;
}

RegResult CRegistryStore::ReadString(const char* machine, RegRoot root, const char* subKey,
                                     const char* valueName, char* dest, size_t destSize) {
  if (!dest || destSize == 0) return ERROR_INVALID_PARAMETER;
  // The first bytes (up to 8) are cleared before anything can fail, so every failed read leaves an
  // empty string in dest.
  std::memset(dest, 0, std::min<size_t>(8, destSize));
  std::vector<std::string> levels;
  if (!SplitPath(subKey, &levels)) return machine ? ERROR_BAD_NETPATH : ERROR_BAD_PATHNAME;
  return WithStore(machine, root, Need::ReadCreate, [&](Store& s) -> Outcome {
    std::string path;
    Outcome o = OpenOrCreateKey(s, root, levels, &path);
    if (o.code || o.corrupt) return o;
    RegValue v;
    bool found = false;
    o = QueryValue(s, root, path, valueName, &v, &found);
    if (o.code || o.corrupt) return o;
    if (!found) return {ERROR_FILE_NOT_FOUND, false};
    // A value longer than kMaxStringRead bytes is refused outright with ERROR_MORE_DATA, leaving
    // dest empty.
    if (v.data.size() > kMaxStringRead) return {ERROR_MORE_DATA, false};
    // Up to the first zero byte, and never past the caller's buffer.
    size_t n = 0;
    while (n < v.data.size() && v.data[n] != 0) ++n;
    // The copy is cut to fit the buffer: with destSize 4 and the stored text "hello", dest
    // receives "hel".
    n = std::min(n, destSize - 1);
    std::memcpy(dest, v.data.data(), n);
    dest[n] = '\0';
    return {};
  });
}

RegResult CRegistryStore::ReadDword(const char* machine, RegRoot root, const char* subKey,
                                    const char* valueName, uint32_t* dest) {
  if (!dest) return ERROR_INVALID_PARAMETER;
  std::vector<std::string> levels;
  if (!SplitPath(subKey, &levels)) return machine ? ERROR_BAD_NETPATH : ERROR_BAD_PATHNAME;
  return WithStore(machine, root, Need::ReadCreate, [&](Store& s) -> Outcome {
    std::string path;
    Outcome o = OpenOrCreateKey(s, root, levels, &path);
    if (o.code || o.corrupt) return o;  // the key did not open: destination untouched
    *dest = 0;
    RegValue v;
    bool found = false;
    o = QueryValue(s, root, path, valueName, &v, &found);
    if (o.code || o.corrupt) return o;
    if (!found) return {ERROR_FILE_NOT_FOUND, false};
    // A value shorter than 4 bytes is zero-extended, for example bytes 01 02 give 0x0201 = 513. A
    // longer one is refused with *dest left at 0, which is also what a missing value leaves.
    if (v.data.size() > 4) return {ERROR_MORE_DATA, false};
    uint32_t local = 0;
    for (size_t i = 0; i < v.data.size(); ++i) local |= static_cast<uint32_t>(v.data[i]) << (8 * i);
    *dest = local;
    return {};
  });
}

RegResult CRegistryStore::WriteDword(const char* machine, RegRoot root, const char* subKey,
                                     const char* valueName, uint32_t value) {
  // A null value name writes the key's unnamed value ("").
  return WriteValues(machine, root, subKey, {RegValue::Dword(valueName ? valueName : "", value)});
}

RegResult CRegistryStore::WriteString(const char* machine, RegRoot root, const char* subKey,
                                      const char* valueName, const char* value) {
  return WriteValues(machine, root, subKey,
                     {RegValue::String(valueName ? valueName : "", value ? value : "")});
}

RegResult CRegistryStore::WriteValue(const char* machine, RegRoot root, const char* subKey,
                                     const char* valueName, RegType type, const void* data,
                                     size_t size) {
  // A null pointer is accepted only with size 0, which stores an empty value.
  if (!data && size) return ERROR_INVALID_PARAMETER;
  RegValue v;
  v.name = valueName ? valueName : "";
  v.type = type;
  if (size) v.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  return WriteValues(machine, root, subKey, {v});
}

RegResult CRegistryStore::WriteValues(const char* machine, RegRoot root, const char* subKey,
                                      const std::vector<RegValue>& values) {
  std::vector<std::string> levels;
  if (!SplitPath(subKey, &levels)) return machine ? ERROR_BAD_NETPATH : ERROR_BAD_PATHNAME;
  return WithStore(machine, root, Need::Write, [&](Store& s) -> Outcome {
    // Start-up writes most settings back unchanged; a store that already holds
    // exactly these bytes needs no transaction (and no disk sync).
    if (!s.readOnly()) {
      // The check runs only on a writable store. A read-only store goes straight to
      // InWriteTransaction, which refuses it even when nothing would change.
      bool same = false;
      Outcome o = AllUnchanged(s, root, levels, values, &same);
      if (o.code || o.corrupt || same) return o;
    }
    return InWriteTransaction(s, [&]() -> Outcome {
      std::string path;
      Outcome o = CreateKeyPath(s, root, levels, &path);
      // The loop stops at the first failure, and the transaction then rolls back every value of
      // the call, so a group of values is written all together or not at all.
      for (size_t i = 0; i < values.size() && !o.code && !o.corrupt; ++i)
        o = StoreValue(s, root, path, values[i]);
      return o;
    });
  });
}

RegResult CRegistryStore::ReadValue(const char* machine, RegRoot root, const char* subKey,
                                    const char* valueName, RegValue* out) {
  if (!out) return ERROR_INVALID_PARAMETER;
  std::vector<std::string> levels;
  if (!SplitPath(subKey, &levels)) return machine ? ERROR_BAD_NETPATH : ERROR_BAD_PATHNAME;
  // A plain read: it never creates the store file, the tables or the key.
  return WithStore(machine, root, Need::Read, [&](Store& s) -> Outcome {
    bool found = false;
    std::string path;
    Outcome o = FindKey(s, root, JoinPath(levels), &found, &path);
    if (o.code || o.corrupt) return o;
    if (!found) return {ERROR_FILE_NOT_FOUND, false};
    o = QueryValue(s, root, path, valueName, out, &found);
    if (o.code || o.corrupt) return o;
    return found ? Outcome{} : Outcome{ERROR_FILE_NOT_FOUND, false};
  });
}

RegResult CRegistryStore::DeleteValue(const char* machine, RegRoot root, const char* subKey,
                                      const char* valueName) {
  std::vector<std::string> levels;
  if (!SplitPath(subKey, &levels)) return machine ? ERROR_BAD_NETPATH : ERROR_BAD_PATHNAME;
  // Need::Read, so a missing store gives ERROR_FILE_NOT_FOUND and no file is created just to
  // delete from it.
  return WithStore(machine, root, Need::Read, [&](Store& s) -> Outcome {
    bool found = false;
    std::string path;
    Outcome o = FindKey(s, root, JoinPath(levels), &found, &path);
    if (o.code || o.corrupt) return o;
    if (!found || s.empty() || !s.hasSchema()) return {ERROR_FILE_NOT_FOUND, false};
    return InWriteTransaction(s, [&]() -> Outcome {
      Stmt del(s.db(), "DELETE FROM reg_values WHERE root = ?1 AND path = ?2 AND name = ?3");
      if (!del.ok()) return Fail(del.prepareCode());
      del.Text(1, RegRootName(root)).Text(2, path).Text(3, valueName ? valueName : "");
      int rc = del.Step();
      if (rc != SQLITE_DONE) return Fail(rc);
      // A statement that removed no row means the value did not exist; the empty transaction still
      // commits.
      return sqlite3_changes(s.db()) ? Outcome{} : Outcome{ERROR_FILE_NOT_FOUND, false};
    });
  });
}

RegResult CRegistryStore::DeleteKey(const char* machine, RegRoot root, const char* subKey) {
  std::vector<std::string> levels;
  if (!SplitPath(subKey, &levels)) return machine ? ERROR_BAD_NETPATH : ERROR_BAD_PATHNAME;
  // The root itself cannot be deleted: a path with no levels is refused before the store is
  // opened.
  if (levels.empty()) return machine ? ERROR_BAD_NETPATH : ERROR_INVALID_PARAMETER;
  return WithStore(machine, root, Need::Read, [&](Store& s) -> Outcome {
    bool found = false;
    std::string path;
    Outcome o = FindKey(s, root, JoinPath(levels), &found, &path);
    if (o.code || o.corrupt) return o;
    if (!found || s.empty()) return {ERROR_FILE_NOT_FOUND, false};
    return InWriteTransaction(s, [&]() -> Outcome {
      // The key and everything below it: its own path, or paths that start with it
      // and a '\' (compared without regard to case, as the keys are named).
      static const char* kSql[] = {
          "DELETE FROM reg_values WHERE root = ?1 AND (path = ?2 OR "
          "(substr(path, 1, length(?2) + 1) COLLATE NOCASE) = (?2 || '\\'))",
          "DELETE FROM reg_keys WHERE root = ?1 AND (path = ?2 OR "
          "(substr(path, 1, length(?2) + 1) COLLATE NOCASE) = (?2 || '\\'))"};
      // Values are removed first, then keys. Deleting "A\B" removes "a\b" and "A\B\C" but not
      // "A\BC", because the prefix must end in a backslash.
      for (const char* sql : kSql) {
        Stmt del(s.db(), sql);
        if (!del.ok()) return Fail(del.prepareCode());
        del.Text(1, RegRootName(root)).Text(2, path);
        int rc = del.Step();
        if (rc != SQLITE_DONE) return Fail(rc);
      }
      return {};
    });
  });
}

RegResult CRegistryStore::KeyExists(const char* machine, RegRoot root, const char* subKey) {
  std::string path;
  // Returns the same codes as CanonicalPath; the stored spelling it finds is discarded.
  return CanonicalPath(machine, root, subKey, &path);
}

RegResult CRegistryStore::CanonicalPath(const char* machine, RegRoot root, const char* subKey,
                                        std::string* canonical) {
  std::vector<std::string> levels;
  if (!SplitPath(subKey, &levels)) return machine ? ERROR_BAD_NETPATH : ERROR_BAD_PATHNAME;
  return WithStore(machine, root, Need::Read, [&](Store& s) -> Outcome {
    bool found = false;
    Outcome o = FindKey(s, root, JoinPath(levels), &found, canonical);
    if (o.code || o.corrupt) return o;
    return found ? Outcome{} : Outcome{ERROR_FILE_NOT_FOUND, false};
  });
}

RegResult CRegistryStore::EnumKeys(const char* machine, RegRoot root, const char* subKey,
                                   std::vector<std::string>* names) {
  if (!names) return ERROR_INVALID_PARAMETER;
  // The list is cleared before any check, so every failure returns an empty list.
  names->clear();
  std::vector<std::string> levels;
  if (!SplitPath(subKey, &levels)) return machine ? ERROR_BAD_NETPATH : ERROR_BAD_PATHNAME;
  return WithStore(machine, root, Need::Read, [&](Store& s) -> Outcome {
    bool found = false;
    std::string path;
    Outcome o = FindKey(s, root, JoinPath(levels), &found, &path);
    if (o.code || o.corrupt) return o;
    if (!found) return {ERROR_FILE_NOT_FOUND, false};
    if (s.empty() || !s.hasSchema()) return {};
    // Children are found through their parent column. The root's path "" lists the top-level keys,
    // sorted without regard to case.
    Stmt q(s.db(), "SELECT name FROM reg_keys WHERE root = ?1 AND parent = ?2 ORDER BY name COLLATE NOCASE");
    if (!q.ok()) return Fail(q.prepareCode());
    q.Text(1, RegRootName(root)).Text(2, path);
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) names->push_back(q.ColText(0));
    return rc == SQLITE_DONE ? Outcome{} : Fail(rc);
  });
}

RegResult CRegistryStore::EnumValues(const char* machine, RegRoot root, const char* subKey,
                                     std::vector<RegValue>* values) {
  if (!values) return ERROR_INVALID_PARAMETER;
  // Cleared first as in EnumKeys. A key whose store has no tables yet returns an empty list with
  // success.
  values->clear();
  std::vector<std::string> levels;
  if (!SplitPath(subKey, &levels)) return machine ? ERROR_BAD_NETPATH : ERROR_BAD_PATHNAME;
  return WithStore(machine, root, Need::Read, [&](Store& s) -> Outcome {
    bool found = false;
    std::string path;
    Outcome o = FindKey(s, root, JoinPath(levels), &found, &path);
    if (o.code || o.corrupt) return o;
    if (!found) return {ERROR_FILE_NOT_FOUND, false};
    if (s.empty() || !s.hasSchema()) return {};
    // Gives every value of the key with its stored name spelling, type and bytes, sorted by name
    // without regard to case.
    Stmt q(s.db(), "SELECT name, type, data FROM reg_values WHERE root = ?1 AND path = ?2 ORDER BY name COLLATE NOCASE");
    if (!q.ok()) return Fail(q.prepareCode());
    q.Text(1, RegRootName(root)).Text(2, path);
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
      RegValue v;
      v.name = q.ColText(0);
      v.type = static_cast<RegType>(q.ColInt(1));
      v.data = q.ColBlob(2);
      values->push_back(std::move(v));
    }
    return rc == SQLITE_DONE ? Outcome{} : Fail(rc);
  });
}

}  // namespace tv
