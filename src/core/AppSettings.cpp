// The application's settings and their registry values.
#include "core/AppSettings.h"

#include "core/DebugLog.h"
#include "core/RegistryKeys.h"
#include "core/RunRequests.h"

#include <cstdio>

namespace tv {

namespace {

// Set while the load met a locked store: the defaults it then uses must not be
// written back over the values it could not read.
thread_local bool t_holdWrites = false;

RegResult WriteSetting(const char* key, const char* name, uint32_t value) {
  if (t_holdWrites) return ERROR_BUSY;
  return CRegistryStore::Instance().WriteDword(nullptr, HKEY_CURRENT_USER, key, name, value);
}

// A value read from a key: `start` when the read fails before the key opened, 0
// when the value is missing.
uint32_t ReadSetting(const char* key, const char* name, uint32_t start, RegResult* rc = nullptr) {
  uint32_t value = start;
  RegResult r = CRegistryStore::Instance().ReadDword(nullptr, HKEY_CURRENT_USER, key, name, &value);
  if (r == ERROR_BUSY) t_holdWrites = true;
  if (rc) *rc = r;
  return value;
}

// All reads of the load together wait at most this long for a locked store.
constexpr int kLoadWaitMs = 300;

}  // namespace

std::string CutText(const char* text, size_t maxChars) {
  std::string s = text ? text : "";
  if (s.size() > maxChars) s.resize(maxChars);
  return s;
}

CAppSettings::CAppSettings() {
  m_pDocPrefs = new CDocPrefs(static_cast<const CDocPrefs*>(nullptr));
  if (!CDocPrefs::AppWide()) CDocPrefs::SetAppWide(m_pDocPrefs);
  // A -R or -L of a run that was killed or crashed ends here.
  ResetStaleRunRequests();
  LoadSettings();
}

CAppSettings::~CAppSettings() {
  delete m_pDocPrefs;  // unregisters itself as the application-wide instance
  m_pDocPrefs = nullptr;
  ResetOwnRunRequests();
}

void CAppSettings::LoadSettings() {
  StoreWaitLimit limit(kLoadWaitMs);
  t_holdWrites = false;
  struct Release {
    CAppSettings* self;
    ~Release() {
      if (t_holdWrites) {
        self->m_bLoadBusy = true;
        std::fprintf(stderr,
                     "TVEdit32: warning: the settings store is locked by another program; "
                     "settings not read in time use their defaults\n");
      }
      t_holdWrites = false;
    }
  } release{this};
  m_pDocPrefs->SetOrientation(static_cast<int>(ReadSetting(kPageSetupKey, "Orientation", 0)));

  RegResult rc = ERROR_SUCCESS;
  uint32_t copies = ReadSetting(kSettingsKey, "PrintCopies", 0, &rc);
  m_pDocPrefs->SetCopies(rc == ERROR_SUCCESS ? static_cast<int>(copies) : 1);

  SetOpenChildMaximized(ReadSetting(kSettingsKey, "OpenChildMaximized", 0) != 0 ? 1 : 0);
  SetOpenReadOnly(ReadSetting(kSettingsKey, "OpenReadOnly", 0) != 0 ? 1 : 0);
  SetOpenMaximized(ReadSetting(kSettingsKey, "OpenMaximized", 0) != 0 ? 1 : 0);

  Rect margins;
  margins.left = static_cast<int32_t>(ReadSetting(kPageSetupKey, "MarginLeft", 0));
  margins.top = static_cast<int32_t>(ReadSetting(kPageSetupKey, "MarginTop", 0));
  margins.right = static_cast<int32_t>(ReadSetting(kPageSetupKey, "MarginRight", 0));
  margins.bottom = static_cast<int32_t>(ReadSetting(kPageSetupKey, "MarginBottom", 0));
  for (int32_t* m : {&margins.left, &margins.top, &margins.right, &margins.bottom})
    if (*m == 0) *m = 500;
  SetMargins(margins);

  int32_t split = static_cast<int32_t>(ReadSetting(kSettingsKey, "SplitSize", 0));
  SetSplitSize(split == 0 ? 100 : split);
}

int CAppSettings::GetOrientation() const { return m_pDocPrefs->GetOrientation(); }

RegResult CAppSettings::SetOrientation(int orientation) {
  m_pDocPrefs->SetOrientation(orientation);
  return WriteSetting(kPageSetupKey, "Orientation", static_cast<uint32_t>(orientation));
}

int CAppSettings::GetPrintCopies() const { return m_pDocPrefs->CopiesOf(); }

RegResult CAppSettings::SetPrintCopies(int copies) {
  m_pDocPrefs->SetCopies(copies);
  return WriteSetting(kSettingsKey, "PrintCopies", static_cast<uint32_t>(copies));
}

Rect CAppSettings::GetMargins() const { return m_pDocPrefs->GetMargins(); }

RegResult CAppSettings::SetMargins(const Rect& m) {
  m_pDocPrefs->SetMargins(m);
  // All four are written even when one fails; the first failure is reported.
  RegResult rc = ERROR_SUCCESS;
  const struct {
    const char* name;
    int32_t value;
  } kMargins[] = {{"MarginLeft", m.left}, {"MarginTop", m.top}, {"MarginRight", m.right},
                  {"MarginBottom", m.bottom}};
  for (const auto& margin : kMargins) {
    RegResult r = WriteSetting(kPageSetupKey, margin.name, static_cast<uint32_t>(margin.value));
    if (rc == ERROR_SUCCESS) rc = r;
  }
  return rc;
}

RegResult CAppSettings::SetOpenReadOnly(uint8_t flag) {
  m_bOpenReadOnly = flag;
  return WriteSetting(kSettingsKey, "OpenReadOnly", flag);
}

RegResult CAppSettings::SetOpenMaximized(uint8_t flag) {
  m_bOpenMaximized = flag;
  return WriteSetting(kSettingsKey, "OpenMaximized", flag);
}

RegResult CAppSettings::SetOpenChildMaximized(uint8_t flag) {
  m_bOpenChildMaximized = flag;
  return WriteSetting(kSettingsKey, "OpenChildMaximized", flag);
}

RegResult CAppSettings::SetSplitSize(int32_t megabytes) {
  m_nSplitSize = megabytes;
  return WriteSetting(kSettingsKey, "SplitSize", static_cast<uint32_t>(megabytes));
}

void CAppSettings::SetSuiteVersion(const char* text) { m_strSuiteVersion = CutText(text); }

void CAppSettings::SetPendingTitle(const char* title) { m_strPendingTitle = CutText(title); }

std::string CAppSettings::TakePendingTitle() {
  std::string title;
  title.swap(m_strPendingTitle);
  return title;
}

void CAppSettings::SetChosenFileName(const char* path) { m_strChosenFileName = CutText(path); }

void CAppSettings::WriteLog(const char* message) const { tv::WriteLog(GetDebug(), message); }

}  // namespace tv
