// The hand-off: another program (the suite, or `tvreg handoff`) leaves a
// request to open a report in the per-user store under
// Software\TAVORA\TVEdit32\cmdInfo and clears CommandProcessed; the running
// instance looks at that block on every tick of the main frame's timer 1966
// and takes the request. This file is the display-free half: taking the
// request and building the record to process. Opening the report is the
// caller's (the application's shell-command processing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/RegistryKeys.h"
#include "core/RegistryStore.h"

namespace tv {

class CTVEdit32CommandLineInfo;  // core/CommandLineInfo.h

// The block (kHandOffKey and its value names) is in core/RegistryKeys.h. Its
// strings are taken through a 320-byte buffer: at most 319 characters.
inline constexpr std::size_t kHandOffTextMax = kHandOffStringBuffer - 1;

// How long one take may wait for another process's lock on the store before
// it gives up until the next tick: short enough never to be felt in the window.
inline constexpr int kHandOffWaitMs = 25;

// Processes a record as a shell request (open, print, ...).
using ShellCommandProcessor = std::function<bool(CTVEdit32CommandLineInfo&)>;
// Tells the user why a request was refused (a message box in the viewer).
using HandOffRefusal = std::function<void(const std::string& message)>;

enum class HandOffOutcome {
  kNoRequest,  // nothing waiting (CommandProcessed non-zero, absent or unreadable),
               // or another instance took it first
  kNotReady,   // a request waits but there is no main window (or it is closing): left waiting
  kBusy,       // the store is locked by another process: left waiting for the next tick
  kNotTaken,   // a request waits but CommandProcessed = 1 could not be written:
               // it is left alone rather than processed again on every tick
  kTaken,      // the request was taken: CommandProcessed is 1 and the record is built
  kRefused,    // the request was taken but names no report or a text too long to take
               // whole: nothing is opened, and the message says why
};

// One look at the hand-off block. When a request waits and mainWindowReady is
// true, reads the block and marks it taken (CommandProcessed = 1, the writer's
// RequestId moved to TakenRequestIds) in one transaction, so that a request is
// taken exactly once however many writers and instances share the store.
// Copies the three flags and the four texts into the record and asks for the
// report to be opened: a hand-off opens the report it names, whatever this
// instance's own command line was. A request whose report path is empty, or
// any of whose texts is longer than 319 characters, is refused: `*refusal`
// gets the message and the record is left alone (a cut path could name
// another, existing file). Never waits on a locked store longer than
// kHandOffWaitMs.
HandOffOutcome TakeHandOffRequest(bool mainWindowReady, CTVEdit32CommandLineInfo& record,
                                  std::string* refusal);

// The timer's hand-off part: TakeHandOffRequest, then `process` for a taken
// request or `refuse` for a refused one. Run by the main frame's timer after
// the clock.
HandOffOutcome PollHandOffRequest(bool mainWindowReady, CTVEdit32CommandLineInfo& record,
                                  const ShellCommandProcessor& process,
                                  const HandOffRefusal& refuse);

// Whether a viewer is running that takes requests from this store (a line of
// ViewerProcesses names a live process), and how many requests wait for it:
// the one in the block (CommandProcessed = 0) and every live line of
// QueuedRequests. Both read only `block`, the values of the key as they are.
bool HandOffViewerAlive(const std::vector<RegValue>& block);
// Whether the block holds a request waiting to be taken: CommandProcessed is
// present and reads as the number 0 (at most four bytes, of any type).
bool HandOffRequestWaiting(const std::vector<RegValue>& block);
int HandOffRequestsQueued(const std::vector<RegValue>& block);

// A list value of process tags (ViewerProcesses, QueuedRequests) with `tag`
// added (`add`) or taken out, and the lines of ended processes dropped.
RegValue HandOffTagList(const char* name, const RegValue* list, const std::string& tag, bool add);

// This process as a viewer that takes requests (on), or no more (off). False
// when the store could not be written now (a caller tries again later).
bool RegisterHandOffViewer(bool on);

// The process-wide variable the poll reads CommandProcessed (and the three
// flags) into; it keeps its last value between polls.
std::uint32_t HandOffFlagVariable();

}  // namespace tv
