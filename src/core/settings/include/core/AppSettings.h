// The application's lasting preferences and the flags and texts that the command
// line sets, without any display: the Qt application object owns one instance and
// forwards its accessors to it. Every value the program keeps under its own keys is
// one row of the settings table (SettingRows): key, value name, the value a failed
// read gives and what the load makes of a stored value. LoadSettings and every
// setter walk that table; nothing else names these values. Settings are read once,
// at construction, and each setter writes its value back at once.
#pragma once

#include <cstdint>
#include <string>

#include "core/DocPrefs.h"
#include "core/RegistryStore.h"
#include "core/SettingsTable.h"

namespace tv {

// The product filter: which report kinds the File Open dialog offers and which
// installation the help lookup looks at.
inline constexpr int32_t kProductFilterAll = 0;        // "ALL"
inline constexpr int32_t kProductFilterTV2000 = 1;     // second-generation product
inline constexpr int32_t kProductFilterKPV = 2;        // capital-cost product
inline constexpr int32_t kProductFilterSuiteVersion = 1999;  // set by the "A:" option

// Texts of the application live in 260-byte buffers: at most this many characters.
inline constexpr size_t kMaxTextChars = 259;

// A number of the profile: its default when missing, kept within its row's limits.
int ReadProfileValue(ProfileValue id);
bool WriteProfileValue(ProfileValue id, int value);
// A text of the profile: its default when missing.
std::string ReadProfileText(ProfileValue id);
bool WriteProfileText(ProfileValue id, const char* text);

// What a document takes from the application's settings when it is created
// and opened.
struct DocumentDefaults {
  int orientation = 0;        // the print orientation new documents start with
  Rect margins;               // thousandths of an inch
  bool openReadOnly = false;  // documents open read-only
  int32_t splitSizeMb = 100;  // project reports larger than this open in split mode
};

class CAppSettings {
 public:
  // Creates the application-wide print preferences (registered as the instance new
  // documents copy from, when none is registered yet), resets the one-run requests
  // of runs that have ended without doing so, and runs LoadSettings.
  CAppSettings();
  // Destroys the print preferences, then resets this run's `-R` and `-L`
  // requests (core/RunRequests.h): they last for one run only.
  ~CAppSettings();

  CAppSettings(const CAppSettings&) = delete;
  CAppSettings& operator=(const CAppSettings&) = delete;

  // Reads every setting from the registry, applying the defaults and writing back
  // those that the setters store (OpenChildMaximized, OpenReadOnly, OpenMaximized,
  // the four margins, SplitSize, FitToSheet). Orientation and PrintCopies are only read.
  void LoadSettings();
  // Whether the last load met a store locked by another program past its short
  // wait: the settings it could not read have their defaults, and none was written back.
  bool LoadMetBusyStore() const { return m_bLoadBusy; }

  // Print defaults, held in the application-wide CDocPrefs. Each setter changes
  // memory first, then writes the registry and returns the write's result code.
  int GetOrientation() const;
  RegResult SetOrientation(int orientation);
  int GetPrintCopies() const;
  RegResult SetPrintCopies(int copies);
  Rect GetMargins() const;
  RegResult SetMargins(const Rect& margins);  // left, top, right, bottom in that order
  // "Fit report page to sheet" (CDocPrefs::m_bFitToSheet): 1 or 0.
  uint8_t GetFitToSheet() const;
  RegResult SetFitToSheet(uint8_t fit);

  uint8_t GetOpenReadOnly() const { return m_bOpenReadOnly; }
  RegResult SetOpenReadOnly(uint8_t flag);
  uint8_t GetOpenMaximized() const { return m_bOpenMaximized; }
  RegResult SetOpenMaximized(uint8_t flag);
  uint8_t GetOpenChildMaximized() const { return m_bOpenChildMaximized; }
  RegResult SetOpenChildMaximized(uint8_t flag);
  // Megabytes; project reports larger than this open in split mode.
  int32_t GetSplitSize() const { return m_nSplitSize; }
  RegResult SetSplitSize(int32_t megabytes);
  // Never stored.
  int32_t GetProductFilter() const { return m_nProductFilter; }
  void SetProductFilter(int32_t filter) { m_nProductFilter = filter; }

  // The application-wide print preferences (owned).
  CDocPrefs* GetDocPrefs() const { return m_pDocPrefs; }

  // What new documents start from (see DocumentDefaults).
  DocumentDefaults GetDocumentDefaults() const;
  // The one-run requests as they stand in the store now (another program may
  // have written them before a hand-off): `-L` asks for landscape documents
  // (ParamDocOrientation 2), `-R` for read-only ones (ParamDocOpenReadOnly not
  // 0). A request whose writer has ended, or that cannot be read, is not there.
  bool LandscapeRequested() const;
  bool ReadOnlyRequested() const;

  // `-D`: the debug log is written.
  bool GetDebug() const { return m_bDebug != 0; }
  void SetDebug(bool on) { m_bDebug = on ? 1 : 0; }
  // `-O`: the File Open dialog is shown at start-up.
  bool GetShowOpenDialog() const { return m_bOpenDialog != 0; }
  void SetShowOpenDialog(bool on) { m_bOpenDialog = on ? 1 : 0; }

  // "A:<version>": the suite version text (cut to 259 characters).
  const std::string& GetSuiteVersion() const { return m_strSuiteVersion; }
  void SetSuiteVersion(const char* text);

  // `-T<title>`: the title the next document takes (cut to 259 characters).
  const std::string& GetPendingTitle() const { return m_strPendingTitle; }
  void SetPendingTitle(const char* title);
  bool HasPendingTitle() const { return !m_strPendingTitle.empty(); }
  // Returns the pending title and clears it: the first document to set its title
  // consumes it.
  std::string TakePendingTitle();

  // The last path chosen in the File Open dialog (cut to 259 characters).
  const std::string& GetChosenFileName() const { return m_strChosenFileName; }
  void SetChosenFileName(const char* path);

  // Appends `message` to the debug log when the debug flag is on.
  void WriteLog(const char* message) const;

 private:
  // Puts a row's value where memory holds it: the print values in the
  // application-wide CDocPrefs, the others in members.
  void Hold(Setting id, uint32_t value);
  // Holds the value, then writes it under the row's key and name.
  RegResult Store(Setting id, uint32_t value);

  bool m_bLoadBusy = false;
  uint8_t m_bDebug = 0;
  uint8_t m_bOpenMaximized = 0;
  uint8_t m_bOpenChildMaximized = 0;
  uint8_t m_bOpenReadOnly = 0;
  uint8_t m_bOpenDialog = 0;
  std::string m_strChosenFileName;
  std::string m_strSuiteVersion;
  std::string m_strPendingTitle;
  CDocPrefs* m_pDocPrefs = nullptr;
  int32_t m_nProductFilter = 0;
  int32_t m_nSplitSize = 0;
};

// Cuts `text` (null reads as "") to at most `maxChars` characters.
std::string CutText(const char* text, size_t maxChars = kMaxTextChars);

}  // namespace tv
