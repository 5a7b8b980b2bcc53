// Registry key paths and value names that the program and the programs around it
// share. All keys are under HKEY_CURRENT_USER.
#pragma once

namespace tv {

// Application settings and the options' one-shot document defaults.
inline constexpr const char* kSettingsKey = "Software\\TAVORA\\TVEdit32\\Settings";
inline constexpr const char* kPageSetupKey = "Software\\TAVORA\\TVEdit32\\PageSetup";
// Under kSettingsKey: the name of the last damaged store file (moved aside as
// "user.db.corrupt-...") that the user was told of.
inline constexpr const char* kMovedAsideToldValue = "MovedAsideStoreTold";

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
// Beyond the block's documented values: a writer may name its request with a
// RequestId text (one line). The instance that takes the request removes
// RequestId and puts it first in TakenRequestIds (the ids of the last
// kHandOffTakenIdsKept requests taken, one a line) in the same transaction that
// sets CommandProcessed = 1, so a waiting writer knows that its own request,
// and not another one, was taken. A writer that gives up on its request sets
// CommandProcessed = 2 (withdrawn).
inline constexpr const char* kHandOffRequestId = "RequestId";
inline constexpr const char* kHandOffTakenRequestIds = "TakenRequestIds";
inline constexpr int kHandOffTakenIdsKept = 32;
// Also beyond them, so that a writer that gives up can tell a busy viewer from
// none: ViewerProcesses holds a line for each running instance that takes
// requests, QueuedRequests one for each writer waiting to write its request
// (the process tag of core/RunRequests.h: "pid start-time boot-id"). Lines
// of processes that have ended count for nothing and are dropped by the next
// writer of the list.
inline constexpr const char* kHandOffViewerProcesses = "ViewerProcesses";
inline constexpr const char* kHandOffQueuedRequests = "QueuedRequests";
inline constexpr unsigned kHandOffTaken = 1;
inline constexpr unsigned kHandOffWithdrawn = 2;
// A hand-off string is taken through a buffer of this many bytes (319 characters).
inline constexpr int kHandOffStringBuffer = 320;

// The framework profile key (company "Norvane", application "TVEdit32").
inline constexpr const char* kProfileKey = "Software\\Norvane\\TVEdit32";

}  // namespace tv
