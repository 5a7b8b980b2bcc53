// The application's settings and their registry values.
#include "core/AppSettings.h"

#include "core/DebugLog.h"
#include "core/Profile.h"
#include "core/RegistryKeys.h"
#include "core/RunRequests.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace tv {

namespace {

// Set while the load met a locked store: the defaults it then uses must not be
// written back over the values it could not read.
thread_local bool t_holdWrites = false;

// Keeps the application's settings, most of them in a CDocPrefs and the rest in members, and
// mirrors each as a DWORD under its row's key in the per-user registry store; the profile values
// go through the framework profile functions instead. LoadSettings reads every row except the run
// requests (rows with an owner) under one shared wait limit, then applies each through Hold, and
// only then writes back the rows marked loadWritesBack. A read that meets a locked store sets a
// thread-local flag, and while it is set WriteSetting refuses every write. The flag is cleared
// when the load ends. The setters change the in-memory value first and then write it.
bool IsRunRequest(const SettingRow& row) { return row.owner != nullptr; }

// The flag is thread-local, so only writes on the loading thread are refused. Returning ERROR_BUSY
// without touching the store keeps a fallback from replacing a value that was never read.
RegResult WriteSetting(const SettingRow& row, uint32_t value) {
  if (t_holdWrites) return ERROR_BUSY;
  return CRegistryStore::Instance().WriteDword(nullptr, HKEY_CURRENT_USER, row.key, row.name, value);
}

// The value the program takes for a row: the stored one through the row's
// check, or the row's fallback when the read fails.
uint32_t ReadSetting(const SettingRow& row) {
  uint32_t stored = 0;
  const RegResult rc = CRegistryStore::Instance().ReadDword(nullptr, HKEY_CURRENT_USER, row.key, row.name, &stored);
  // Only a busy store holds the writes. A missing value (2) or one of more than four bytes (234)
  // just yields the fallback, and that fallback may still be written back.
  if (rc == ERROR_BUSY) t_holdWrites = true;
  if (rc != ERROR_SUCCESS) return row.fallback;
  // The check applies only to a stored value, never to the fallback. Without a check the raw DWORD
  // is taken as it is.
  return row.check ? row.check(stored) : stored;
}

// All reads of the load together wait at most this long for a locked store.
constexpr int kLoadWaitMs = 300;

}  // namespace

// A null text gives "". Longer text is cut to maxChars bytes, so "abcdef" with maxChars 3 becomes
// "abc".
std::string CutText(const char* text, size_t maxChars) {
  std::string s = text ? text : "";
  if (s.size() > maxChars) s.resize(maxChars);
  return s;
}

CAppSettings::CAppSettings() {
  m_pDocPrefs = new CDocPrefs(static_cast<const CDocPrefs*>(nullptr));
  // Only the first instance registers as application-wide; a later one leaves the existing
  // registration in place.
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
  // The 300 ms covers all reads of the load together. Once it has passed, every further read
  // returns ERROR_BUSY at once and sets the hold.
  StoreWaitLimit limit(kLoadWaitMs);
  t_holdWrites = false;
  // Runs on every exit from the load. It records the busy load in m_bLoadBusy, which is not
  // cleared here, and clears the flag so that later setters write normally.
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
  // Every value is read before any is written back: when the store turns out
  // to be locked, none of the defaults goes over a value that was not read.
  const SettingRow* rows = SettingRows();
  constexpr size_t kRowCount = static_cast<size_t>(Setting::kCount);
  // Entries for run-request rows stay 0.
  uint32_t values[kRowCount] = {};
  for (size_t i = 0; i < kRowCount; ++i)
    if (!IsRunRequest(rows[i])) values[i] = ReadSetting(rows[i]);
  for (size_t i = 0; i < kRowCount; ++i)
    if (!IsRunRequest(rows[i])) Hold(rows[i].id, values[i]);
  // During a hold each of these writes returns ERROR_BUSY without storing anything, and the
  // results are ignored.
  for (size_t i = 0; i < kRowCount; ++i)
    if (rows[i].loadWritesBack) WriteSetting(rows[i], values[i]);
}

int ReadProfileValue(ProfileValue id) {
  const ProfileRow& row = ProfileOf(id);
  // A missing value takes row.number, and the result is clamped either way: with min 0 and max
  // 100, a stored 250 reads as 100.
  return std::clamp(GetProfileInt(row.section, row.entry, row.number), row.min, row.max);
}

bool WriteProfileValue(ProfileValue id, int value) {
  const ProfileRow& row = ProfileOf(id);
  return WriteProfileInt(row.section, row.entry, value);
}

std::string ReadProfileText(ProfileValue id) {
  const ProfileRow& row = ProfileOf(id);
  return GetProfileString(row.section, row.entry, row.text);
}

bool WriteProfileText(ProfileValue id, const char* text) {
  const ProfileRow& row = ProfileOf(id);
  // A null text deletes the entry.
  return WriteProfileString(row.section, row.entry, text);
}

void CAppSettings::Hold(Setting id, uint32_t value) {
  Rect margins = m_pDocPrefs->GetMargins();
  // Margins are signed: a stored 0xFFFFFFF6 becomes -10.
  const auto i32 = static_cast<int32_t>(value);
  switch (id) {
    case Setting::kOrientation: m_pDocPrefs->SetOrientation(static_cast<int>(value)); return;
    case Setting::kPrintCopies: m_pDocPrefs->SetCopies(static_cast<int>(value)); return;
    case Setting::kOpenChildMaximized: m_bOpenChildMaximized = static_cast<uint8_t>(value); return;
    case Setting::kOpenReadOnly: m_bOpenReadOnly = static_cast<uint8_t>(value); return;
    case Setting::kOpenMaximized: m_bOpenMaximized = static_cast<uint8_t>(value); return;
    // Margin cases break instead of returning, so the copy of the margins with one field changed
    // is written back below.
    case Setting::kMarginLeft: margins.left = i32; break;
    case Setting::kMarginTop: margins.top = i32; break;
    case Setting::kMarginRight: margins.right = i32; break;
    case Setting::kMarginBottom: margins.bottom = i32; break;
    case Setting::kSplitSize: m_nSplitSize = i32; return;
    case Setting::kFitToSheet: m_pDocPrefs->m_bFitToSheet = value != 0 ? 1 : 0; return;
    default: return;
  }
  m_pDocPrefs->SetMargins(margins);
}

// The in-memory value changes even when the write fails or is held.
RegResult CAppSettings::Store(Setting id, uint32_t value) {
  Hold(id, value);
  return WriteSetting(SettingOf(id), value);
}

int CAppSettings::GetOrientation() const { return m_pDocPrefs->GetOrientation(); }

RegResult CAppSettings::SetOrientation(int orientation) {
  return Store(Setting::kOrientation, static_cast<uint32_t>(orientation));
}

int CAppSettings::GetPrintCopies() const { return m_pDocPrefs->CopiesOf(); }

RegResult CAppSettings::SetPrintCopies(int copies) {
  return Store(Setting::kPrintCopies, static_cast<uint32_t>(copies));
}

Rect CAppSettings::GetMargins() const { return m_pDocPrefs->GetMargins(); }

uint8_t CAppSettings::GetFitToSheet() const { return m_pDocPrefs->m_bFitToSheet; }

RegResult CAppSettings::SetFitToSheet(uint8_t fit) { return Store(Setting::kFitToSheet, fit != 0 ? 1 : 0); }

RegResult CAppSettings::SetMargins(const Rect& m) {
  // All four margins are set in memory here rather than through Hold.
  m_pDocPrefs->SetMargins(m);
  // All four are written even when one fails; the first failure is reported.
  RegResult rc = ERROR_SUCCESS;
  const std::pair<Setting, int32_t> kMargins[] = {{Setting::kMarginLeft, m.left},
                                                  {Setting::kMarginTop, m.top},
                                                  {Setting::kMarginRight, m.right},
                                                  {Setting::kMarginBottom, m.bottom}};
  for (const auto& [id, value] : kMargins) {
    const RegResult r = WriteSetting(SettingOf(id), static_cast<uint32_t>(value));
    if (rc == ERROR_SUCCESS) rc = r;
  }
  return rc;
}

RegResult CAppSettings::SetOpenReadOnly(uint8_t flag) { return Store(Setting::kOpenReadOnly, flag); }

RegResult CAppSettings::SetOpenMaximized(uint8_t flag) { return Store(Setting::kOpenMaximized, flag); }

RegResult CAppSettings::SetOpenChildMaximized(uint8_t flag) { return Store(Setting::kOpenChildMaximized, flag); }

RegResult CAppSettings::SetSplitSize(int32_t megabytes) {
  return Store(Setting::kSplitSize, static_cast<uint32_t>(megabytes));
}

DocumentDefaults CAppSettings::GetDocumentDefaults() const {
  DocumentDefaults d;
  d.orientation = GetOrientation();
  d.margins = GetMargins();
  d.openReadOnly = GetOpenReadOnly() != 0;
  d.splitSizeMb = GetSplitSize();
  return d;
}

bool CAppSettings::LandscapeRequested() const {
  uint32_t value = 0;
  // A landscape request counts only when its value equals the request value of the
  // kParamDocOrientation row.
  return ReadRunRequest(RunRequest::kLandscape, &value) == ERROR_SUCCESS &&
         value == SettingOf(Setting::kParamDocOrientation).requestValue;
}

bool CAppSettings::ReadOnlyRequested() const {
  uint32_t value = 0;
  return ReadRunRequest(RunRequest::kReadOnly, &value) == ERROR_SUCCESS && value != 0;
}

void CAppSettings::SetSuiteVersion(const char* text) { m_strSuiteVersion = CutText(text); }

void CAppSettings::SetPendingTitle(const char* title) { m_strPendingTitle = CutText(title); }

std::string CAppSettings::TakePendingTitle() {
  std::string title;
  // The swap leaves the member empty, so a title is taken only once.
  title.swap(m_strPendingTitle);
  return title;
}

void CAppSettings::SetChosenFileName(const char* path) { m_strChosenFileName = CutText(path); }

void CAppSettings::WriteLog(const char* message) const { tv::WriteLog(GetDebug(), message); }

}  // namespace tv
