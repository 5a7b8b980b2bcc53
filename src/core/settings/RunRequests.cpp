// One-run requests of the command line and the owner tags that bound their life.
#include "core/RunRequests.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/SettingsTable.h"

namespace tv {

namespace {

// A request's row of the settings table: key, value, owner tag and the value
// the option sets.
const SettingRow& Row(RunRequest request) {
  return SettingOf(request == RunRequest::kReadOnly ? Setting::kParamDocOpenReadOnly : Setting::kParamDocOrientation);
}

std::string ReadLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Field 22 of /proc/PID/stat: clock ticks from boot to the process's start.
// The command name (field 2) may hold blanks and parentheses, so the fields
// are counted from its last ')'.
std::string StartTime(long pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  const std::string stat = ReadLine(path);
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int i = 3; i <= 22; ++i) {
    if (!(fields >> field)) return {};
    // Field 3, the state: a zombie (ended, its status not yet collected by
    // its parent) or a dead process runs no more.
    if (i == 3 && (field == "Z" || field == "X" || field == "x")) return {};
  }
  return field;
}

// The tag this process wrote, when the stored owner value is a REG_SZ tag.
bool ReadOwner(const SettingRow& row, std::string* tag) {
  RegValue v;
  if (CRegistryStore::Instance().ReadValue(nullptr, HKEY_CURRENT_USER, row.key, row.owner, &v) != ERROR_SUCCESS)
    return false;
  tag->assign(v.data.begin(), v.data.end());
  const size_t zero = tag->find('\0');
  if (zero != std::string::npos) tag->resize(zero);
  return true;
}

void Reset(const SettingRow& row) {
  auto& store = CRegistryStore::Instance();
  store.WriteDword(nullptr, HKEY_CURRENT_USER, row.key, row.name, 0);
  store.DeleteValue(nullptr, HKEY_CURRENT_USER, row.key, row.owner);
}

}  // namespace

const char* RunRequestKey(RunRequest request) { return Row(request).key; }
const char* RunRequestValue(RunRequest request) { return Row(request).name; }
const char* RunRequestOwnerValue(RunRequest request) { return Row(request).owner; }

std::string ProcessTag(long pid) {
  const std::string start = StartTime(pid);
  if (start.empty()) return {};
  // The boot id tells a process from one with the same number after a reboot.
  return std::to_string(pid) + " " + start + " " + ReadLine("/proc/sys/kernel/random/boot_id");
}

bool ProcessTagAlive(const std::string& tag) {
  long pid = 0;
  if (std::sscanf(tag.c_str(), "%ld", &pid) != 1 || pid <= 0) return false;
  return ProcessTag(pid) == tag;
}

RegResult SetRunRequest(RunRequest request) {
  const SettingRow& row = Row(request);
  return CRegistryStore::Instance().WriteValues(
      nullptr, HKEY_CURRENT_USER, row.key,
      {RegValue::Dword(row.name, row.requestValue), RegValue::String(row.owner, ProcessTag(::getpid()))});
}

RegResult ReadRunRequest(RunRequest request, uint32_t* value) {
  const SettingRow& row = Row(request);
  *value = 0;
  uint32_t stored = 0;
  const RegResult rc = CRegistryStore::Instance().ReadDword(nullptr, HKEY_CURRENT_USER, row.key, row.name, &stored);
  if (rc != ERROR_SUCCESS) return rc;
  std::string tag;
  if (ReadOwner(row, &tag) && !ProcessTagAlive(tag)) stored = 0;
  *value = stored;
  return rc;
}

bool OwnsRunRequest(RunRequest request) {
  std::string tag;
  return ReadOwner(Row(request), &tag) && tag == ProcessTag(::getpid());
}

void ResetStaleRunRequests() {
  for (RunRequest r : {RunRequest::kReadOnly, RunRequest::kLandscape}) {
    const SettingRow& row = Row(r);
    std::string tag;
    if (ReadOwner(row, &tag) && !ProcessTagAlive(tag)) Reset(row);
  }
}

void ResetOwnRunRequests() {
  const std::string self = ProcessTag(::getpid());
  for (RunRequest r : {RunRequest::kReadOnly, RunRequest::kLandscape}) {
    const SettingRow& row = Row(r);
    std::string tag;
    const bool tagged = ReadOwner(row, &tag);
    if (tagged ? (tag == self || !ProcessTagAlive(tag)) : r == RunRequest::kReadOnly) Reset(row);
  }
}

}  // namespace tv
