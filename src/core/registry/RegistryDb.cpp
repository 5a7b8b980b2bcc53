// The SQLite side of the registry store.
#include "RegistryDb.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <thread>

#include "core/CaseFold.h"

namespace tv::regdb {

namespace {

// The store's wait limit of this thread (StoreWaitLimit) and the deadline of the
// call under way, in steady-clock nanoseconds.
thread_local int64_t t_waitLimit = std::numeric_limits<int64_t>::max();
thread_local int64_t t_callDeadline = std::numeric_limits<int64_t>::max();
thread_local int t_busyTimeoutMs = CRegistryStore::kBusyTimeoutMs;

// Names compare with Unicode case folding. Every path and name is stored as
// written and again folded (FoldCase) in a key column that the lookups, the
// unique constraints and the name order use with SQLite's own binary
// collation, so any SQLite tool reads, checks and writes the file as we do.
// Stores of versions 1 and 2 declared their names COLLATE NOCASE, and version 2
// ordered those indexes by our folding comparison registered under that name:
// they are read through it and rewritten once (MigrateToKeyColumns).
int FoldedCollation(void*, int na, const void* a, int nb, const void* b) {
  return CompareFolded(std::string_view(static_cast<const char*>(a), static_cast<size_t>(na)),
                       std::string_view(static_cast<const char*>(b), static_cast<size_t>(nb)));
}

// tv_fold(text): the key column of a name, for the rewrite of an old store.
void FoldFunction(sqlite3_context* context, int, sqlite3_value** args) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
  const std::string folded =
      FoldCase(std::string_view(text ? text : "", static_cast<size_t>(sqlite3_value_bytes(args[0]))));
  sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// Version 3: folded key columns in place of the NOCASE collation.
constexpr int kSchemaVersion = 3;

// Keys and values of every root kept in the file, and a readable view of the values
// for the sqlite3 shell (DWORDs as numbers, strings without their terminator).
constexpr const char* kTables = R"sql(
CREATE TABLE IF NOT EXISTS reg_keys (
  root       TEXT NOT NULL,
  path       TEXT NOT NULL,
  parent     TEXT NOT NULL,
  name       TEXT NOT NULL,
  path_key   TEXT NOT NULL,
  parent_key TEXT NOT NULL,
  name_key   TEXT NOT NULL,
  PRIMARY KEY (root, path_key)
);
CREATE INDEX IF NOT EXISTS reg_keys_parent ON reg_keys (root, parent_key, name_key);
CREATE TABLE IF NOT EXISTS reg_values (
  root     TEXT NOT NULL,
  path     TEXT NOT NULL,
  name     TEXT NOT NULL,
  type     INTEGER NOT NULL,
  data     BLOB NOT NULL,
  path_key TEXT NOT NULL,
  name_key TEXT NOT NULL,
  PRIMARY KEY (root, path_key, name_key)
);
)sql";

constexpr const char* kView = R"sql(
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
PRAGMA user_version = 3;
)sql";

// The old tables' rows copied into tables with key columns. Two names that the
// folding finds alike but an old store kept apart (version 1 compared ASCII
// letters only) keep the first of them.
constexpr const char* kMigration = R"sql(
DROP VIEW IF EXISTS registry;
ALTER TABLE reg_keys RENAME TO reg_keys_old;
ALTER TABLE reg_values RENAME TO reg_values_old;
DROP INDEX IF EXISTS reg_keys_parent;
)sql";
constexpr const char* kMigrationCopy = R"sql(
INSERT OR IGNORE INTO reg_keys (root, path, parent, name, path_key, parent_key, name_key)
  SELECT root, path, parent, name, tv_fold(path), tv_fold(parent), tv_fold(name) FROM reg_keys_old;
INSERT OR IGNORE INTO reg_values (root, path, name, type, data, path_key, name_key)
  SELECT root, path, name, type, data, tv_fold(path), tv_fold(name) FROM reg_values_old;
DROP TABLE reg_keys_old;
DROP TABLE reg_values_old;
)sql";

// What reading and rewriting an old store takes on a connection: its indexes'
// order, and the fold for the key columns.
void ReadAsOldStore(sqlite3* db) {
  sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, FoldedCollation);
  sqlite3_create_function(db, "tv_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, FoldFunction, nullptr,
                          nullptr);
}

int UserVersion(sqlite3* db) {
  sqlite3_stmt* q = nullptr;
  int version = -1;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &q, nullptr) == SQLITE_OK &&
      sqlite3_step(q) == SQLITE_ROW)
    version = sqlite3_column_int(q, 0);
  sqlite3_finalize(q);
  return version;
}

// Rewrites an old store's tables with key columns, in one transaction of its own
// (nothing changes when any step fails).
int MigrateToKeyColumns(sqlite3* db) {
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  // Another connection may have rewritten it while we waited for the lock.
  if (UserVersion(db) < kSchemaVersion) {
    for (const char* sql : {kMigration, kTables, kMigrationCopy, kView}) {
      rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) break;
    }
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return rc;
  }
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return rc;
}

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

bool HasWriteBit(const struct stat& st) { return (st.st_mode & 0222) != 0; }

// Whether we may write the store: the file (when it exists) and its folder need a
// write permission bit and the process's own write access.
bool Writable(const std::string& file, const std::string& dir, bool fileExists,
              const struct stat& fileSt) {
  struct stat dst;
  if (stat(dir.c_str(), &dst) != 0) return false;
  if (!HasWriteBit(dst) || access(dir.c_str(), W_OK) != 0) return false;
  if (fileExists && (!HasWriteBit(fileSt) || access(file.c_str(), W_OK) != 0)) return false;
  return true;
}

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

std::string DirOf(const std::string& file) {
  size_t cut = file.rfind('/');
  return cut == std::string::npos ? std::string(".") : (cut == 0 ? "/" : file.substr(0, cut));
}

// The connection this thread's last call used, kept open for its next call: a
// start-up reads and writes the store some eighty times, and opening the file
// each time (open, lock, header and schema read) was most of the store's share
// of the time to the first screen. Taken again only for the same file, still
// the same file (device and inode: a store moved aside or replaced is opened
// afresh), with the same access, and in the process that opened it (a forked
// child must not use its parent's connection: it is dropped, not closed).
// Between calls it holds no lock, so other programs read and write as before.
struct KeptConnection {
  sqlite3* db = nullptr;
  std::string file;
  bool readOnly = false;
  dev_t dev = 0;
  ino_t ino = 0;
  pid_t pid = 0;

  void Close() {
    if (db && pid == getpid()) sqlite3_close(db);
    db = nullptr;
  }
  ~KeptConnection() { Close(); }
};

thread_local KeptConnection t_kept;

}  // namespace

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t& WaitLimitNs() { return t_waitLimit; }
int& ThreadBusyTimeoutMs() { return t_busyTimeoutMs; }

int RemainingWaitMs() {
  const int64_t left = t_callDeadline - NowNs();
  if (left <= 0) return 0;
  return static_cast<int>(std::min<int64_t>(left / 1000000, std::numeric_limits<int>::max()));
}

Outcome Fail(int rc) {
  Outcome o;
  o.code = CodeOf(rc);
  o.corrupt = (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
  return o;
}

bool SplitPath(const char* subKey, std::vector<std::string>* levels) {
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

std::string JoinPath(const std::vector<std::string>& levels) {
  std::string out;
  for (const auto& l : levels) {
    if (!out.empty()) out += '\\';
    out += l;
  }
  return out;
}

Store::~Store() {
  if (!db_) return;
  // Kept only between whole calls: no transaction may stay open in it.
  if (!keep_ || !sqlite3_get_autocommit(db_)) {
    sqlite3_close(db_);
    return;
  }
  t_kept.Close();
  t_kept.db = db_;
  t_kept.file = file_;
  t_kept.readOnly = readOnly_;
  t_kept.dev = dev_;
  t_kept.ino = ino_;
  t_kept.pid = getpid();
  db_ = nullptr;
}

RegResult Store::Open(RegRoot root, Need need, Outcome* detail) {
  file_ = CRegistryStore::StoreFile(root);
  if (file_.empty()) return ERROR_INVALID_HANDLE;
  std::string dir = DirOf(file_);
  struct stat st;
  bool exists = stat(file_.c_str(), &st) == 0;
  if (exists) {
    dev_ = st.st_dev;
    ino_ = st.st_ino;
  }
  if (!exists && need != Need::Read) {
    bool user = root == HKEY_CURRENT_USER;
    MakeDirs(dir, user ? 0700 : 0755);
  }
  readOnly_ = !Writable(file_, dir, exists, st);
  if (!exists) {
    if (need == Need::Read) return ERROR_SUCCESS;  // empty store: nothing to find
    if (readOnly_) return ERROR_ACCESS_DENIED;
  }
  if (t_kept.db) {
    if (t_kept.pid != getpid()) {
      t_kept.db = nullptr;  // the parent's, in a forked child
    } else if (exists && t_kept.file == file_ && t_kept.readOnly == readOnly_ && t_kept.dev == dev_ &&
               t_kept.ino == ino_) {
      db_ = t_kept.db;
      t_kept.db = nullptr;
    } else {
      t_kept.Close();
    }
  }
  int rc = SQLITE_OK;
  if (!db_) {
    int flags = readOnly_ ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    rc = sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
      *detail = Fail(rc);
      return detail->code;
    }
    sqlite3_extended_result_codes(db_, 1);
  }
  if (!exists && stat(file_.c_str(), &st) == 0) {
    dev_ = st.st_dev;
    ino_ = st.st_ino;
  }
  sqlite3_busy_timeout(db_, RemainingWaitMs());
  {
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
    hasSchema_ = probe.ColInt(0) == 2;
  }
  if (hasSchema_ && UserVersion(db_) < kSchemaVersion) {
    rc = UpgradeOldStore();
    if (rc != SQLITE_OK) {
      *detail = Fail(rc);
      return detail->code;
    }
  }
  return ERROR_SUCCESS;
}

int Store::UpgradeOldStore() {
  // The old indexes were ordered by the folding comparison under the name NOCASE:
  // only through it do they find what they hold.
  ReadAsOldStore(db_);
  if (!readOnly_) return MigrateToKeyColumns(db_);
  // A store we may not write is read from a rewritten copy in memory.
  sqlite3* copy = nullptr;
  int rc = sqlite3_open_v2(":memory:", &copy, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) {
    ReadAsOldStore(copy);
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db_, "main");
    if (!backup) {
      rc = sqlite3_errcode(copy);
    } else {
      sqlite3_backup_step(backup, -1);
      rc = sqlite3_backup_finish(backup);
    }
  }
  if (rc == SQLITE_OK) rc = MigrateToKeyColumns(copy);
  if (rc != SQLITE_OK) {
    if (copy) sqlite3_close(copy);
    return rc;
  }
  sqlite3_close(db_);
  db_ = copy;
  keep_ = false;  // the copy is of the file as it was: read afresh next time
  return SQLITE_OK;
}

int Store::EnsureSchema() {
  if (hasSchema_) return SQLITE_OK;
  int rc = sqlite3_exec(db_, kTables, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, kView, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) hasSchema_ = true;
  return rc;
}

void Store::MoveAside() {
  if (db_) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
  struct stat st;
  if (stat(file_.c_str(), &st) != 0 || st.st_dev != dev_ || st.st_ino != ino_) return;
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string aside = file_ + ".corrupt-" + stamp;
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

// Runs `body` on the open store in the transaction that `need` calls for; retries
// once on a fresh store when the file turns out to be damaged.
RegResult WithStore(const char* machine, RegRoot root, Need need,
                    const std::function<Outcome(Store&)>& body) {
  if (machine != nullptr) return ERROR_BAD_NETPATH;
  // SQLite waits for locks by itself, but gives up at once where waiting could
  // deadlock (two connections racing to create the same new store, a reader meeting
  // a writer's journal). The whole call is then tried again until the timeout.
  const int64_t deadline =
      std::min(NowNs() + int64_t{t_busyTimeoutMs} * 1000000, t_waitLimit);
  struct CallDeadline {
    int64_t saved = t_callDeadline;
    ~CallDeadline() { t_callDeadline = saved; }
  } restore;
  t_callDeadline = deadline;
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
    if (out.corrupt || (out.code != ERROR_SUCCESS && out.code != ERROR_FILE_NOT_FOUND)) store.Discard();
    if (out.code == ERROR_BUSY && NowNs() < deadline) {
      std::this_thread::sleep_for(
          std::chrono::nanoseconds(std::min<int64_t>(int64_t{pause} * 1000000, deadline - NowNs())));
      pause = std::min(pause * 2, 50u);
      --attempt;
      continue;
    }
    if (!out.corrupt) return out.code;
    if (store.readOnly() || attempt == 1) return ERROR_REGISTRY_CORRUPT;
    store.MoveAside();
  }
  return ERROR_REGISTRY_CORRUPT;
}

// Looks a key up; `*canonical` gets its stored path. False when missing.
Outcome FindKey(Store& s, RegRoot root, const std::string& path, bool* found,
                std::string* canonical) {
  *found = false;
  if (path.empty()) {  // the root always exists
    *found = true;
    if (canonical) canonical->clear();
    return {};
  }
  if (s.empty() || !s.hasSchema()) return {};
  Stmt q(s.db(), "SELECT path FROM reg_keys WHERE root = ?1 AND path_key = ?2");
  if (!q.ok()) return Fail(q.prepareCode());
  q.Text(1, RegRootName(root)).Text(2, FoldCase(path));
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
    std::string want = cur.empty() ? level : cur + "\\" + level;
    bool found = false;
    std::string stored;
    Outcome o = FindKey(s, root, want, &found, &stored);
    if (o.code) return o;
    if (found) {
      cur = stored;
      continue;
    }
    Stmt ins(s.db(),
             "INSERT INTO reg_keys (root, path, parent, name, path_key, parent_key, name_key) "
             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    if (!ins.ok()) return Fail(ins.prepareCode());
    ins.Text(1, RegRootName(root)).Text(2, want).Text(3, cur).Text(4, level);
    ins.Text(5, FoldCase(want)).Text(6, FoldCase(cur)).Text(7, FoldCase(level));
    int rc = ins.Step();
    if (rc != SQLITE_DONE) return Fail(rc);
    cur = want;
  }
  if (canonical) *canonical = cur;
  return {};
}

static int Exec(Store& s, const char* sql) { return sqlite3_exec(s.db(), sql, nullptr, nullptr, nullptr); }

// Runs `body` between BEGIN IMMEDIATE and COMMIT, rolling back on any failure.
Outcome InWriteTransaction(Store& s, const std::function<Outcome()>& body) {
  if (s.readOnly()) return {ERROR_ACCESS_DENIED, false};
  int rc = Exec(s, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return Fail(rc);
  rc = s.EnsureSchema();
  Outcome o = rc == SQLITE_OK ? body() : Fail(rc);
  if (o.code == ERROR_SUCCESS && !o.corrupt) {
    rc = Exec(s, "COMMIT");
    if (rc == SQLITE_OK) return o;
    o = Fail(rc);
  }
  Exec(s, "ROLLBACK");
  return o;
}

// The opening step of the registry interface: find the key, creating it when needed.
Outcome OpenOrCreateKey(Store& s, RegRoot root, const std::vector<std::string>& levels,
                        std::string* canonical) {
  bool found = false;
  Outcome o = FindKey(s, root, JoinPath(levels), &found, canonical);
  if (o.code || o.corrupt || found) return o;
  return InWriteTransaction(s, [&] { return CreateKeyPath(s, root, levels, canonical); });
}

Outcome QueryValue(Store& s, RegRoot root, const std::string& path, const char* name,
                   RegValue* out, bool* found) {
  *found = false;
  if (s.empty() || !s.hasSchema()) return {};
  Stmt q(s.db(),
         "SELECT name, type, data FROM reg_values WHERE root = ?1 AND path_key = ?2 AND name_key = ?3");
  if (!q.ok()) return Fail(q.prepareCode());
  q.Text(1, RegRootName(root)).Text(2, FoldCase(path)).Text(3, FoldCase(name ? name : ""));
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
  Stmt up(s.db(),
          "INSERT INTO reg_values (root, path, name, type, data, path_key, name_key) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
          "ON CONFLICT (root, path_key, name_key) DO UPDATE SET type = excluded.type, data = excluded.data");
  if (!up.ok()) return Fail(up.prepareCode());
  up.Text(1, RegRootName(root)).Text(2, path).Text(3, v.name).Int(4, v.type).Blob(5, v.data);
  up.Text(6, FoldCase(path)).Text(7, FoldCase(v.name));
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
  if (o.code || o.corrupt || !found) return o;
  for (const auto& v : values) {
    RegValue old;
    o = QueryValue(s, root, path, v.name.c_str(), &old, &found);
    if (o.code || o.corrupt || !found || old.type != v.type || old.data != v.data) return o;
  }
  *same = true;
  return {};
}

}  // namespace tv::regdb
