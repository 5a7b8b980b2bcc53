// Taking a hand-off request from the per-user store.
#include "core/HandOff.h"

#include "core/CommandLineInfo.h"
#include "core/RegistryStore.h"

#include <string>

namespace tv {

namespace {

// Read into on every poll and left as it is between polls.
std::uint32_t g_flag = 0;

void ReadFlagInto(CRegistryStore& store, const char* name, int& field) {
  store.ReadDword(nullptr, HKEY_CURRENT_USER, kHandOffKey, name, &g_flag);
  field = static_cast<int>(g_flag);
}

void ReadTextInto(CRegistryStore& store, const char* name, std::string& field) {
  char buffer[kHandOffStringBuffer];
  store.ReadString(nullptr, HKEY_CURRENT_USER, kHandOffKey, name, buffer, sizeof buffer);
  buffer[kHandOffTextMax] = '\0';
  field = buffer;
}

}  // namespace

std::uint32_t HandOffFlagVariable() { return g_flag; }

HandOffOutcome TakeHandOffRequest(bool mainWindowReady, CTVEdit32CommandLineInfo& record,
                                  const CommandLineWalk& walkOwnCommandLine) {
  CRegistryStore& store = CRegistryStore::Instance();
  const RegResult rc =
      store.ReadDword(nullptr, HKEY_CURRENT_USER, kHandOffKey, kHandOffCommandProcessed, &g_flag);
  if (rc != ERROR_SUCCESS || g_flag != 0) return HandOffOutcome::kNoRequest;
  if (!mainWindowReady) return HandOffOutcome::kNotReady;

  // Mark the request taken before reading anything of it, so that it is taken
  // once even when what follows fails. A mark that cannot be stored would have
  // the request processed again on every tick: leave it for the writer to see.
  g_flag = 1;
  if (store.WriteDword(nullptr, HKEY_CURRENT_USER, kHandOffKey, kHandOffCommandProcessed, 1) !=
      ERROR_SUCCESS) {
    return HandOffOutcome::kNotTaken;
  }

  ReadFlagInto(store, kHandOffShowSplash, record.m_bShowSplash);
  ReadFlagInto(store, kHandOffRunEmbedded, record.m_bRunEmbedded);
  ReadFlagInto(store, kHandOffRunAutomated, record.m_bRunAutomated);
  ReadTextInto(store, kHandOffFileName, record.m_strFileName);
  ReadTextInto(store, kHandOffPrinterName, record.m_strPrinterName);
  ReadTextInto(store, kHandOffDriverName, record.m_strDriverName);
  ReadTextInto(store, kHandOffPortName, record.m_strPortName);

  // The instance's own start-up line decides the action (and reapplies its
  // options); the block only supplies the texts and flags.
  if (walkOwnCommandLine) walkOwnCommandLine(record);
  if (record.m_nShellCommand == CCommandLineInfo::FileNew)
    record.m_nShellCommand = CCommandLineInfo::FileNothing;
  return HandOffOutcome::kTaken;
}

HandOffOutcome PollHandOffRequest(bool mainWindowReady, CTVEdit32CommandLineInfo& record,
                                  const CommandLineWalk& walkOwnCommandLine,
                                  const ShellCommandProcessor& process) {
  const HandOffOutcome outcome = TakeHandOffRequest(mainWindowReady, record, walkOwnCommandLine);
  if (outcome == HandOffOutcome::kTaken && process) process(record);
  return outcome;
}

}  // namespace tv
