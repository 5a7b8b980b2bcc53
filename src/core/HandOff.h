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

#include "core/RegistryKeys.h"

namespace tv {

class CTVEdit32CommandLineInfo;  // core/CommandLineInfo.h

// The block (kHandOffKey and its value names) is in core/RegistryKeys.h. Its
// strings are taken through a 320-byte buffer: at most 319 characters.
inline constexpr std::size_t kHandOffTextMax = kHandOffStringBuffer - 1;

// Walks this instance's own start-up command line into the given record, with
// the same option handling as at start-up (so -L and -R write their values
// again, -D, -O and -T set their flags and texts again); normally
// [&](CTVEdit32CommandLineInfo& r) { ParseCommandLine(r, argc, argv); }.
using CommandLineWalk = std::function<void(CTVEdit32CommandLineInfo&)>;

// Processes a record as a shell request (open, print, ...); the result is
// not looked at by the hand-off.
using ShellCommandProcessor = std::function<bool(CTVEdit32CommandLineInfo&)>;

enum class HandOffOutcome {
  kNoRequest,      // nothing waiting (CommandProcessed non-zero, absent or unreadable)
  kNotReady,       // a request waits but there is no main window (or it is closing): left waiting
  kNotTaken,       // a request waits but CommandProcessed = 1 could not be written:
                   // it is left alone rather than processed again on every tick
  kTaken,          // the request was taken: CommandProcessed is 1 and the record is built
};

// One look at the hand-off block. When a request waits and mainWindowReady is
// true: writes CommandProcessed = 1 before reading anything else, copies the
// three flags and the four strings (cut at 319 characters) into the record,
// walks the instance's own command line into it, and turns the action "new
// document" into "nothing". The record then holds what to process: its
// action carries over from one request to the next (nothing resets it).
HandOffOutcome TakeHandOffRequest(bool mainWindowReady, CTVEdit32CommandLineInfo& record,
                                  const CommandLineWalk& walkOwnCommandLine);

// The timer's hand-off part: TakeHandOffRequest, then, when a request was
// taken, process the record. Run by the main frame's timer after the clock.
HandOffOutcome PollHandOffRequest(bool mainWindowReady, CTVEdit32CommandLineInfo& record,
                                  const CommandLineWalk& walkOwnCommandLine,
                                  const ShellCommandProcessor& process);

// The process-wide variable the poll reads CommandProcessed (and the three
// flags) into; it keeps its last value between polls.
std::uint32_t HandOffFlagVariable();

}  // namespace tv
