// The registry value store's operations. Every call opens the store file, does its
// work in at most one transaction and closes the file again, so that several
// processes (the viewer, tvreg, the suite's own programs) share it safely.
#include "core/RegistryStore.h"

#include <dirent.h>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "RegistryDb.h"
#include "core/CaseFold.h"
#include "core/RegistryKeys.h"

namespace tv {

using namespace regdb;

namespace {

// Falls back from HOME to the password entry of the current user; an empty string comes back when
// neither gives a directory.
std::string HomeDir() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (struct passwd* pw = getpwuid(getuid())) return pw->pw_dir ? pw->pw_dir : "";
  return "";
}

// The sub-key's levels; the code of the opening step when the call cannot go on
// (a remote machine is looked at first, as the connection comes before the key).
RegResult Levels(const char* machine, const char* subKey, std::vector<std::string>* levels) {
  // A non-null machine wins over a bad path, so (remote, "\\x") gives ERROR_BAD_NETPATH. Callers
  // stop on any nonzero result, so ERROR_SUCCESS must be the only zero code here.
  if (machine != nullptr) return ERROR_BAD_NETPATH;
  return SplitPath(subKey, levels) ? ERROR_SUCCESS : ERROR_BAD_PATHNAME;
}

// Runs `body` with the stored path of an existing key; 2 when there is no such
// key. Looking never creates anything.
RegResult WithExistingKey(const char* machine, RegRoot root, const char* subKey,
                          const std::function<Outcome(Store&, const std::string&)>& body) {
  std::vector<std::string> levels;
  if (RegResult rc = Levels(machine, subKey, &levels)) return rc;
  // Need::Read keeps a missing store file from being created; a missing store or key both end in
  // ERROR_FILE_NOT_FOUND, and `body` runs only on a key that was found.
  return WithStore(machine, root, Need::Read, [&](Store& s) -> Outcome {
    bool found = false;
    std::string path;
    Outcome o = FindKey(s, root, JoinPath(levels), &found, &path);
    // A corrupt outcome is passed back unchanged so that WithStore can move the file aside and
    // retry once on a fresh store.
    if (o.code || o.corrupt) return o;
    if (!found) return {ERROR_FILE_NOT_FOUND, false};
    return body(s, path);
  });
}

// Every value of the key stored as `path`, in name order.
Outcome ReadKeyValues(Store& s, RegRoot root, const std::string& path, std::vector<RegValue>* values) {
  // Matches on the folded path, so the lookup ignores case, and sorts by folded name. Rows are
  // appended, not replacing what `values` held, and a step error can leave a partial list.
  Stmt q(s.db(), "SELECT name, type, data FROM reg_values WHERE root = ?1 AND path_key = ?2 ORDER BY name_key");
  if (!q.ok()) return Fail(q.prepareCode());
  q.Text(1, RegRootName(root)).Text(2, FoldCase(path));
  int rc;
  while ((rc = q.Step()) == SQLITE_ROW) {
    RegValue v;
    v.name = q.ColText(0);
    v.type = static_cast<RegType>(q.ColInt(1));
    v.data = q.ColBlob(2);
    values->push_back(std::move(v));
  }
  return rc == SQLITE_DONE ? Outcome{} : Fail(rc);
}

// One hook per thread, empty until SetThreadRefusedWriteHook installs one, so a write refused on
// one thread is reported only to that thread's hook.
thread_local CRegistryStore::RefusedWriteHook t_refusedWrite;

// Tells this thread's hook of a write that a locked store kept out.
RegResult Heard(RegResult rc, const std::function<CRegistryStore::RefusedWrite()>& what) {
  // `what` is built only when the store was busy and a hook is set; the code itself is passed
  // through untouched.
  if (rc == ERROR_BUSY && t_refusedWrite) t_refusedWrite(what());
  return rc;
}

}  // namespace

// Little-endian bytes: 0x12345678 becomes 78 56 34 12, the order ReadDword puts back together.
RegValue RegValue::Dword(std::string name, uint32_t value) {
  RegValue v;
  v.name = std::move(name);
  v.type = REG_DWORD;
  v.data = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return v;
}

// The text plus one zero byte: "ab" becomes 'a','b',0 and "" becomes a single 0. ReadString stops
// at the first zero.
RegValue RegValue::String(std::string name, const std::string& text) {
  RegValue v;
  v.name = std::move(name);
  v.type = REG_SZ;
  v.data.assign(text.begin(), text.end());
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

// A root outside the four gives "", and that empty name is then bound as the root column.
const char* RegRootName(RegRoot root) {
  switch (root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
  }
  return "";
}

// Either form in any case is accepted: "hkcu" and "Hkey_Current_User" both give HKEY_CURRENT_USER.
// On no match `*root` is left as it was.
bool ParseRegRoot(const std::string& text, RegRoot* root) {
  static const struct {
    const char* shortName;
    RegRoot root;
  } kRoots[] = {{"HKCR", HKEY_CLASSES_ROOT}, {"HKCU", HKEY_CURRENT_USER},
                {"HKLM", HKEY_LOCAL_MACHINE}, {"HKU", HKEY_USERS}};
  for (const auto& r : kRoots) {
    if (strcasecmp(text.c_str(), r.shortName) == 0 ||
        strcasecmp(text.c_str(), RegRootName(r.root)) == 0) {
      *root = r.root;
      return true;
    }
  }
  return false;
}

// Unknown type numbers print as REG_NONE, so only the seven named types survive a print-and-parse
// round trip.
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
  return "REG_NONE";
}

// Only full names such as "reg_dword" are accepted, not short forms.
bool ParseRegType(const std::string& text, RegType* type) {
  for (RegType t : {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ, REG_QWORD}) {
    if (strcasecmp(text.c_str(), RegTypeName(t)) == 0) {
      *type = t;
      return true;
    }
  }
  return false;
}

// Built on the first call; C++ runs that initialisation once even when threads race to it.
CRegistryStore& CRegistryStore::Instance() {
  static CRegistryStore instance;
  return instance;
}

// HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT share machine.db, HKEY_CURRENT_USER has user.db, any
// other root has no file (""). TVEDIT32_REGISTRY_DIR redirects both files.
std::string CRegistryStore::StoreFile(RegRoot root) {
  bool user = root == HKEY_CURRENT_USER;
  if (!user && root != HKEY_LOCAL_MACHINE && root != HKEY_CLASSES_ROOT) return "";
  const char* name = user ? "user.db" : "machine.db";
  if (const char* dir = std::getenv("TVEDIT32_REGISTRY_DIR"); dir && *dir)
    return std::string(dir) + "/" + name;
  if (!user) return std::string("/etc/TVEdit32/registry/") + name;
  std::string base;
  // Only an absolute XDG_CONFIG_HOME counts: with XDG_CONFIG_HOME=/x the user store is
  // /x/TVEdit32/registry/user.db, while a relative value falls back to the home directory.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
    base = xdg;
  else
    base = HomeDir() + "/.config";
  return base + "/TVEdit32/registry/" + name;
}

RegResult CRegistryStore::ReadString(const char* machine, RegRoot root, const char* subKey,
                                     const char* valueName, char* dest, size_t destSize) {
  if (!dest || destSize == 0) return ERROR_INVALID_PARAMETER;
  // Clears at most the first 8 bytes before anything can fail, so every later error still leaves
  // an empty string in `dest`.
  std::memset(dest, 0, std::min<size_t>(8, destSize));
  std::vector<std::string> levels;
  if (RegResult rc = Levels(machine, subKey, &levels)) return rc;
  // ReadCreate opens the key the way the registry interface does, creating it when missing, before
  // the value is looked up.
  return WithStore(machine, root, Need::ReadCreate, [&](Store& s) -> Outcome {
    std::string path;
    Outcome o = OpenOrCreateKey(s, root, levels, &path);
    if (o.code || o.corrupt) return o;
    RegValue v;
    bool found = false;
    o = QueryValue(s, root, path, valueName, &v, &found);
    if (o.code || o.corrupt) return o;
    if (!found) return {ERROR_FILE_NOT_FOUND, false};
    // An oversized value is refused outright rather than cut, and `dest` stays empty.
    if (v.data.size() > kMaxStringRead) return {ERROR_MORE_DATA, false};
    // Up to the first zero byte, and never past the caller's buffer.
    size_t n = 0;
    while (n < v.data.size() && v.data[n] != 0) ++n;
    // Cuts silently to fit: "hello" into a 4-byte buffer gives "hel" and still returns success.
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
  if (RegResult rc = Levels(machine, subKey, &levels)) return rc;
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
    // The type is not checked; any value of 4 bytes or fewer is read.
    if (v.data.size() > 4) return {ERROR_MORE_DATA, false};
    uint32_t local = 0;
    // Shorter data is zero-extended: bytes 34 12 give 0x1234.
    for (size_t i = 0; i < v.data.size(); ++i) local |= static_cast<uint32_t>(v.data[i]) << (8 * i);
    *dest = local;
    return {};
  });
}

RegResult CRegistryStore::WriteDword(const char* machine, RegRoot root, const char* subKey,
                                     const char* valueName, uint32_t value) {
  // A null name becomes "", the key's default value.
  return WriteValues(machine, root, subKey, {RegValue::Dword(valueName ? valueName : "", value)});
}

RegResult CRegistryStore::WriteString(const char* machine, RegRoot root, const char* subKey,
                                      const char* valueName, const char* value) {
  // A null text is stored as an empty string, that is a single zero byte.
  return WriteValues(machine, root, subKey,
                     {RegValue::String(valueName ? valueName : "", value ? value : "")});
}

RegResult CRegistryStore::WriteValue(const char* machine, RegRoot root, const char* subKey,
                                     const char* valueName, RegType type, const void* data,
                                     size_t size) {
  // Null data is allowed only with size 0, which stores an empty blob.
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
  if (RegResult rc = Levels(machine, subKey, &levels)) return rc;
  // All values go in under one WithStore call, so they share one open store and one retry.
  const RegResult rc = WithStore(machine, root, Need::Write, [&](Store& s) -> Outcome {
    // Start-up writes most settings back unchanged; a store that already holds
    // exactly these bytes needs no transaction (and no disk sync).
    if (!s.readOnly()) {
      // The shortcut is tried only on a writable store; `o` is returned as is when the values are
      // already there, which is a success.
      bool same = false;
      Outcome o = AllUnchanged(s, root, levels, values, &same);
      if (o.code || o.corrupt || same) return o;
    }
    // The key path and every value share one transaction. The loop stops at the first failure, and
    // returning it makes InWriteTransaction roll back the values already stored.
    return InWriteTransaction(s, [&]() -> Outcome {
      std::string path;
      Outcome o = CreateKeyPath(s, root, levels, &path);
      for (size_t i = 0; i < values.size() && !o.code && !o.corrupt; ++i)
        o = StoreValue(s, root, path, values[i]);
      return o;
    });
  });
  // One report per value, with the sub-key as the caller spelt it and both flags false;
  // DeleteValue sets the first flag and DeleteKey the second.
  if (rc == ERROR_BUSY && t_refusedWrite)
    for (const RegValue& v : values) t_refusedWrite({root, subKey ? subKey : "", v, false, false});
  return rc;
}

RegResult CRegistryStore::UpdateValues(const char* machine, RegRoot root, const char* subKey,
                                       const KeyUpdate& decide) {
  std::vector<std::string> levels;
  if (RegResult rc = Levels(machine, subKey, &levels)) return rc;
  return WithStore(machine, root, Need::Write, [&](Store& s) -> Outcome {
    return InWriteTransaction(s, [&]() -> Outcome {
      // The look happens under the write lock, so what `decide` saw is what the
      // write replaces.
      std::vector<RegValue> current;
      bool found = false;
      std::string path;
      // A missing key gives an empty `current` rather than an error, so `decide` can still choose
      // to create it.
      Outcome o = FindKey(s, root, JoinPath(levels), &found, &path);
      if (o.code || o.corrupt) return o;
      if (found) {
        o = ReadKeyValues(s, root, path, &current);
        if (o.code || o.corrupt) return o;
      }
      std::vector<RegValue> writes;
      std::vector<std::string> deletes;
      decide(current, &writes, &deletes);
      // What the key already holds is not written again, and a value it does
      // not hold is not deleted: an update that changes nothing commits an
      // empty transaction, which syncs nothing to disk.
      const auto held = [&](const std::string& name) -> const RegValue* {
        const std::string key = FoldCase(name);
        for (const RegValue& v : current)
          if (FoldCase(v.name) == key) return &v;
        return nullptr;
      };
      // For example, a held "Width" DWORD 80 00 00 00 drops a write of "width" with the same type
      // and bytes.
      std::erase_if(writes, [&](const RegValue& w) {
        const RegValue* old = held(w.name);
        return old && old->type == w.type && old->data == w.data;
      });
      std::erase_if(deletes, [&](const std::string& name) { return held(name) == nullptr; });
      // The key is created only when something is written, so a delete-only update of a missing
      // key creates nothing.
      if (!writes.empty()) {
        o = CreateKeyPath(s, root, levels, &path);
        for (size_t i = 0; i < writes.size() && !o.code && !o.corrupt; ++i)
          o = StoreValue(s, root, path, writes[i]);
        if (o.code || o.corrupt) return o;
        // Marks the new key as existing so that the deletes below use the path it now has.
        found = true;
      }
      if (found) {
        for (const std::string& name : deletes) {
          // Prepared afresh for each name; a step that does not finish fails the whole update, and
          // the transaction rolls back.
          Stmt del(s.db(), "DELETE FROM reg_values WHERE root = ?1 AND path_key = ?2 AND name_key = ?3");
          if (!del.ok()) return Fail(del.prepareCode());
          del.Text(1, RegRootName(root)).Text(2, FoldCase(path)).Text(3, FoldCase(name));
          if (int rc = del.Step(); rc != SQLITE_DONE) return Fail(rc);
        }
      }
      return {};
    });
  });
}

// A negative timeout is taken as 0.
void CRegistryStore::SetThreadBusyTimeoutMs(int ms) { ThreadBusyTimeoutMs() = ms < 0 ? 0 : ms; }

CRegistryStore::RefusedWriteHook CRegistryStore::SetThreadRefusedWriteHook(RefusedWriteHook hook) {
  // The previous hook is handed back so the caller can put it back when done.
  RefusedWriteHook previous = std::move(t_refusedWrite);
  t_refusedWrite = std::move(hook);
  return previous;
}

StoreWaitLimit::StoreWaitLimit(int ms) : previous_(WaitLimitNs()) {
  // Negative limits count as 0, meaning no wait. Taking the minimum means nesting only tightens:
  // inside a 500 ms limit, a 2000 ms one keeps the 500 ms deadline. The destructor restores the
  // outer deadline.
  const int64_t limit = NowNs() + int64_t{ms < 0 ? 0 : ms} * 1000000;
  WaitLimitNs() = std::min(previous_, limit);
}

StoreWaitLimit::~StoreWaitLimit() { WaitLimitNs() = previous_; }

RegResult CRegistryStore::ReadValue(const char* machine, RegRoot root, const char* subKey,
                                    const char* valueName, RegValue* out) {
  if (!out) return ERROR_INVALID_PARAMETER;
  // Unlike ReadString and ReadDword, this read never creates the key.
  return WithExistingKey(machine, root, subKey, [&](Store& s, const std::string& path) -> Outcome {
    bool found = false;
    Outcome o = QueryValue(s, root, path, valueName, out, &found);
    if (o.code || o.corrupt) return o;
    return found ? Outcome{} : Outcome{ERROR_FILE_NOT_FOUND, false};
  });
}

RegResult CRegistryStore::DeleteValue(const char* machine, RegRoot root, const char* subKey,
                                      const char* valueName) {
  return Heard(WithExistingKey(machine, root, subKey, [&](Store& s, const std::string& path) -> Outcome {
    // With no store file or no tables there is nothing to delete, and no transaction is begun.
    if (s.empty() || !s.hasSchema()) return {ERROR_FILE_NOT_FOUND, false};
    return InWriteTransaction(s, [&]() -> Outcome {
      Stmt del(s.db(), "DELETE FROM reg_values WHERE root = ?1 AND path_key = ?2 AND name_key = ?3");
      if (!del.ok()) return Fail(del.prepareCode());
      del.Text(1, RegRootName(root)).Text(2, FoldCase(path)).Text(3, FoldCase(valueName ? valueName : ""));
      int rc = del.Step();
      if (rc != SQLITE_DONE) return Fail(rc);
      // No row removed means the value did not exist, which is reported as ERROR_FILE_NOT_FOUND.
      return sqlite3_changes(s.db()) ? Outcome{} : Outcome{ERROR_FILE_NOT_FOUND, false};
    });
  }), [&] {
    // The report names the value only; its type and data stay empty, and the first flag marks a
    // value deletion.
    RefusedWrite w{root, subKey ? subKey : "", {}, true, false};
    w.value.name = valueName ? valueName : "";
    return w;
  });
}

RegResult CRegistryStore::DeleteKey(const char* machine, RegRoot root, const char* subKey) {
  std::vector<std::string> levels;
  if (RegResult rc = Levels(machine, subKey, &levels)) return rc;
  // An empty path would be the root itself, which cannot be deleted.
  if (levels.empty()) return ERROR_INVALID_PARAMETER;
  // Need::Read keeps a missing store file from being created just to delete from it; the write
  // transaction is begun only once the key is known to exist.
  return Heard(WithStore(machine, root, Need::Read, [&](Store& s) -> Outcome {
    bool found = false;
    std::string path;
    Outcome o = FindKey(s, root, JoinPath(levels), &found, &path);
    if (o.code || o.corrupt) return o;
    if (!found || s.empty()) return {ERROR_FILE_NOT_FOUND, false};
    return InWriteTransaction(s, [&]() -> Outcome {
      // The key and everything below it: its own folded path, or folded paths
      // that start with it and a '\\' (the keys between "path\\" and "path]",
      // as '\\' and ']' are neighbours in byte order).
      static const char* kSql[] = {
          "DELETE FROM reg_values WHERE root = ?1 AND (path_key = ?2 OR "
          "(path_key >= ?2 || '\\' AND path_key < ?2 || ']'))",
          "DELETE FROM reg_keys WHERE root = ?1 AND (path_key = ?2 OR "
          "(path_key >= ?2 || '\\' AND path_key < ?2 || ']'))"};
      // Values, then keys, in one transaction. With folded path "a\b", "a\b\c" lies between "a\b\"
      // and "a\b]" and is deleted, while a sibling "a\bc" falls outside the range either way the
      // letters fold.
      for (const char* sql : kSql) {
        Stmt del(s.db(), sql);
        if (!del.ok()) return Fail(del.prepareCode());
        del.Text(1, RegRootName(root)).Text(2, FoldCase(path));
        int rc = del.Step();
        if (rc != SQLITE_DONE) return Fail(rc);
      }
      return {};
    });
  }), [&] { return RefusedWrite{root, subKey ? subKey : "", {}, false, true}; });
}

// Only the result code matters here; the stored path is thrown away.
RegResult CRegistryStore::KeyExists(const char* machine, RegRoot root, const char* subKey) {
  std::string path;
  return CanonicalPath(machine, root, subKey, &path);
}

// Reports the key's path as stored, with its stored letter case; it never creates anything.
RegResult CRegistryStore::CanonicalPath(const char* machine, RegRoot root, const char* subKey,
                                        std::string* canonical) {
  std::vector<std::string> levels;
  if (RegResult rc = Levels(machine, subKey, &levels)) return rc;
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
  // Cleared first, so the list is empty after any failure.
  names->clear();
  return WithExistingKey(machine, root, subKey, [&](Store& s, const std::string& path) -> Outcome {
    // A store with no file or no tables gives success with no names.
    if (s.empty() || !s.hasSchema()) return {};
    // Direct children only, through parent_key, in folded-name order.
    Stmt q(s.db(), "SELECT name FROM reg_keys WHERE root = ?1 AND parent_key = ?2 ORDER BY name_key");
    if (!q.ok()) return Fail(q.prepareCode());
    q.Text(1, RegRootName(root)).Text(2, FoldCase(path));
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) names->push_back(q.ColText(0));
    return rc == SQLITE_DONE ? Outcome{} : Fail(rc);
  });
}

RegResult CRegistryStore::EnumValues(const char* machine, RegRoot root, const char* subKey,
                                     std::vector<RegValue>* values) {
  if (!values) return ERROR_INVALID_PARAMETER;
  // Cleared first, so the list is empty after any failure; a store with no file or tables gives
  // success with none.
  values->clear();
  return WithExistingKey(machine, root, subKey, [&](Store& s, const std::string& path) -> Outcome {
    if (s.empty() || !s.hasSchema()) return {};
    return ReadKeyValues(s, root, path, values);
  });
}

namespace {

// Orders the names a damaged store is kept under: the time stamp, then the
// number added when two moves fell in one second (none is the first).
bool MovedAsideBefore(const std::string& a, const std::string& b, size_t stampAt) {
  // Looks for a '-' after the 15-character stamp; without one the number is 1, so for equal stamps
  // the plain name sorts before "-2".
  auto number = [&](const std::string& s) {
    const size_t dash = s.find('-', stampAt + 15);
    return dash == std::string::npos ? 1L : std::strtol(s.c_str() + dash + 1, nullptr, 10);
  };
  // The stamps are compared as text, so this order holds only while stamps sort by time as bytes.
  const int byStamp = a.compare(stampAt, 15, b, stampAt, 15);
  return byStamp != 0 ? byStamp < 0 : number(a) < number(b);
}

}  // namespace

// Hands back the full path of the newest moved-aside user store only once: its name is recorded in
// the settings key, and later calls return "" until a newer one appears.
std::string TakeUntoldMovedAsideStore() {
  const std::string file = CRegistryStore::StoreFile(HKEY_CURRENT_USER);
  const size_t slash = file.rfind('/');
  if (file.empty() || slash == std::string::npos) return {};
  // A store file right under "/" keeps "/" as its directory.
  const std::string dir = slash == 0 ? "/" : file.substr(0, slash);
  const std::string prefix = file.substr(slash + 1) + ".corrupt-";
  std::string newest;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      // The name must carry the prefix and leave room for the 15-character stamp.
      if (name.compare(0, prefix.size(), prefix) != 0 || name.size() < prefix.size() + 15) continue;
      // SQLite journal files that share the prefix are skipped.
      if (name.size() >= 8 && name.compare(name.size() - 8, 8, "-journal") == 0) continue;
      if (newest.empty() || MovedAsideBefore(newest, name, prefix.size())) newest = name;
    }
    closedir(d);
  }
  if (newest.empty()) return {};
  auto& store = CRegistryStore::Instance();
  RegValue told;
  // ReadValue never creates the settings key just to look.
  const RegResult rc = store.ReadValue(nullptr, HKEY_CURRENT_USER, kSettingsKey, kMovedAsideToldValue, &told);
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return {};  // not known now: asked again next time
  // The recorded name is compared up to its first zero byte, the terminator that WriteString adds.
  if (rc == ERROR_SUCCESS &&
      std::string(told.data.begin(), std::find(told.data.begin(), told.data.end(), uint8_t{0})) == newest)
    return {};
  // The name is recorded before the path is returned; if that write fails, nothing is returned and
  // the store is reported on a later call.
  if (store.WriteString(nullptr, HKEY_CURRENT_USER, kSettingsKey, kMovedAsideToldValue, newest.c_str()) !=
      ERROR_SUCCESS)
    return {};
  // Joins without doubling the slash for a store under "/".
  return (dir == "/" ? dir : dir + "/") + newest;
}

}  // namespace tv
