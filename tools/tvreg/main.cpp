// tvreg: query, add, delete and export values of the registry store, and hand a
// report over to the running viewer. Exit status 0 on success, 1 on failure,
// 2 on a usage error, 3 when the key or value named does not exist.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/ExitStatus.h"
#include "core/HandOff.h"
#include "core/RegExport.h"
#include "core/RegistryKeys.h"
#include "core/RegistryStore.h"
#include "core/RunRequests.h"
#include "core/SafeFileWriter.h"
#include "core/Version.h"

namespace {

using namespace tv;

const char kUsage[] =
    "Usage:\n"
    "  tvreg query KEY [/v NAME | /ve] [/s]\n"
    "  tvreg add KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f]\n"
    "  tvreg delete KEY [/v NAME | /ve] [/f]\n"
    "  tvreg export KEY FILE [/y] [--utf8]\n"
    "  tvreg handoff PATH [--printer NAME --driver NAME --port NAME] [--wait SECONDS [--keep]]\n"
    "  tvreg --help\n"
    "  tvreg --version\n"
    "\n"
    "KEY is ROOT\\Sub\\Key with ROOT one of HKCU, HKLM, HKCR (or HKEY_CURRENT_USER,\n"
    "HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT). Options may start with / or -;\n"
    "-- ends them (a PATH or FILE that begins with -). Long forms: --value NAME,\n"
    "--default-value, --type TYPE, --data DATA, --force, --recursive, --yes; a\n"
    "long option's value may follow it or be joined to it (--data=5).\n"
    "  /v NAME   the value NAME; /ve the key's default value\n"
    "  /t TYPE   REG_SZ (default), REG_EXPAND_SZ, REG_DWORD, REG_BINARY, REG_NONE\n"
    "  /d DATA   text; a DWORD in decimal (010 is ten) or 0x hex; binary as hex\n"
    "            digits (0102ff)\n"
    "  /f        overwrite or delete without asking\n"
    "  /s        query all sub-keys too\n"
    "  /y        replace FILE if it exists\n"
    "  --utf8    write the .reg file as UTF-8 instead of UTF-16LE\n"
    "\n"
    "handoff writes the hand-off block under HKCU\\Software\\TAVORA\\TVEdit32\\cmdInfo\n"
    "in one transaction, CommandProcessed = 0 last; the running viewer opens PATH\n"
    "within three seconds and sets CommandProcessed back to 1. Without --wait a\n"
    "request still waiting is replaced (with a warning). --wait waits up to SECONDS\n"
    "for a waiting request to be taken before writing, then up to SECONDS for this\n"
    "one: exit 0 only when the viewer took this very request. When it was not taken\n"
    "in time it is withdrawn (--keep leaves it waiting for a viewer started later).\n"
    "A writer that gives up says how many requests the viewer has queued when a\n"
    "viewer runs, and asks whether it runs when none does.\n"
    "\n"
    "The stores are $XDG_CONFIG_HOME/TVEdit32/registry/user.db (HKCU) and\n"
    "/etc/TVEdit32/registry/machine.db (HKLM, HKCR); TVEDIT32_REGISTRY_DIR=DIR puts\n"
    "both in DIR.\n"
    "\n"
    "Exit status: 0 success, 1 failure, 2 usage error, 3 no such key or value.\n";

// Unknown codes are shown by their number, e.g. "error 87".
std::string ErrorText(RegResult rc) {
  switch (rc) {
    case ERROR_FILE_NOT_FOUND: return "the key or value does not exist";
    case ERROR_ACCESS_DENIED: return "access denied (the store cannot be written)";
    case ERROR_INVALID_HANDLE: return "that root has no store";
    case ERROR_BAD_NETPATH: return "remote registries are not supported";
    case ERROR_INVALID_PARAMETER: return "invalid parameter";
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_BAD_PATHNAME: return "the key path has an empty level";
    case ERROR_BUSY: return "the store is locked by another program";
    case ERROR_MORE_DATA: return "the value is too large";
    case ERROR_REGISTRY_CORRUPT: return "the store is damaged";
    case ERROR_REGISTRY_IO_FAILED: return "the store could not be read or written";
    default: return "error " + std::to_string(rc);
  }
}

int Fail(const std::string& message, int status = kExitFailure) {
  std::cerr << "tvreg: error: " << message << "\n";
  return status;
}

// Usage errors end with the usage exit status rather than the general failure status.
int Usage(const std::string& message) { return Fail(message + " (see tvreg --help)", kExitUsage); }

// A missing key or value gets the not-found exit status (3 in the usage text); every other store
// error gives the general failure status.
int FailCode(const std::string& what, RegResult rc) {
  return Fail(what + ": " + ErrorText(rc) + " (code " + std::to_string(rc) + ")",
              rc == ERROR_FILE_NOT_FOUND ? kExitNotFound : kExitFailure);
}

// A root plus the path below it without the root part; an empty path means the root itself.
// Display joins them with a backslash only when the path is non-empty.
struct Key {
  RegRoot root = HKEY_CURRENT_USER;
  std::string path;
  std::string Display() const {
    return std::string(RegRootName(root)) + (path.empty() ? "" : "\\" + path);
  }
};

// A leading double backslash, the form of a remote machine name, is refused. The root is the text
// before the first backslash, so "HKCU\Software\X" gives the root HKCU and the path "Software\X",
// and "HKLM" alone gives an empty path. HKEY_USERS is refused even though ParseRegRoot accepts it.
bool ParseKey(const std::string& text, Key* key, std::string* error) {
  if (text.rfind("\\\\", 0) == 0) {
    *error = "remote registries are not supported: " + text;
    return false;
  }
  size_t cut = text.find('\\');
  std::string root = text.substr(0, cut);
  if (!ParseRegRoot(root, &key->root) || key->root == HKEY_USERS) {
    *error = "unknown root \"" + root + "\" (use HKCU, HKLM or HKCR)";
    return false;
  }
  key->path = cut == std::string::npos ? "" : text.substr(cut + 1);
  return true;
}

// Options of a sub-command, "/x" or "-x" alike.
struct Options {
  std::vector<std::string> positional;
  // hasName with an empty name means /ve, the default value; without hasName no value is named and
  // the command acts on the key.
  bool hasName = false;
  std::string name;
  bool hasType = false;
  std::string type;
  bool hasData = false;
  std::string data;
  bool force = false;
  bool recurse = false;
  bool overwriteFile = false;
  bool utf8 = false;
  std::string printer, driver, port;
  bool wait = false;
  double waitSeconds = 0;
  bool keep = false;
};

// An argument counts as an option only if it has a backslash nowhere and no '/' after its first
// character. So "/v" and "--data=a/b" are options, while "/home/u/r.prp" and "-" are positional.
bool IsOption(const std::string& a) {
  // Of --name=value only the name must look like an option's.
  const std::string name = a.rfind("--", 0) == 0 ? a.substr(0, a.find('=')) : a;
  return name.size() >= 2 && (name[0] == '/' || name[0] == '-') && name.find('\\') == std::string::npos &&
         name.find('/', 1) == std::string::npos;
}

// Everything after the first "--" is positional. An option loses its leading '/', '-' or "--", is
// lower-cased (so "/V" equals "/v"), and a long name is mapped to its letter only when written
// with "--".
bool ParseOptions(const std::vector<std::string>& args, Options* o, std::string* error) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!optionsEnded && a == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || !IsOption(a)) {
      o->positional.push_back(a);
      continue;
    }
    std::string opt = a.substr(a[1] == '-' ? 2 : 1);
    // The GNU form --name=value carries its value inline.
    std::optional<std::string> inlineValue;
    if (a[1] == '-') {
      if (const size_t eq = opt.find('='); eq != std::string::npos) {
        inlineValue = opt.substr(eq + 1);
        opt.resize(eq);
      }
    }
    for (auto& c : opt) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Long names of the registry tool's letters.
    static const std::pair<const char*, const char*> kLong[] = {
        {"value", "v"}, {"default-value", "ve"}, {"type", "t"}, {"data", "d"},
        {"force", "f"}, {"recursive", "s"}, {"yes", "y"}};
    if (a[1] == '-')
      for (const auto& [name, letter] : kLong)
        if (opt == name) opt = letter;
    bool tookValue = false;
    // An inline "=value" is used first. Otherwise the next argument is taken whatever it looks
    // like, so "/d -5" sets the data to "-5".
    auto next = [&](std::string* dest) {
      tookValue = true;
      if (inlineValue) {
        *dest = *inlineValue;
        return true;
      }
      if (i + 1 >= args.size()) {
        *error = "option " + a + " needs a value";
        return false;
      }
      *dest = args[++i];
      return true;
    };
    if (opt == "v") {
      o->hasName = true;
      if (!next(&o->name)) return false;
    } else if (opt == "ve") {
      // /v and /ve set the same fields, so the later of the two wins.
      o->hasName = true;
      o->name.clear();
    } else if (opt == "t") {
      o->hasType = true;
      if (!next(&o->type)) return false;
    } else if (opt == "d") {
      o->hasData = true;
      if (!next(&o->data)) return false;
    } else if (opt == "f") {
      o->force = true;
    } else if (opt == "s") {
      o->recurse = true;
    } else if (opt == "y") {
      o->overwriteFile = true;
    } else if (opt == "utf8") {
      o->utf8 = true;
    } else if (opt == "printer") {
      if (!next(&o->printer)) return false;
    } else if (opt == "driver") {
      if (!next(&o->driver)) return false;
    } else if (opt == "port") {
      if (!next(&o->port)) return false;
    } else if (opt == "keep") {
      o->keep = true;
    } else if (opt == "wait") {
      std::string s;
      if (!next(&s)) return false;
      char* end = nullptr;
      o->waitSeconds = std::strtod(s.c_str(), &end);
      // The empty check is needed because strtod on "" leaves end at the terminator, and the *end
      // test alone would accept it.
      if (s.empty() || *end || o->waitSeconds < 0) {
        *error = "--wait needs a number of seconds, not \"" + s + "\"";
        return false;
      }
      o->wait = true;
    } else if (a[0] == '/') {
      // A file at the root ("/r.prp") is a path, as the viewer takes it.
      o->positional.push_back(a);
    } else {
      *error = "unknown option " + a;
      return false;
    }
    // Only options that called next took the value, so "--force=1" or "--ve=x" is refused instead
    // of dropping the value without a word.
    if (inlineValue && !tookValue) {
      *error = "option --" + opt + " takes no value";
      return false;
    }
  }
  return true;
}

// When stdin is not a terminal nothing is asked and the answer is No, so scripts must pass /f or
// /y. The question goes to stderr so that stdout holds only results. Any answer beginning with y
// or Y means yes.
bool Confirm(const std::string& question) {
  if (!isatty(STDIN_FILENO)) return false;
  std::cerr << question << " (Yes/No)? ";
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

std::string DataText(const RegValue& v) {
  if (v.type == REG_DWORD && v.data.size() == 4) {
    // The bytes are little-endian, so 0A 00 00 00 prints as "0xa". The top byte is widened before
    // the shift by 24 so that a byte of 0x80 or more is not shifted into an int's sign bit. A
    // DWORD whose size is not 4 falls through to the hex dump.
    uint32_t d = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) |
                 (static_cast<uint32_t>(v.data[3]) << 24);
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%x", d);
    return buf;
  }
  // Strings are cut at the first NUL; other types print as uppercase hex pairs, e.g. "0102FF".
  if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) {
    size_t n = 0;
    while (n < v.data.size() && v.data[n] != 0) ++n;
    return std::string(v.data.begin(), v.data.begin() + static_cast<std::ptrdiff_t>(n));
  }
  std::string hex;
  for (uint8_t b : v.data) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", b);
    hex += buf;
  }
  return hex;
}

void PrintValue(const RegValue& v) {
  std::cout << "    " << (v.name.empty() ? "(Default)" : v.name) << "    "
            << RegTypeName(v.type) << "    " << DataText(v) << "\n";
}

// Both enumerations run before anything is printed, so a key that fails prints no heading. With
// recursion, sub-keys are printed depth-first as full sections instead of a list of names. A
// failing child stops the walk and returns 1, whatever status the child reported.
int QueryKey(const Key& key, bool recurse) {
  auto& store = CRegistryStore::Instance();
  std::vector<RegValue> values;
  RegResult rc = store.EnumValues(nullptr, key.root, key.path.c_str(), &values);
  if (rc) return FailCode(key.Display(), rc);
  std::vector<std::string> subKeys;
  rc = store.EnumKeys(nullptr, key.root, key.path.c_str(), &subKeys);
  if (rc) return FailCode(key.Display(), rc);
  std::cout << "\n" << key.Display() << "\n";
  for (const auto& v : values) PrintValue(v);
  if (recurse) {
    for (const auto& s : subKeys) {
      Key child{key.root, key.path.empty() ? s : key.path + "\\" + s};
      if (QueryKey(child, true)) return 1;
    }
  } else {
    if (!subKeys.empty()) std::cout << "\n";
    for (const auto& s : subKeys) std::cout << key.Display() << "\\" << s << "\n";
  }
  return 0;
}

int Query(const Key& key, const Options& o) {
  if (o.positional.size() != 1) return Usage("query takes one KEY");
  auto& store = CRegistryStore::Instance();
  std::string canonical;
  // The key is looked up and printed by the store's canonical form of the path rather than by the
  // text typed; an unknown key fails here with the not-found status.
  RegResult rc = store.CanonicalPath(nullptr, key.root, key.path.c_str(), &canonical);
  if (rc) return FailCode(key.Display(), rc);
  Key k{key.root, canonical};
  if (o.hasName) {
    RegValue v;
    rc = store.ReadValue(nullptr, k.root, k.path.c_str(), o.name.c_str(), &v);
    if (rc) return FailCode(k.Display() + " value \"" + o.name + "\"", rc);
    std::cout << "\n" << k.Display() << "\n";
    PrintValue(v);
    std::cout << "\n";
    return 0;
  }
  int status = QueryKey(k, o.recurse);
  if (status == 0) std::cout << "\n";
  return status;
}

bool ParseData(RegType type, const std::string& text, std::vector<uint8_t>* data,
               std::string* error) {
  data->clear();
  switch (type) {
    case REG_DWORD: {
      // Decimal, or hexadecimal after 0x: a leading zero does not make it octal.
      const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
      const std::string digits = hex ? text.substr(2) : text;
      errno = 0;
      char* end = nullptr;
      unsigned long long v = std::strtoull(digits.c_str(), &end, hex ? 16 : 10);
      // strtoull would accept a leading sign or spaces ("-1" wraps round to a huge number), so the
      // first character must be a digit. Values above 0xffffffff and ERANGE are refused, e.g.
      // "4294967296".
      if (digits.empty() || *end || errno || v > 0xffffffffull ||
          !std::isxdigit(static_cast<unsigned char>(digits[0]))) {
        *error = "REG_DWORD data must be a number from 0 to 4294967295: \"" + text + "\"";
        return false;
      }
      *data = RegValue::Dword("", static_cast<uint32_t>(v)).data;
      return true;
    }
    case REG_BINARY:
    case REG_NONE: {
      // "0102ff" becomes the three bytes 01 02 FF; an empty text gives no bytes, and an odd count
      // of digits is refused.
      if (text.size() % 2) {
        *error = "binary data must be an even number of hex digits: \"" + text + "\"";
        return false;
      }
      for (size_t i = 0; i < text.size(); i += 2) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
          *error = "binary data must be hex digits: \"" + text + "\"";
          return false;
        }
        data->push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
      }
      return true;
    }
    case REG_SZ:
    case REG_EXPAND_SZ:
      data->assign(text.begin(), text.end());
      // Strings are stored with their NUL terminator.
      data->push_back(0);
      return true;
    default:
      *error = std::string("adding values of type ") + RegTypeName(type) + " is not supported";
      return false;
  }
}

int Add(const Key& key, const Options& o) {
  if (o.positional.size() != 1) return Usage("add takes one KEY");
  if (key.path.empty()) return Usage("add needs a sub-key under the root");
  auto& store = CRegistryStore::Instance();
  if (!o.hasName) {
    if (o.hasType || o.hasData) return Usage("/t and /d need /v NAME or /ve");
    // Creating the key alone: a write of nothing.
    RegResult rc = store.WriteValues(nullptr, key.root, key.path.c_str(), {});
    if (rc) return FailCode(key.Display(), rc);
    std::cout << "The operation completed successfully.\n";
    return 0;
  }
  RegType type = REG_SZ;
  if (o.hasType && !ParseRegType(o.type, &type))
    return Usage("unknown type \"" + o.type + "\" (REG_SZ, REG_EXPAND_SZ, REG_DWORD, REG_BINARY, REG_NONE)");
  std::vector<uint8_t> data;
  std::string error;
  // Without /d a DWORD defaults to 0 and other types to empty data.
  if (!ParseData(type, o.hasData ? o.data : (type == REG_DWORD ? "0" : ""), &data, &error))
    return Usage(error);
  if (!o.force) {
    RegValue existing;
    // Only a successful read counts as "exists": a missing value, or a read that fails, goes
    // straight on to the write without asking.
    if (store.ReadValue(nullptr, key.root, key.path.c_str(), o.name.c_str(), &existing) == 0 &&
        !Confirm("Value " + (o.name.empty() ? std::string("(Default)") : o.name) +
                 " exists, overwrite"))
      return Fail("the value exists; use /f to overwrite it");
  }
  RegResult rc = store.WriteValue(nullptr, key.root, key.path.c_str(), o.name.c_str(), type,
                                  data.data(), data.size());
  if (rc) return FailCode(key.Display(), rc);
  std::cout << "The operation completed successfully.\n";
  return 0;
}

int Delete(const Key& key, const Options& o) {
  if (o.positional.size() != 1) return Usage("delete takes one KEY");
  auto& store = CRegistryStore::Instance();
  RegResult rc;
  if (o.hasName) {
    // Confirmation comes before the store is touched, so a value that is missing is still asked
    // about and then fails with the not-found status.
    if (!o.force && !Confirm("Delete the registry value " +
                             (o.name.empty() ? std::string("(Default)") : o.name)))
      return Fail("not confirmed; use /f to delete without asking");
    rc = store.DeleteValue(nullptr, key.root, key.path.c_str(), o.name.c_str());
  } else {
    // A value may be deleted directly under a root; only deleting a whole root key is refused.
    if (key.path.empty()) return Usage("a root cannot be deleted");
    if (!o.force && !Confirm("Permanently delete the registry key " + key.Display()))
      return Fail("not confirmed; use /f to delete without asking");
    rc = store.DeleteKey(nullptr, key.root, key.path.c_str());
  }
  if (rc) return FailCode(key.Display(), rc);
  std::cout << "The operation completed successfully.\n";
  return 0;
}

// write may write only part of the bytes, so it is repeated until all are written; a write cut
// short by a signal (EINTR) is retried.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so EIO is set to give the caller's strerror a
      // meaning.
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes `bytes` as `file` so that a full disk or any other failure leaves the
// previous file as it was (a link keeps being a link; its file is replaced). A
// file that is not a regular file (a terminal, a pipe, /dev/stdout) cannot be
// replaced and is written directly.
bool WriteFileWhole(const std::string& file, const std::string& bytes, std::string* error) {
  struct stat st;
  // stat follows links, so a link to a regular file goes to SafeFileWriter; a file that does not
  // exist (stat fails) goes there too.
  if (stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    int fd = open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = fd >= 0 && WriteAll(fd, bytes);
    // errno is saved before close, which may change it. A failed close counts only when the write
    // itself succeeded, so the first error is the one reported.
    int saved = errno;
    if (fd >= 0 && close(fd) != 0 && ok) {
      ok = false;
      saved = errno;
    }
    if (!ok) *error = std::strerror(saved);
    return ok;
  }
  SafeFileWriter writer;
  // Open, Write and Commit run in order, each only when the one before it succeeded.
  if (writer.Open(file) && writer.Write(bytes.data(), bytes.size()) && writer.Commit()) return true;
  *error = std::strerror(writer.Error());
  return false;
}

int Export(const Key& key, const Options& o) {
  if (o.positional.size() != 2) return Usage("export takes KEY and FILE");
  const std::string& file = o.positional[1];
  // The existence check comes before the export, so a declined overwrite reads nothing from the
  // store.
  if (!o.overwriteFile && access(file.c_str(), F_OK) == 0 &&
      !Confirm("File " + file + " already exists. Overwrite"))
    return Fail(file + " exists; use /y to replace it");
  std::string text;
  RegResult rc = ExportRegText(key.root, key.path.c_str(), &text);
  if (rc) return FailCode(key.Display(), rc);
  // Without --utf8 the text is converted by ToRegFileBytes (UTF-16LE according to the usage text).
  std::string bytes = o.utf8 ? text : ToRegFileBytes(text);
  std::string error;
  if (!WriteFileWhole(file, bytes, &error)) return Fail("cannot write " + file + ": " + error);
  std::cout << "The operation completed successfully.\n";
  return 0;
}

// Names are compared without regard to case; the first match wins.
const RegValue* FindValue(const std::vector<RegValue>& values, const char* name) {
  for (const RegValue& v : values)
    if (strcasecmp(v.name.c_str(), name) == 0) return &v;
  return nullptr;
}

// A missing value reads as empty; the text stops at the first NUL.
std::string TextValue(const RegValue* v) {
  if (!v) return {};
  size_t n = 0;
  while (n < v->data.size() && v->data[n] != 0) ++n;
  return std::string(v->data.begin(), v->data.begin() + static_cast<std::ptrdiff_t>(n));
}

// A request waits while CommandProcessed is present and 0.
bool Pending(const std::vector<RegValue>& block) { return HandOffRequestWaiting(block); }

// A name for this call's request that no other writer uses: the viewer echoes
// it when it takes the request.
std::string NewRequestId() {
  char host[256] = {};
  // The buffer is zeroed and one byte is kept back, so the name stays terminated even if it is cut
  // short.
  gethostname(host, sizeof host - 1);
  unsigned long long noise = 0;
  if (std::FILE* f = std::fopen("/dev/urandom", "rb")) {
    // If /dev/urandom cannot be read the random part is 0, and the id still differs by host,
    // process id and time in nanoseconds.
    if (std::fread(&noise, sizeof noise, 1, f) != 1) noise = 0;
    std::fclose(f);
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  char id[400];
  std::snprintf(id, sizeof id, "tvreg:%s:%ld:%lld:%016llx", host, static_cast<long>(getpid()),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                noise);
  return id;
}

enum class RequestState { kWaiting, kTaken, kGone };

// Where this call's request stands: taken (its id recorded), still waiting, or
// gone (replaced by another writer's request before a viewer took it; a writer
// that names no request leaves our id behind, but not our path).
RequestState StateOf(const std::vector<RegValue>& block, const std::string& id, const std::string& path) {
  // The taken list is wrapped in newlines so that only a whole line matches: the id "a" does not
  // match a line "ab". A taken request counts as taken even if a newer request is waiting now.
  const std::string taken = "\n" + TextValue(FindValue(block, kHandOffTakenRequestIds)) + "\n";
  if (taken.find("\n" + id + "\n") != std::string::npos) return RequestState::kTaken;
  // Still waiting only while the pending request carries both our id and our path.
  if (Pending(block) && TextValue(FindValue(block, kHandOffRequestId)) == id &&
      TextValue(FindValue(block, kHandOffFileName)) == path)
    return RequestState::kWaiting;
  return RequestState::kGone;
}

// "10", "0.3": as the user gave them, not "10.000000".
std::string SecondsText(double seconds) {
  char buf[32];
  // %g drops trailing zeros: 0.3 prints "0.3" and 10 prints "10".
  std::snprintf(buf, sizeof buf, "%g", seconds);
  return buf;
}

int HandOff(const Options& o) {
  if (o.positional.size() != 1) return Usage("handoff takes one PATH");
  // --keep only changes what happens when a wait times out, so it is refused without --wait.
  if (o.keep && !o.wait) return Usage("--keep goes with --wait SECONDS");
  std::string path = o.positional[0];
  if (path.empty()) return Usage("handoff needs the path of a report");
  // The viewer runs in another directory: hand over an absolute path, in the
  // plain form the viewer compares open reports by (no "." or ".." steps).
  if (path[0] != '/') {
    std::vector<char> cwd(4096);
    if (!getcwd(cwd.data(), cwd.size())) return Fail(std::string("cannot get the current directory: ") + std::strerror(errno));
    path = std::string(cwd.data()) + "/" + path;
  }
  // The steps are removed by text alone, without following links: "/home/u/./r/../x.prp" becomes
  // "/home/u/x.prp".
  path = std::filesystem::path(path).lexically_normal().string();
  // The path, printer, driver and port may each have at most one character less than
  // kHandOffStringBuffer.
  const size_t maxChars = kHandOffStringBuffer - 1;
  for (const std::string* s : std::initializer_list<const std::string*>{&path, &o.printer, &o.driver, &o.port})
    if (s->size() > maxChars)
      return Fail("\"" + *s + "\" is longer than the " + std::to_string(maxChars) +
                  " characters the viewer takes");
  const std::string id = NewRequestId();
  const std::vector<RegValue> request = {
      RegValue::Dword(kHandOffShowSplash, 0),
      RegValue::Dword(kHandOffRunEmbedded, 0),
      RegValue::Dword(kHandOffRunAutomated, 0),
      RegValue::String(kHandOffFileName, path),
      RegValue::String(kHandOffPrinterName, o.printer),
      RegValue::String(kHandOffDriverName, o.driver),
      RegValue::String(kHandOffPortName, o.port),
      RegValue::String(kHandOffRequestId, id),
      RegValue::Dword(kHandOffCommandProcessed, 0),  // last: the request is complete
  };
  auto& store = CRegistryStore::Instance();
  const std::string keyName = "HKEY_CURRENT_USER\\" + std::string(kHandOffKey);
  const auto seconds = std::chrono::duration<double>(o.waitSeconds);

  // Look for a waiting request and write ours in one transaction: with --wait,
  // queue behind a waiting request (named in the queue meanwhile, so that
  // writers that give up can say how long the queue is); without, replace it.
  const std::string self = ProcessTag(getpid());
  // The queue list with this writer in it or not; a write only when it changes.
  auto queueAs = [&](const std::vector<RegValue>& block, bool in, std::vector<RegValue>* writes) {
    const RegValue* list = FindValue(block, kHandOffQueuedRequests);
    RegValue next = HandOffTagList(kHandOffQueuedRequests, list, self, in);
    if (list ? list->data != next.data : in) writes->push_back(std::move(next));
  };
  auto deadline = std::chrono::steady_clock::now() + seconds;
  // Each pass is one transaction. Without --wait the request is written at once, replacing any
  // that waits. With --wait it is written only when nothing waits; otherwise this writer stays in
  // the queue list and the check is repeated every 100 ms until the deadline. A successful write
  // with --wait takes the writer out of the queue in the same transaction.
  for (;;) {
    bool written = false, replaced = false;
    RegResult rc = store.UpdateValues(nullptr, HKEY_CURRENT_USER, kHandOffKey,
                                      [&](const std::vector<RegValue>& block, std::vector<RegValue>* writes,
                                          std::vector<std::string>*) {
                                        replaced = Pending(block);
                                        written = !replaced || !o.wait;
                                        if (written) *writes = request;
                                        if (o.wait) queueAs(block, !written, writes);
                                      });
    if (rc) return FailCode(keyName, rc);
    if (written) {
      if (replaced)
        std::cerr << "tvreg: warning: an earlier request had not been taken yet; it is replaced\n";
      break;
    }
    // With "--wait 0" the deadline has already passed, so a request that waits makes the first
    // pass give up. Giving up leaves the queue, and the result of that last transaction is not
    // checked.
    if (std::chrono::steady_clock::now() >= deadline) {
      bool alive = false;
      int queued = 0;
      store.UpdateValues(nullptr, HKEY_CURRENT_USER, kHandOffKey,
                         [&](const std::vector<RegValue>& block, std::vector<RegValue>* writes,
                             std::vector<std::string>*) {
                           alive = HandOffViewerAlive(block);
                           queued = HandOffRequestsQueued(block);
                           queueAs(block, false, writes);
                         });
      if (alive)
        return Fail("the request was not taken within " + SecondsText(o.waitSeconds) + " s (the viewer has " +
                    std::to_string(queued) + " requests queued), so it was not written");
      return Fail("an earlier request was not taken within " + SecondsText(o.waitSeconds) +
                  " seconds, so this one was not written; is the viewer running?");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!o.wait) return 0;

  // The wait to be taken gets a fresh deadline, so a call can take up to twice SECONDS in all.
  deadline = std::chrono::steady_clock::now() + seconds;
  for (;;) {
    std::vector<RegValue> block;
    RegResult rc = store.EnumValues(nullptr, HKEY_CURRENT_USER, kHandOffKey, &block);
    // A failed read is treated as still waiting, so it is retried until the deadline.
    RequestState state = rc == ERROR_SUCCESS ? StateOf(block, id, path) : RequestState::kWaiting;
    if (state == RequestState::kTaken) break;
    if (state == RequestState::kGone)
      return Fail("another program's request replaced this one before the viewer took it");
    if (std::chrono::steady_clock::now() >= deadline) {
      // A viewer that runs but has a long queue is not "not running".
      const std::string busy = HandOffViewerAlive(block)
                                   ? "the request was not taken within " + SecondsText(o.waitSeconds) +
                                         " s (the viewer has " + std::to_string(HandOffRequestsQueued(block)) +
                                         " requests queued)"
                                   : std::string();
      if (o.keep)
        return Fail((busy.empty() ? "the viewer did not take the request within " + SecondsText(o.waitSeconds) +
                                        " seconds"
                                  : busy) +
                    "; it is left waiting (--keep)");
      // Withdraw it, unless the viewer took it at the last moment.
      rc = store.UpdateValues(nullptr, HKEY_CURRENT_USER, kHandOffKey,
                              [&](const std::vector<RegValue>& now, std::vector<RegValue>* writes,
                                  std::vector<std::string>* deletes) {
                                state = StateOf(now, id, path);
                                if (state != RequestState::kWaiting) return;
                                writes->push_back(RegValue::Dword(kHandOffCommandProcessed, kHandOffWithdrawn));
                                deletes->push_back(kHandOffRequestId);
                              });
      if (rc) return FailCode("the request was not taken in time and could not be withdrawn: " + keyName, rc);
      // The viewer took it during the withdrawal check, so this ends like a normal success.
      if (state == RequestState::kTaken) break;
      if (state == RequestState::kGone)
        return Fail("another program's request replaced this one before the viewer took it");
      if (!busy.empty()) return Fail(busy + "; it was withdrawn");
      return Fail("the viewer did not take the request within " + SecondsText(o.waitSeconds) +
                  " seconds; is it running? The request was withdrawn");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::cout << "The viewer took the request.\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  std::string command = argv[1];
  // The command is lower-cased, so "QUERY" works. That is why "-V" is checked against the raw
  // argument: lower-cased it would read "-v".
  for (auto& c : command) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (command == "--help" || command == "-h" || command == "/?" || command == "-?" || command == "help") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "--version" || std::string(argv[1]) == "-V") {
    std::cout << tv::VersionText("tvreg");
    return 0;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  // A help flag anywhere after the command shows the usage before any options are parsed.
  for (const auto& a : args)
    if (a == "--help" || a == "/?" || a == "-?") {
      std::cout << kUsage;
      return 0;
    }
  Options o;
  std::string error;
  if (!ParseOptions(args, &o, &error)) return Usage(error);
  // handoff takes a report path, not a KEY, so it is dispatched before the key is parsed.
  if (command == "handoff") return HandOff(o);
  if (command != "query" && command != "add" && command != "delete" && command != "export")
    return Usage("unknown command \"" + std::string(argv[1]) + "\"");
  if (o.positional.empty()) return Usage(command + " needs a KEY");
  Key key;
  if (!ParseKey(o.positional[0], &key, &error)) return Usage(error);
  if (command == "query") return Query(key, o);
  if (command == "add") return Add(key, o);
  if (command == "delete") return Delete(key, o);
  // export is the only command left, since unknown commands were refused above.
  return Export(key, o);
}
