// Registry key paths and value names that the program and the programs around it
// share. All keys are under HKEY_CURRENT_USER.
#pragma once

namespace tv {

// Application settings and the options' one-shot document defaults.
inline constexpr const char* kSettingsKey = "Software\\TAVORA\\TVEdit32\\Settings";
inline constexpr const char* kPageSetupKey = "Software\\TAVORA\\TVEdit32\\PageSetup";

// The hand-off block that another program writes to have a report opened in the
// running instance; CommandProcessed = 0 means a request is waiting.
inline constexpr const char* kHandOffKey = "Software\\TAVORA\\TVEdit32\\cmdInfo";
inline constexpr const char* kHandOffCommandProcessed = "CommandProcessed";
inline constexpr const char* kHandOffShowSplash = "m_bShowSplash";
inline constexpr const char* kHandOffRunEmbedded = "m_bRunEmbedded";
inline constexpr const char* kHandOffRunAutomated = "m_bRunAutomated";
inline constexpr const char* kHandOffFileName = "m_strFileName";
inline constexpr const char* kHandOffPrinterName = "m_strPrinterName";
inline constexpr const char* kHandOffDriverName = "m_strDriverName";
inline constexpr const char* kHandOffPortName = "m_strPortName";
// A hand-off string is taken through a buffer of this many bytes (319 characters).
inline constexpr int kHandOffStringBuffer = 320;

// The framework profile key (company "Norvane", application "TVEdit32").
inline constexpr const char* kProfileKey = "Software\\Norvane\\TVEdit32";

}  // namespace tv
