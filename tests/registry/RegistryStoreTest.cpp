// The registry store: the read semantics callers rely on, typed raw values,
// case-insensitive names, read-only and damaged stores, concurrent writers.
#include "core/RegistryStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "StoreLocker.h"
#include "core/CaseFold.h"
#include "TempRegistry.h"

namespace tv {
namespace {

using test::TempRegistry;
// Fixture over a temporary registry directory. Every test talks to the single store instance, and
// kKey is the settings key most cases write under.
class RegistryStoreTest : public TempRegistry {
 protected:
  CRegistryStore& reg = CRegistryStore::Instance();
  static constexpr const char* kKey = "Software\\TAVORA\\TVEdit32\\Settings";

  // Writes raw bytes with an explicit type, so tests can store values the typed writers never
  // produce, such as a five-byte binary that is then read as a dword.
  RegResult Put(const char* name, RegType type, std::vector<uint8_t> bytes, const char* key = kKey) {
    return reg.WriteValue(nullptr, HKEY_CURRENT_USER, key, name, type, bytes.data(), bytes.size());
  }
};

// Once the key opens, a missing value zeroes the destination (77 becomes 0). A failure while
// opening the key returns before the destination is touched, so 77 stays.
TEST_F(RegistryStoreTest, ReadDwordOfMissingValueSetsZeroButUnopenableKeyLeavesDestination) {
  ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, kKey, "Other", 5), ERROR_SUCCESS);
  uint32_t dest = 77;
  EXPECT_EQ(reg.ReadDword(nullptr, HKEY_CURRENT_USER, kKey, "Missing", &dest), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(dest, 0u);

  // The key step fails: remote machine, a root without a store, a malformed path.
  dest = 77;
  EXPECT_EQ(reg.ReadDword("server", HKEY_CURRENT_USER, kKey, "Other", &dest), ERROR_BAD_NETPATH);
  EXPECT_EQ(dest, 77u);
  EXPECT_EQ(reg.ReadDword(nullptr, HKEY_USERS, kKey, "Other", &dest), ERROR_INVALID_HANDLE);
  EXPECT_EQ(dest, 77u);
  // The doubled backslash leaves an empty component between Software and X, and that path is
  // refused at the key step.
  EXPECT_EQ(reg.ReadDword(nullptr, HKEY_CURRENT_USER, "Software\\\\X", "Other", &dest),
            ERROR_BAD_PATHNAME);
  EXPECT_EQ(dest, 77u);
}

// A read opens its key with create semantics. The key exists afterwards and holds no values, even
// though the read itself reports the value as missing.
TEST_F(RegistryStoreTest, ReadUnderMissingSubKeyCreatesItEmpty) {
  uint32_t dest = 9;
  EXPECT_EQ(reg.KeyExists(nullptr, HKEY_CURRENT_USER, "Software\\New\\Deep"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(reg.ReadDword(nullptr, HKEY_CURRENT_USER, "Software\\New\\Deep", "V", &dest),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(dest, 0u);
  EXPECT_EQ(reg.KeyExists(nullptr, HKEY_CURRENT_USER, "Software\\New\\Deep"), ERROR_SUCCESS);
  std::vector<RegValue> values;
  EXPECT_EQ(reg.EnumValues(nullptr, HKEY_CURRENT_USER, "Software\\New\\Deep", &values), ERROR_SUCCESS);
  EXPECT_TRUE(values.empty());
  // The buffer starts non-empty so the check below proves that a failed string read writes an
  // empty string rather than leaving the old text.
  char text[16] = "garbage";
  EXPECT_EQ(reg.ReadString(nullptr, HKEY_CURRENT_USER, "Software\\Other", "V", text, sizeof text),
            ERROR_FILE_NOT_FOUND);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(reg.KeyExists(nullptr, HKEY_CURRENT_USER, "Software\\Other"), ERROR_SUCCESS);
}

// ReadDword copies up to four stored bytes little-endian, whatever the declared type. {0x01, 0x02}
// gives 0x0201 = 513, the string "1" with its terminator gives 0x0031 = 49, and no bytes give 0.
// Five bytes give ERROR_MORE_DATA with the destination set to 0.
TEST_F(RegistryStoreTest, ReadDwordTakesRawBytesOfAnyType) {
  struct Case {
    const char* name;
    RegType type;
    std::vector<uint8_t> bytes;
    RegResult code;
    uint32_t value;
  } cases[] = {
      {"bin2", REG_BINARY, {0x01, 0x02}, ERROR_SUCCESS, 513},
      {"sz1", REG_SZ, {'1', 0}, ERROR_SUCCESS, 49},
      {"dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}, ERROR_SUCCESS, 0x12345678},
      {"empty", REG_BINARY, {}, ERROR_SUCCESS, 0},
      {"five", REG_BINARY, {1, 2, 3, 4, 5}, ERROR_MORE_DATA, 0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Put(c.name, c.type, c.bytes), ERROR_SUCCESS) << c.name;
    // The sentinel proves that each case really writes the destination, including the cases whose
    // result is 0.
    uint32_t dest = 0xdeadbeef;
    EXPECT_EQ(reg.ReadDword(nullptr, HKEY_CURRENT_USER, kKey, c.name, &dest), c.code) << c.name;
    EXPECT_EQ(dest, c.value) << c.name;
  }
}

TEST_F(RegistryStoreTest, ReadStringStopsAtZeroAndNeverPastTheBuffer) {
  // Stored little-endian, the dword's bytes end in a zero, so reading them as a string yields
  // three characters and stops there.
  ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, kKey, "Dword", 0x00414243), ERROR_SUCCESS);
  char buf[260];
  EXPECT_EQ(reg.ReadString(nullptr, HKEY_CURRENT_USER, kKey, "Dword", buf, sizeof buf), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "CBA");

  // A value longer than the caller's buffer is cut; the bytes after it stay.
  ASSERT_EQ(reg.WriteString(nullptr, HKEY_CURRENT_USER, kKey, "Long", std::string(600, 'x').c_str()),
            ERROR_SUCCESS);
  char small[12];
  std::memset(small, '#', sizeof small);
  // Only 8 of the 12 bytes are offered. Seven characters plus the terminator fill them, and
  // small[8] keeping its '#' proves nothing is written past the stated size.
  EXPECT_EQ(reg.ReadString(nullptr, HKEY_CURRENT_USER, kKey, "Long", small, 8), ERROR_SUCCESS);
  EXPECT_STREQ(small, "xxxxxxx");
  EXPECT_EQ(small[8], '#');

  // 4096 bytes without a zero still read; one byte more does not fit the read.
  ASSERT_EQ(Put("Full", REG_BINARY, std::vector<uint8_t>(4096, 'y')), ERROR_SUCCESS);
  std::vector<char> big(5000, '#');
  // The 5000-byte buffer has room for a terminator after all 4096 bytes, so the limit being tested
  // is the store's own read size, not the caller's buffer.
  EXPECT_EQ(reg.ReadString(nullptr, HKEY_CURRENT_USER, kKey, "Full", big.data(), big.size()), ERROR_SUCCESS);
  EXPECT_EQ(std::strlen(big.data()), 4096u);
  ASSERT_EQ(Put("Over", REG_BINARY, std::vector<uint8_t>(4097, 'z')), ERROR_SUCCESS);
  // On overflow the caller gets an empty string, not a partial prefix of the 4097 bytes.
  EXPECT_EQ(reg.ReadString(nullptr, HKEY_CURRENT_USER, kKey, "Over", big.data(), big.size()),
            ERROR_MORE_DATA);
  EXPECT_STREQ(big.data(), "");
}

// The second write uses different case and a trailing separator but reaches the same key and
// value, so 2 replaces 1. Enumeration still shows the spelling of the first write, "Bar" and
// "Value".
TEST_F(RegistryStoreTest, NamesAreCaseInsensitiveAndKeepTheirFirstCase) {
  ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, "Software\\Foo\\Bar", "Value", 1), ERROR_SUCCESS);
  ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, "SOFTWARE\\foo\\BAR\\", "VALUE", 2), ERROR_SUCCESS);
  uint32_t v = 0;
  EXPECT_EQ(reg.ReadDword(nullptr, HKEY_CURRENT_USER, "software\\FOO\\bar", "vAlUe", &v), ERROR_SUCCESS);
  EXPECT_EQ(v, 2u);
  std::vector<std::string> keys;
  ASSERT_EQ(reg.EnumKeys(nullptr, HKEY_CURRENT_USER, "software\\foo", &keys), ERROR_SUCCESS);
  EXPECT_EQ(keys, std::vector<std::string>{"Bar"});
  std::vector<RegValue> values;
  ASSERT_EQ(reg.EnumValues(nullptr, HKEY_CURRENT_USER, "Software\\Foo\\Bar", &values), ERROR_SUCCESS);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].name, "Value");
}

// Each case writes a key and a value, then writes again with the other spelling. Where folding
// matches, the second write replaces 7 with 9 and one key remains. Otherwise two keys coexist and
// the first value stays 7.
TEST_F(RegistryStoreTest, NamesFoldCaseForAllOfUnicode) {
  const struct {
    const char* written;
    const char* read;
    bool same;
  } kCases[] = {
      {"Ärger", "äRGER", true},       {"WÉRT", "wért", true},
      {"ΣΊΣΥΦΟΣ", "σίσυφος", true},   {"ΟΔΟΣ", "οδος", true},  // final sigma
      {"ПРИВЕТ", "привет", true},     {"ẞ", "ß", true},
      {"\u212A", "k", true},         {"ǅ", "ǆ", true},  // Kelvin sign; title case
      {"ß", "ss", false},             {"İ", "i", false},  // simple folding only
      {"Ä", "A", false},
  };
  int n = 0;
  for (const auto& c : kCases) {
    // A fresh parent per case (Fold0, Fold1, ...) keeps the keys counted by EnumKeys to this case
    // alone.
    const std::string key = std::string("Software\\Fold") + std::to_string(n++) + "\\";
    ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, (key + c.written).c_str(), c.written, 7),
              ERROR_SUCCESS);
    uint32_t v = 0;
    EXPECT_EQ(reg.KeyExists(nullptr, HKEY_CURRENT_USER, (key + c.read).c_str()) == ERROR_SUCCESS, c.same)
        << c.written << " / " << c.read;
    ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, (key + c.read).c_str(), c.read, 9), ERROR_SUCCESS);
    ASSERT_EQ(reg.ReadDword(nullptr, HKEY_CURRENT_USER, (key + c.written).c_str(), c.written, &v), ERROR_SUCCESS);
    EXPECT_EQ(v, c.same ? 9u : 7u) << c.written << " / " << c.read;
    std::vector<std::string> keys;
    ASSERT_EQ(reg.EnumKeys(nullptr, HKEY_CURRENT_USER, key.c_str(), &keys), ERROR_SUCCESS);
    EXPECT_EQ(keys.size(), c.same ? 1u : 2u) << c.written;
    // With two keys, the one listed first is the smaller string, e.g. "ss" before "ß" and "A"
    // before "Ä".
    EXPECT_EQ(keys.front(), c.same ? c.written : std::min<std::string>(c.written, c.read));
  }
}

namespace {

// What SQLite itself says of the file, with none of our functions registered.
std::string PlainIntegrity(const std::string& file) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) out += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    } else {
      out = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

int PlainUserVersion(const std::string& file) {
  sqlite3* db = nullptr;
  int version = -1;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    version = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return version;
}

// Collation callback that compares with the program's own folding. Registered under the name
// NOCASE, it builds files whose indexes follow folded order, as version-2 stores had.
int FoldedNocase(void*, int na, const void* a, int nb, const void* b) {
  return CompareFolded(std::string_view(static_cast<const char*>(a), size_t(na)),
                       std::string_view(static_cast<const char*>(b), size_t(nb)));
}

}  // namespace

// Names that only Unicode folding finds alike leave a file that SQLite's own
// tools find healthy: no index is ordered by a comparison they do not have.
TEST_F(RegistryStoreTest, TheStoreIsHealthyToPlainSqlite) {
  // Omega in both cases and other non-ASCII names all go to one key. The next write uses a
  // different case for both key and value and must land on those same entries.
  for (const char* name : {"ωa", "Ωb", "ωc", "Ωd", "Ärger", "zebra", "Zulu"})
    ASSERT_EQ(reg.WriteString(nullptr, HKEY_CURRENT_USER, "Software\\T\\Ωmega", name, "x"), ERROR_SUCCESS);
  ASSERT_EQ(reg.WriteString(nullptr, HKEY_CURRENT_USER, "Software\\T\\ωMEGA", "äRGER", "y"), ERROR_SUCCESS);
  EXPECT_EQ(PlainIntegrity(UserDb()), "ok");
  std::vector<RegValue> values;
  // "OMEGA" with a Latin O does not fold to the Greek capital, so that key is not found. The Greek
  // spelling in upper case is found.
  ASSERT_EQ(reg.EnumValues(nullptr, HKEY_CURRENT_USER, "Software\\T\\OMEGA", &values), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(reg.EnumValues(nullptr, HKEY_CURRENT_USER, "Software\\T\\ΩMEGA", &values), ERROR_SUCCESS);
  std::vector<std::string> names;
  for (const auto& v : values) names.push_back(v.name);
  // Enumeration follows folded order, not byte order: "zebra" comes before "Zulu" although 'Z' is
  // below 'z' in bytes. The ASCII names precede the multi-byte ones, and there are seven names
  // because "äRGER" replaced "Ärger".
  EXPECT_EQ(names, (std::vector<std::string>{"zebra", "Zulu", "Ärger", "ωa", "Ωb", "ωc", "Ωd"}));
  // The lower-case read finds "Ärger", whose value the "äRGER" write changed to "y".
  char text[8] = {};
  ASSERT_EQ(reg.ReadString(nullptr, HKEY_CURRENT_USER, "software\\t\\ωmega", "ärger", text, sizeof text),
            ERROR_SUCCESS);
  EXPECT_STREQ(text, "y");
  // Deleting the parent in another case removes the whole sub-tree. The integrity check is
  // repeated because deletes touch the indexes too.
  ASSERT_EQ(reg.DeleteKey(nullptr, HKEY_CURRENT_USER, "SOFTWARE\\t"), ERROR_SUCCESS);
  EXPECT_EQ(reg.KeyExists(nullptr, HKEY_CURRENT_USER, "Software\\T\\Ωmega"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(PlainIntegrity(UserDb()), "ok");
}

// Stores written by older versions (names COLLATE NOCASE: version 1 with
// SQLite's ASCII one, version 2 with indexes ordered by our folding one) are
// read with every name found in any case, and rewritten on open when we may
// write them: afterwards plain SQLite finds the file healthy. One we may not
// write is read from a copy and left as it was.
TEST_F(RegistryStoreTest, OlderStoresAreReadAndRewrittenForPlainSqlite) {
  struct Case {
    int version;
    bool readOnly;
  };
  // Three rounds: writable version-1 and version-2 stores, then a version-2 store without write
  // permission.
  for (const Case c : {Case{1, false}, Case{2, false}, Case{2, true}}) {
    SCOPED_TRACE("version " + std::to_string(c.version) + (c.readOnly ? " read-only" : ""));
    std::remove(UserDb().c_str());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(UserDb().c_str(), &db), SQLITE_OK);
    // Registering the folding comparison as NOCASE orders this file's indexes by folding. Version
    // 1 keeps SQLite's built-in ASCII NOCASE.
    if (c.version == 2) sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, FoldedNocase);
    // The older layout: key paths and value names are COLLATE NOCASE, and one value, "Größe",
    // holds the dword 7 as little-endian bytes.
    const std::string schema =
        "CREATE TABLE reg_keys (root TEXT NOT NULL, path TEXT NOT NULL COLLATE NOCASE,"
        " parent TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL, PRIMARY KEY (root, path));"
        "CREATE INDEX reg_keys_parent ON reg_keys (root, parent);"
        "CREATE TABLE reg_values (root TEXT NOT NULL, path TEXT NOT NULL COLLATE NOCASE,"
        " name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL, data BLOB NOT NULL,"
        " PRIMARY KEY (root, path, name));"
        "CREATE VIEW registry AS SELECT root, path, name FROM reg_values;"
        "INSERT INTO reg_keys VALUES ('HKEY_CURRENT_USER', 'Software', '', 'Software');"
        "INSERT INTO reg_keys VALUES ('HKEY_CURRENT_USER', 'Software\\Éclair', 'Software', 'Éclair');"
        "INSERT INTO reg_keys VALUES ('HKEY_CURRENT_USER', 'Software\\Zebra', 'Software', 'Zebra');"
        "INSERT INTO reg_keys VALUES ('HKEY_CURRENT_USER', 'Software\\Äpfel', 'Software', 'Äpfel');"
        "INSERT INTO reg_values VALUES ('HKEY_CURRENT_USER', 'Software\\Éclair', 'Größe', 4, x'07000000');"
        "PRAGMA user_version = " + std::to_string(c.version) + ";";
    ASSERT_EQ(sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    // Write permission is removed before the store's first access, so the store must serve these
    // reads without upgrading the file.
    if (c.readOnly) chmod(UserDb().c_str(), 0444);
    for (const char* key : {"software\\éCLAIR", "SOFTWARE\\zebra", "Software\\äPFEL"})
      EXPECT_EQ(reg.KeyExists(nullptr, HKEY_CURRENT_USER, key), ERROR_SUCCESS) << key;
    uint32_t v = 0;
    EXPECT_EQ(reg.ReadDword(nullptr, HKEY_CURRENT_USER, "Software\\ÉCLAIR", "GRÖSSE", &v), ERROR_FILE_NOT_FOUND)
        << "ß and SS are two names (simple folding)";
    // Simple folding maps each capital here to its lower-case letter and leaves ß as it is, so
    // "GRÖßE" matches "Größe".
    EXPECT_EQ(reg.ReadDword(nullptr, HKEY_CURRENT_USER, "Software\\ÉCLAIR", "GRÖßE", &v), ERROR_SUCCESS);
    EXPECT_EQ(v, 7u);
    std::vector<std::string> keys;
    ASSERT_EQ(reg.EnumKeys(nullptr, HKEY_CURRENT_USER, "Software", &keys), ERROR_SUCCESS);
    // Folded byte order: ASCII "zebra" sorts before "äpfel", which sorts before "éclair", because
    // ä's second UTF-8 byte is below é's.
    EXPECT_EQ(keys, (std::vector<std::string>{"Zebra", "Äpfel", "Éclair"}));
    // Writable stores are stamped version 3 once rewritten. The read-only one keeps its old
    // version, which shows it was left as it was.
    EXPECT_EQ(PlainUserVersion(UserDb()), c.readOnly ? c.version : 3);
    if (!c.readOnly) {
      EXPECT_EQ(PlainIntegrity(UserDb()), "ok");
    }
    // Write permission is restored so the next round and later tests start with a writable file.
    chmod(UserDb().c_str(), 0644);
  }
}

// Another process holding the store locked makes a call give up within its
// wait limit with ERROR_BUSY, leaving the destination as it was.
TEST_F(RegistryStoreTest, LockedStoreAnswersBusyWithinTheWaitLimit) {
  // The value is written before locking. Reading 5 after the release then shows that the refused
  // write of 6 changed nothing.
  ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, kKey, "V", 5), ERROR_SUCCESS);
  test::StoreLocker lock(UserDb());
  ASSERT_TRUE(lock.held());
  uint32_t v = 77;
  {
    // The shorter wait limit is scoped to this block, so the calls after it run without it.
    StoreWaitLimit limit(50);
    EXPECT_EQ(reg.ReadDword(nullptr, HKEY_CURRENT_USER, kKey, "V", &v), ERROR_BUSY);
    EXPECT_EQ(v, 77u);
    EXPECT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, kKey, "V", 6), ERROR_BUSY);
  }
  lock.Release();
  EXPECT_EQ(reg.ReadDword(nullptr, HKEY_CURRENT_USER, kKey, "V", &v), ERROR_SUCCESS);
  EXPECT_EQ(v, 5u);
}

// Each root keeps its own value under the same path and name, even though both machine roots use
// one file.
TEST_F(RegistryStoreTest, RootsAreSeparateAndMachineRootsShareTheirFile) {
  ASSERT_EQ(reg.WriteDword(nullptr, HKEY_LOCAL_MACHINE, "Software\\S", "V", 1), ERROR_SUCCESS);
  ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CLASSES_ROOT, "Software\\S", "V", 2), ERROR_SUCCESS);
  ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, "Software\\S", "V", 3), ERROR_SUCCESS);
  for (auto [root, want] : {std::pair{HKEY_LOCAL_MACHINE, 1u}, {HKEY_CLASSES_ROOT, 2u}, {HKEY_CURRENT_USER, 3u}}) {
    uint32_t v = 0;
    EXPECT_EQ(reg.ReadDword(nullptr, root, "Software\\S", "V", &v), ERROR_SUCCESS);
    EXPECT_EQ(v, want) << RegRootName(root);
  }
  // StoreFile exposes the mapping: both machine roots use machine.db in the fixture directory, and
  // the user root uses its own file.
  EXPECT_EQ(CRegistryStore::StoreFile(HKEY_LOCAL_MACHINE), dir_ + "/machine.db");
  EXPECT_EQ(CRegistryStore::StoreFile(HKEY_CLASSES_ROOT), dir_ + "/machine.db");
  EXPECT_EQ(CRegistryStore::StoreFile(HKEY_CURRENT_USER), UserDb());
}

// Sets up the siblings x and Y, a grandchild x\deep, and a key AB whose path begins with the same
// characters as Software\A.
TEST_F(RegistryStoreTest, DeleteAndEnumerate) {
  for (const char* k : {"Software\\A\\x", "Software\\A\\Y", "Software\\A\\x\\deep", "Software\\AB"})
    ASSERT_EQ(reg.WriteString(nullptr, HKEY_CURRENT_USER, k, "n", k), ERROR_SUCCESS);
  ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, "Software\\A", "b", 1), ERROR_SUCCESS);
  // The empty string is a valid value name; it is listed first.
  ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, "Software\\A", "", 2), ERROR_SUCCESS);
  ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, "Software\\A", "A", 3), ERROR_SUCCESS);

  std::vector<RegValue> values;
  ASSERT_EQ(reg.EnumValues(nullptr, HKEY_CURRENT_USER, "Software\\A", &values), ERROR_SUCCESS);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].name, "");
  EXPECT_EQ(values[1].name, "A");
  EXPECT_EQ(values[2].name, "b");

  // Deleting "B" removes "b". A second delete finds nothing, and a value under a key that does not
  // exist gets the same code.
  EXPECT_EQ(reg.DeleteValue(nullptr, HKEY_CURRENT_USER, "Software\\A", "B"), ERROR_SUCCESS);
  EXPECT_EQ(reg.DeleteValue(nullptr, HKEY_CURRENT_USER, "Software\\A", "b"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(reg.DeleteValue(nullptr, HKEY_CURRENT_USER, "Software\\Nowhere", "b"), ERROR_FILE_NOT_FOUND);

  // Deleting "Software\a\X" takes its sub-tree and nothing that merely shares a prefix.
  EXPECT_EQ(reg.DeleteKey(nullptr, HKEY_CURRENT_USER, "Software\\a\\X"), ERROR_SUCCESS);
  std::vector<std::string> keys;
  ASSERT_EQ(reg.EnumKeys(nullptr, HKEY_CURRENT_USER, "Software\\A", &keys), ERROR_SUCCESS);
  EXPECT_EQ(keys, std::vector<std::string>{"Y"});
  EXPECT_EQ(reg.KeyExists(nullptr, HKEY_CURRENT_USER, "Software\\A\\x\\deep"), ERROR_FILE_NOT_FOUND);
  // The sibling AB survives this delete as well, so a sub-tree is matched by whole path
  // components.
  EXPECT_EQ(reg.DeleteKey(nullptr, HKEY_CURRENT_USER, "Software\\A"), ERROR_SUCCESS);
  ASSERT_EQ(reg.EnumKeys(nullptr, HKEY_CURRENT_USER, "Software", &keys), ERROR_SUCCESS);
  EXPECT_EQ(keys, std::vector<std::string>{"AB"});
  EXPECT_EQ(reg.DeleteKey(nullptr, HKEY_CURRENT_USER, "Software\\A"), ERROR_FILE_NOT_FOUND);
  // The empty path would name the root itself, and it is refused.
  EXPECT_EQ(reg.DeleteKey(nullptr, HKEY_CURRENT_USER, ""), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(reg.EnumKeys(nullptr, HKEY_CURRENT_USER, "Software\\Gone", &keys), ERROR_FILE_NOT_FOUND);
}

// Key and value names holding quotes, SQL text and LIKE wildcards are stored and read back exactly
// as given.
TEST_F(RegistryStoreTest, NamesWithQuotesAndSqlAreJustNames) {
  const char* name = "x'); DROP TABLE reg_values; --";
  const char* key = "Software\\it's \"quoted\"\\%_";
  ASSERT_EQ(reg.WriteString(nullptr, HKEY_CURRENT_USER, key, name, name), ERROR_SUCCESS);
  // A sibling "a_", which a wildcard pattern "%_" would match, must survive the delete below.
  ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, "Software\\it's \"quoted\"\\a_", "v", 1), ERROR_SUCCESS);
  char buf[64];
  EXPECT_EQ(reg.ReadString(nullptr, HKEY_CURRENT_USER, key, name, buf, sizeof buf), ERROR_SUCCESS);
  EXPECT_STREQ(buf, name);
  // '%' and '_' are not wildcards when a key is deleted.
  EXPECT_EQ(reg.DeleteKey(nullptr, HKEY_CURRENT_USER, key), ERROR_SUCCESS);
  EXPECT_EQ(reg.KeyExists(nullptr, HKEY_CURRENT_USER, "Software\\it's \"quoted\"\\a_"), ERROR_SUCCESS);
}

TEST_F(RegistryStoreTest, ReadOnlyStoreRefusesWritesWithAccessDenied) {
  ASSERT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, kKey, "Kept", 4), ERROR_SUCCESS);
  // No write bit on the file: read-only even for root, like the read-only attribute.
  ASSERT_EQ(chmod(UserDb().c_str(), 0444), 0);
  // Changed and unchanged values alike are refused, and the read below shows that 4 stayed.
  EXPECT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, kKey, "Kept", 5), ERROR_ACCESS_DENIED);
  EXPECT_EQ(reg.WriteDword(nullptr, HKEY_CURRENT_USER, kKey, "Kept", 4), ERROR_ACCESS_DENIED);
  uint32_t v = 0;
  EXPECT_EQ(reg.ReadDword(nullptr, HKEY_CURRENT_USER, kKey, "Kept", &v), ERROR_SUCCESS);
  EXPECT_EQ(v, 4u);
  // Opening a missing key needs a write: it fails and leaves the destination.
  v = 123;
  EXPECT_EQ(reg.ReadDword(nullptr, HKEY_CURRENT_USER, "Software\\Missing", "X", &v), ERROR_ACCESS_DENIED);
  EXPECT_EQ(v, 123u);
  // Deleting a value is refused as well, since it is a write.
  EXPECT_EQ(reg.DeleteValue(nullptr, HKEY_CURRENT_USER, kKey, "Kept"), ERROR_ACCESS_DENIED);

  // A read-only folder without a store: nothing can be created there.
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  EXPECT_EQ(reg.WriteDword(nullptr, HKEY_LOCAL_MACHINE, kKey, "X", 1), ERROR_ACCESS_DENIED);
  // The refused write leaves no machine.db behind.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/machine.db"));
}

// Each round fills the user file with text that is not a database. The store warns on stderr,
// moves the file aside under a "user.db.corrupt-" name and starts an empty store. So the read
// finds nothing and the write succeeds.
TEST_F(RegistryStoreTest, DamagedStoreIsMovedAsideAndAFreshOneUsed) {
  const std::string junk = "this is not a database, but somebody's notes\n";
  for (int round = 0; round < 2; ++round) {
    { std::ofstream(UserDb(), std::ios::binary | std::ios::trunc) << junk << std::string(4096, 'j'); }
    testing::internal::CaptureStderr();
    uint32_t v = 5;
    // Round 0 finds the damage on a read, round 1 on a write.
    RegResult rc = round == 0 ? reg.ReadDword(nullptr, HKEY_CURRENT_USER, kKey, "V", &v)
                              : reg.WriteDword(nullptr, HKEY_CURRENT_USER, kKey, "V", 8);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, round == 0 ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
    EXPECT_NE(err.find("warning"), std::string::npos) << err;
    int aside = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      std::string name = e.path().filename().string();
      // Each moved-aside file must begin with the junk text, which shows it is the damaged file
      // that was moved and not a fresh one.
      if (name.rfind("user.db.corrupt-", 0) == 0) {
        ++aside;
        std::ifstream in(e.path(), std::ios::binary);
        std::string head(junk.size(), '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        EXPECT_EQ(head, junk);
      }
    }
    EXPECT_EQ(aside, round + 1);  // the earlier copy is never overwritten
  }
  // The value written in round 1 lives on in the fresh store that round created.
  uint32_t v = 0;
  EXPECT_EQ(reg.ReadDword(nullptr, HKEY_CURRENT_USER, kKey, "V", &v), ERROR_SUCCESS);
  EXPECT_EQ(v, 8u);
}

// Four forked processes each write 60 distinct dwords and, for every tenth one, a two-value batch.
// All 240 values must arrive intact, and the batch pair must agree.
TEST_F(RegistryStoreTest, ConcurrentWritersLoseNothing) {
  constexpr int kWriters = 4;
  constexpr int kValues = 60;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      for (int i = 0; i < kValues; ++i) {
        std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
        if (CRegistryStore::Instance().WriteDword(nullptr, HKEY_CURRENT_USER, "Software\\Race", name.c_str(),
                                                  static_cast<uint32_t>(w * 1000 + i)) != ERROR_SUCCESS)
          ++failures;
        // Interleave batches too: a whole block or nothing.
        if (i % 10 == 0 &&
            CRegistryStore::Instance().WriteValues(nullptr, HKEY_CURRENT_USER, "Software\\Race\\Block",
                                                   {RegValue::Dword("a", static_cast<uint32_t>(w)),
                                                    RegValue::Dword("b", static_cast<uint32_t>(w))}) != 0)
          ++failures;
      }
      // A child reports its failures only through its exit code. _exit skips the atexit handlers
      // and static destructors it shares with the parent test process.
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<RegValue> values;
  ASSERT_EQ(reg.EnumValues(nullptr, HKEY_CURRENT_USER, "Software\\Race", &values), ERROR_SUCCESS);
  // Only the single writes sit directly under Software\Race. The batches go to the sub-key Block,
  // so the count is exactly 4 × 60 = 240.
  EXPECT_EQ(values.size(), static_cast<size_t>(kWriters * kValues));
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kValues; ++i) {
      uint32_t v = 0;
      std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
      ASSERT_EQ(reg.ReadDword(nullptr, HKEY_CURRENT_USER, "Software\\Race", name.c_str(), &v), ERROR_SUCCESS);
      ASSERT_EQ(v, static_cast<uint32_t>(w * 1000 + i));
    }
  }
  // a and b start different (9 and 8). Equal values afterwards mean the last batch was applied
  // whole, both values coming from one writer.
  uint32_t a = 9, b = 8;
  reg.ReadDword(nullptr, HKEY_CURRENT_USER, "Software\\Race\\Block", "a", &a);
  reg.ReadDword(nullptr, HKEY_CURRENT_USER, "Software\\Race\\Block", "b", &b);
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace tv
