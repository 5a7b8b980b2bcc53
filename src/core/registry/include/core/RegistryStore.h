// The registry value store: single value reads and writes on a named sub-key of a
// root key, each returning the registry's 32-bit result code (0 on success).
//
// There is no system registry here, so the tree of keys and typed values lives in
// SQLite files: HKEY_CURRENT_USER in $XDG_CONFIG_HOME/TVEdit32/registry/user.db
// (default ~/.config/...), HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT in
// /etc/TVEdit32/registry/machine.db; TVEDIT32_REGISTRY_DIR=DIR puts both files in DIR.
// The environment is looked at on every call: nothing is cached and no connection is
// kept between calls, so the viewer and the programs around it share the files freely.
//
// Key paths use `\` between levels; key and value names compare case-insensitively
// (Unicode simple case folding, core/CaseFold.h) and keep the case they were
// created with. Values keep their type and raw bytes
// (REG_SZ with its terminating zero), so a DWORD read of the REG_SZ "1" yields 49.
//
// A store file that is not a usable SQLite database is moved aside as
// "<file>.corrupt-YYYYMMDD-HHMMSS", a warning goes to stderr and a fresh store is used.
// A store file or folder without any write permission bit is treated as read-only even
// for root (like the read-only attribute on Windows): writes to it fail with 5.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tv {

// The predefined roots, with their Windows handle values.
enum RegRoot : uint32_t {
  HKEY_CLASSES_ROOT = 0x80000000u,
  HKEY_CURRENT_USER = 0x80000001u,
  HKEY_LOCAL_MACHINE = 0x80000002u,
  HKEY_USERS = 0x80000003u,  // no backing store here: every call fails with 6
};

// Value types, with their Windows numbers.
enum RegType : uint32_t {
  REG_NONE = 0,
  REG_SZ = 1,
  REG_EXPAND_SZ = 2,
  REG_BINARY = 3,
  REG_DWORD = 4,
  REG_MULTI_SZ = 7,
  REG_QWORD = 11,
};

// Result codes the store returns (the Windows system error numbers).
using RegResult = int32_t;
inline constexpr RegResult ERROR_SUCCESS = 0;
inline constexpr RegResult ERROR_FILE_NOT_FOUND = 2;     // missing value or key
inline constexpr RegResult ERROR_ACCESS_DENIED = 5;      // store cannot be written
inline constexpr RegResult ERROR_INVALID_HANDLE = 6;     // root without a store
inline constexpr RegResult ERROR_BAD_NETPATH = 53;       // any remote machine name
inline constexpr RegResult ERROR_INVALID_PARAMETER = 87; // null destination, bad name
inline constexpr RegResult ERROR_DISK_FULL = 112;
inline constexpr RegResult ERROR_BAD_PATHNAME = 161;     // empty level in a key path
inline constexpr RegResult ERROR_BUSY = 170;             // store locked past the timeout
inline constexpr RegResult ERROR_MORE_DATA = 234;        // value larger than offered
inline constexpr RegResult ERROR_REGISTRY_CORRUPT = 1015;
inline constexpr RegResult ERROR_REGISTRY_IO_FAILED = 1016;

// One value with its type and raw bytes (REG_SZ data includes the terminating zero).
struct RegValue {
  std::string name;
  RegType type = REG_NONE;
  std::vector<uint8_t> data;

  static RegValue Dword(std::string name, uint32_t value);
  static RegValue String(std::string name, const std::string& text);  // REG_SZ
  static RegValue Binary(std::string name, std::vector<uint8_t> bytes);
};

// Long name of a root ("HKEY_CURRENT_USER"); "" for an unknown value.
const char* RegRootName(RegRoot root);
// Accepts "HKCU"/"HKEY_CURRENT_USER", "HKLM", "HKCR", "HKU" in any case.
bool ParseRegRoot(const std::string& text, RegRoot* root);
// "REG_SZ", "REG_DWORD", ...; "REG_NONE" for unknown numbers.
const char* RegTypeName(RegType type);
bool ParseRegType(const std::string& text, RegType* type);

// Every operation takes, in this order: machine name (null: the local registry; any
// other value fails with ERROR_BAD_NETPATH), root, sub-key path, value name (null or
// "" is the key's default value), then its data arguments.
class CRegistryStore {
 public:
  // The one instance of the process; it has no state.
  static CRegistryStore& Instance();

  // Copies the value's bytes, up to the first zero byte, into `dest` with a
  // terminating zero, whatever the value's type. Values over 4096 bytes fail with
  // ERROR_MORE_DATA. A value longer than `destSize` - 1 characters is cut to fit.
  // Every failure leaves an empty string (when destSize > 0). Opens the key with
  // create-if-missing semantics: reading under a missing sub-key creates it.
  RegResult ReadString(const char* machine, RegRoot root, const char* subKey,
                       const char* valueName, char* dest, size_t destSize);

  // The value's 1 to 4 bytes of any type fill the low bytes of `*dest`. A key that
  // cannot be opened returns its code and leaves `*dest` unchanged; once the key is
  // open `*dest` is set to 0 first, so a missing value (2) or one of more than four
  // bytes (234) leaves 0. Creates a missing sub-key like ReadString.
  RegResult ReadDword(const char* machine, RegRoot root, const char* subKey,
                      const char* valueName, uint32_t* dest);

  // Stores `value` as REG_DWORD, creating the whole sub-key path.
  RegResult WriteDword(const char* machine, RegRoot root, const char* subKey,
                       const char* valueName, uint32_t value);

  // Stores `value` as REG_SZ (with its terminating zero), creating the sub-key path.
  RegResult WriteString(const char* machine, RegRoot root, const char* subKey,
                        const char* valueName, const char* value);

  // Stores raw typed bytes, creating the sub-key path.
  RegResult WriteValue(const char* machine, RegRoot root, const char* subKey,
                       const char* valueName, RegType type, const void* data, size_t size);

  // Writes all `values` under one sub-key in one transaction, in the given order:
  // either every value is stored or none is.
  RegResult WriteValues(const char* machine, RegRoot root, const char* subKey,
                        const std::vector<RegValue>& values);

  // Reads a value whole, with its type, without creating anything: a missing key
  // or value gives ERROR_FILE_NOT_FOUND.
  RegResult ReadValue(const char* machine, RegRoot root, const char* subKey,
                      const char* valueName, RegValue* out);

  // Deletes one value; ERROR_FILE_NOT_FOUND when the key or the value is missing.
  RegResult DeleteValue(const char* machine, RegRoot root, const char* subKey,
                        const char* valueName);

  // Deletes a key with all its sub-keys and values; ERROR_FILE_NOT_FOUND when it is
  // missing, ERROR_INVALID_PARAMETER for an empty path (a root cannot be deleted).
  RegResult DeleteKey(const char* machine, RegRoot root, const char* subKey);

  // Whether the key exists (nothing is created): 0 or ERROR_FILE_NOT_FOUND.
  RegResult KeyExists(const char* machine, RegRoot root, const char* subKey);

  // Names of the key's direct sub-keys, in the case they were created with, sorted
  // case-insensitively. ERROR_FILE_NOT_FOUND when the key is missing.
  RegResult EnumKeys(const char* machine, RegRoot root, const char* subKey,
                     std::vector<std::string>* names);

  // The key's values, sorted by name case-insensitively (the default value first).
  RegResult EnumValues(const char* machine, RegRoot root, const char* subKey,
                       std::vector<RegValue>* values);

  // The sub-key path as stored (the case of its first creation), "" for the root.
  RegResult CanonicalPath(const char* machine, RegRoot root, const char* subKey,
                          std::string* path);

  // The store file that holds `root` ("" for HKEY_USERS and unknown roots).
  static std::string StoreFile(RegRoot root);

  // Reads the key's values and stores what `decide` asks for in one write
  // transaction, so that no other process changes the key between the look and
  // the write (a check-and-set). `decide` gets the values as they are (none when
  // the key is missing) and fills `writes` (stored in order, creating the key) and
  // `deletes` (value names); leaving both empty writes nothing. It may run more
  // than once when the store is busy: only what its last run asked for is stored,
  // and only when the call returns 0.
  using KeyUpdate = std::function<void(const std::vector<RegValue>& current,
                                       std::vector<RegValue>* writes,
                                       std::vector<std::string>* deletes)>;
  RegResult UpdateValues(const char* machine, RegRoot root, const char* subKey,
                         const KeyUpdate& decide);

  // Milliseconds a call waits for another process's lock before ERROR_BUSY, by
  // default; a StoreWaitLimit shortens it for the calls in its scope.
  static constexpr int kBusyTimeoutMs = 10000;
  // The longest wait of each call made on this thread from now on (an interface
  // thread sets a short one); kBusyTimeoutMs until set.
  static void SetThreadBusyTimeoutMs(int ms);

  // A write that another process's lock kept out of the store (ERROR_BUSY):
  // the value stored, or the value (`deleteValue`) or key (`deleteKey`) deleted.
  struct RefusedWrite {
    RegRoot root = HKEY_CURRENT_USER;
    std::string subKey;
    RegValue value;  // its name alone for a deletion
    bool deleteValue = false;
    bool deleteKey = false;
  };
  // Hears of every write that a locked store refuses on this thread from now
  // on (an empty function: none). Returns the previous one. Check-and-set
  // updates (UpdateValues) are not heard of: what they write depends on what
  // they find.
  using RefusedWriteHook = std::function<void(const RefusedWrite&)>;
  static RefusedWriteHook SetThreadRefusedWriteHook(RefusedWriteHook hook);
  // The largest value ReadString takes (the size of its local buffer).
  static constexpr size_t kMaxStringRead = 4096;

  CRegistryStore(const CRegistryStore&) = delete;
  CRegistryStore& operator=(const CRegistryStore&) = delete;

 private:
  CRegistryStore() = default;
};

// The per-user store file that was last moved aside as damaged
// ("user.db.corrupt-YYYYMMDD-HHMMSS[-N]" beside it, by any program) when the
// user has not been told of it yet: its path, recorded as told in the store
// first (kMovedAsideToldValue), so that it is named once. "" when there is
// none, or when the record cannot be written now (the next call names it).
std::string TakeUntoldMovedAsideStore();

// Bounds how long the store calls made on this thread wait for another process's
// lock while the object lives: all of them together give up `ms` milliseconds
// after it was made (0: none waits at all) and return ERROR_BUSY. The interface
// thread polls and starts up under one, so that a store held locked elsewhere
// never freezes the window. Limits nest; the tighter one holds.
class StoreWaitLimit {
 public:
  explicit StoreWaitLimit(int ms);
  ~StoreWaitLimit();
  StoreWaitLimit(const StoreWaitLimit&) = delete;
  StoreWaitLimit& operator=(const StoreWaitLimit&) = delete;

 private:
  int64_t previous_;
};

}  // namespace tv
