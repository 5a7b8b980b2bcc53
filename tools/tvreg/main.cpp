// tvreg: query, add, delete and export values of the registry store, and hand a
// report over to the running viewer. Exit status 0 on success, 1 on failure.
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "core/RegExport.h"
#include "core/RegistryKeys.h"
#include "core/RegistryStore.h"

namespace {

using namespace tv;

const char kUsage[] =
    "Usage:\n"
    "  tvreg query KEY [/v NAME | /ve] [/s]\n"
    "  tvreg add KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f]\n"
    "  tvreg delete KEY [/v NAME | /ve] [/f]\n"
    "  tvreg export KEY FILE [/y] [--utf8]\n"
    "  tvreg handoff PATH [--printer NAME --driver NAME --port NAME] [--wait SECONDS]\n"
    "  tvreg --help\n"
    "\n"
    "KEY is ROOT\\Sub\\Key with ROOT one of HKCU, HKLM, HKCR (or HKEY_CURRENT_USER,\n"
    "HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT). Options may start with / or -.\n"
    "  /v NAME   the value NAME; /ve the key's default value\n"
    "  /t TYPE   REG_SZ (default), REG_EXPAND_SZ, REG_DWORD, REG_BINARY, REG_NONE\n"
    "  /d DATA   text; a DWORD in decimal or 0x hex; binary as hex digits (0102ff)\n"
    "  /f        overwrite or delete without asking\n"
    "  /s        query all sub-keys too\n"
    "  /y        replace FILE if it exists\n"
    "  --utf8    write the .reg file as UTF-8 instead of UTF-16LE\n"
    "\n"
    "handoff writes the hand-off block under HKCU\\Software\\TAVORA\\TVEdit32\\cmdInfo\n"
    "in one transaction, CommandProcessed = 0 last; the running viewer opens PATH\n"
    "within three seconds and sets CommandProcessed back to 1. --wait waits up to\n"
    "SECONDS for a pending request to be taken before writing, and for this one after.\n"
    "\n"
    "The stores are $XDG_CONFIG_HOME/TVEdit32/registry/user.db (HKCU) and\n"
    "/etc/TVEdit32/registry/machine.db (HKLM, HKCR); TVEDIT32_REGISTRY_DIR=DIR puts\n"
    "both in DIR.\n";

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

int Fail(const std::string& message) {
  std::cerr << "tvreg: error: " << message << "\n";
  return 1;
}

int FailCode(const std::string& what, RegResult rc) {
  return Fail(what + ": " + ErrorText(rc) + " (code " + std::to_string(rc) + ")");
}

struct Key {
  RegRoot root = HKEY_CURRENT_USER;
  std::string path;
  std::string Display() const {
    return std::string(RegRootName(root)) + (path.empty() ? "" : "\\" + path);
  }
};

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
};

bool IsOption(const std::string& a) {
  return a.size() >= 2 && (a[0] == '/' || a[0] == '-') && a.find('\\') == std::string::npos &&
         a.find('/', 1) == std::string::npos;
}

bool ParseOptions(const std::vector<std::string>& args, Options* o, std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!IsOption(a)) {
      o->positional.push_back(a);
      continue;
    }
    std::string opt = a.substr(a[1] == '-' ? 2 : 1);
    for (auto& c : opt) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto next = [&](std::string* dest) {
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
    } else if (opt == "wait") {
      std::string s;
      if (!next(&s)) return false;
      char* end = nullptr;
      o->waitSeconds = std::strtod(s.c_str(), &end);
      if (s.empty() || *end || o->waitSeconds < 0) {
        *error = "--wait needs a number of seconds, not \"" + s + "\"";
        return false;
      }
      o->wait = true;
    } else {
      *error = "unknown option " + a;
      return false;
    }
  }
  return true;
}

bool Confirm(const std::string& question) {
  if (!isatty(STDIN_FILENO)) return false;
  std::cerr << question << " (Yes/No)? ";
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

std::string DataText(const RegValue& v) {
  if (v.type == REG_DWORD && v.data.size() == 4) {
    uint32_t d = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) |
                 (static_cast<uint32_t>(v.data[3]) << 24);
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%x", d);
    return buf;
  }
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
  if (o.positional.size() != 1) return Fail("query takes one KEY (see tvreg --help)");
  auto& store = CRegistryStore::Instance();
  std::string canonical;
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
      errno = 0;
      char* end = nullptr;
      unsigned long long v = std::strtoull(text.c_str(), &end, 0);
      if (text.empty() || *end || errno || v > 0xffffffffull || text[0] == '-') {
        *error = "REG_DWORD data must be a number from 0 to 4294967295: \"" + text + "\"";
        return false;
      }
      *data = RegValue::Dword("", static_cast<uint32_t>(v)).data;
      return true;
    }
    case REG_BINARY:
    case REG_NONE: {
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
      data->push_back(0);
      return true;
    default:
      *error = std::string("adding values of type ") + RegTypeName(type) + " is not supported";
      return false;
  }
}

int Add(const Key& key, const Options& o) {
  if (o.positional.size() != 1) return Fail("add takes one KEY (see tvreg --help)");
  if (key.path.empty()) return Fail("add needs a sub-key under the root");
  auto& store = CRegistryStore::Instance();
  if (!o.hasName) {
    if (o.hasType || o.hasData) return Fail("/t and /d need /v NAME or /ve");
    // Creating the key alone: a write of nothing.
    RegResult rc = store.WriteValues(nullptr, key.root, key.path.c_str(), {});
    if (rc) return FailCode(key.Display(), rc);
    std::cout << "The operation completed successfully.\n";
    return 0;
  }
  RegType type = REG_SZ;
  if (o.hasType && !ParseRegType(o.type, &type))
    return Fail("unknown type \"" + o.type + "\" (REG_SZ, REG_EXPAND_SZ, REG_DWORD, REG_BINARY, REG_NONE)");
  std::vector<uint8_t> data;
  std::string error;
  if (!ParseData(type, o.hasData ? o.data : (type == REG_DWORD ? "0" : ""), &data, &error))
    return Fail(error);
  if (!o.force) {
    RegValue existing;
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
  if (o.positional.size() != 1) return Fail("delete takes one KEY (see tvreg --help)");
  auto& store = CRegistryStore::Instance();
  RegResult rc;
  if (o.hasName) {
    if (!o.force && !Confirm("Delete the registry value " +
                             (o.name.empty() ? std::string("(Default)") : o.name)))
      return Fail("not confirmed; use /f to delete without asking");
    rc = store.DeleteValue(nullptr, key.root, key.path.c_str(), o.name.c_str());
  } else {
    if (key.path.empty()) return Fail("a root cannot be deleted");
    if (!o.force && !Confirm("Permanently delete the registry key " + key.Display()))
      return Fail("not confirmed; use /f to delete without asking");
    rc = store.DeleteKey(nullptr, key.root, key.path.c_str());
  }
  if (rc) return FailCode(key.Display(), rc);
  std::cout << "The operation completed successfully.\n";
  return 0;
}

int Export(const Key& key, const Options& o) {
  if (o.positional.size() != 2) return Fail("export takes KEY and FILE (see tvreg --help)");
  const std::string& file = o.positional[1];
  if (!o.overwriteFile && access(file.c_str(), F_OK) == 0 &&
      !Confirm("File " + file + " already exists. Overwrite"))
    return Fail(file + " exists; use /y to replace it");
  std::string text;
  RegResult rc = ExportRegText(key.root, key.path.c_str(), &text);
  if (rc) return FailCode(key.Display(), rc);
  std::string bytes = o.utf8 ? text : ToRegFileBytes(text);
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return Fail("cannot write " + file + ": " + std::strerror(errno));
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok) return Fail("cannot write " + file + ": " + std::strerror(errno));
  std::cout << "The operation completed successfully.\n";
  return 0;
}

// CommandProcessed of the hand-off block: true and the value when it can be read.
bool ReadProcessed(uint32_t* value) {
  RegValue v;
  if (CRegistryStore::Instance().ReadValue(nullptr, HKEY_CURRENT_USER, kHandOffKey,
                                           kHandOffCommandProcessed, &v) != 0)
    return false;
  *value = 0;
  for (size_t i = 0; i < v.data.size() && i < 4; ++i) *value |= static_cast<uint32_t>(v.data[i]) << (8 * i);
  return true;
}

bool PendingRequest() {
  uint32_t value = 1;
  return ReadProcessed(&value) && value == 0;
}

// Waits until no request is pending; false when `seconds` pass first.
bool WaitTaken(double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (PendingRequest()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

int HandOff(const Options& o) {
  if (o.positional.size() != 1) return Fail("handoff takes one PATH (see tvreg --help)");
  std::string path = o.positional[0];
  // The viewer runs in another directory: hand over an absolute path.
  if (!path.empty() && path[0] != '/') {
    std::vector<char> cwd(4096);
    if (!getcwd(cwd.data(), cwd.size())) return Fail(std::string("cannot get the current directory: ") + std::strerror(errno));
    path = std::string(cwd.data()) + "/" + path;
  }
  const size_t maxChars = kHandOffStringBuffer - 1;
  for (const std::string* s : std::initializer_list<const std::string*>{&path, &o.printer, &o.driver, &o.port})
    if (s->size() > maxChars)
      return Fail("\"" + *s + "\" is longer than the " + std::to_string(maxChars) +
                  " characters the viewer takes");
  if (PendingRequest()) {
    if (o.wait) {
      if (!WaitTaken(o.waitSeconds))
        return Fail("an earlier request was not taken within " + std::to_string(o.waitSeconds) +
                    " seconds; is the viewer running?");
    } else {
      std::cerr << "tvreg: warning: an earlier request has not been taken yet; it is replaced\n";
    }
  }
  std::vector<RegValue> block = {
      RegValue::Dword(kHandOffShowSplash, 0),
      RegValue::Dword(kHandOffRunEmbedded, 0),
      RegValue::Dword(kHandOffRunAutomated, 0),
      RegValue::String(kHandOffFileName, path),
      RegValue::String(kHandOffPrinterName, o.printer),
      RegValue::String(kHandOffDriverName, o.driver),
      RegValue::String(kHandOffPortName, o.port),
      RegValue::Dword(kHandOffCommandProcessed, 0),  // last: the request is complete
  };
  RegResult rc = CRegistryStore::Instance().WriteValues(nullptr, HKEY_CURRENT_USER, kHandOffKey, block);
  if (rc) return FailCode("HKEY_CURRENT_USER\\" + std::string(kHandOffKey), rc);
  if (o.wait) {
    if (!WaitTaken(o.waitSeconds))
      return Fail("the viewer did not take the request within " + std::to_string(o.waitSeconds) +
                  " seconds; is it running?");
    std::cout << "The viewer took the request.\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << kUsage;
    return 1;
  }
  std::string command = argv[1];
  for (auto& c : command) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (command == "--help" || command == "-h" || command == "/?" || command == "-?" || command == "help") {
    std::cout << kUsage;
    return 0;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  for (const auto& a : args)
    if (a == "--help" || a == "/?" || a == "-?") {
      std::cout << kUsage;
      return 0;
    }
  Options o;
  std::string error;
  if (!ParseOptions(args, &o, &error)) return Fail(error);
  if (command == "handoff") return HandOff(o);
  if (command != "query" && command != "add" && command != "delete" && command != "export")
    return Fail("unknown command \"" + std::string(argv[1]) + "\" (see tvreg --help)");
  if (o.positional.empty()) return Fail(command + " needs a KEY (see tvreg --help)");
  Key key;
  if (!ParseKey(o.positional[0], &key, &error)) return Fail(error);
  if (command == "query") return Query(key, o);
  if (command == "add") return Add(key, o);
  if (command == "delete") return Delete(key, o);
  return Export(key, o);
}
