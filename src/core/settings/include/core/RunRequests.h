// The command line's one-run requests: `-R` stores ParamDocOpenReadOnly = 1 and
// `-L` stores ParamDocOrientation = 2, and every document created while they are
// set follows them. They must not outlive the run that asked for them, even when
// that run is killed or crashes, yet a program that writes one of the values on
// purpose (before a hand-off, say) must keep it.
//
// The rule: the viewer writes an owner tag beside each value it sets
// (ParamDocOpenReadOnlyOwner, ParamDocOrientationOwner: REG_SZ "pid start-time
// boot-id" of the writing process). A value with a tag lasts as long as that
// process: its own normal or signalled end resets it, and once the process is
// gone every reader takes the value as unset and the next start-up resets it.
// A value without a tag was written by another program and is honoured as it
// stands; ParamDocOpenReadOnly is still reset at the viewer's end, as before.
#pragma once

#include <cstdint>
#include <string>

#include "core/RegistryStore.h"

namespace tv {

enum class RunRequest {
  kReadOnly,   // -R: Settings\ParamDocOpenReadOnly = 1
  kLandscape,  // -L: PageSetup\ParamDocOrientation = 2
};

// The key, value name and owner-tag name of a request.
const char* RunRequestKey(RunRequest request);
const char* RunRequestValue(RunRequest request);
const char* RunRequestOwnerValue(RunRequest request);

// Sets the request for this process: the value and this process's owner tag,
// in one transaction.
RegResult SetRunRequest(RunRequest request);

// Reads the value as documents see it: 0 when it is missing, unreadable or
// owned by a process that has ended. Returns the read's result code.
RegResult ReadRunRequest(RunRequest request, uint32_t* value);

// Whether the stored request carries this process's own owner tag.
bool OwnsRunRequest(RunRequest request);

// Start-up: resets every request whose owner has ended (killed, crashed).
void ResetStaleRunRequests();

// The end of this run: resets the requests this process owns, and an untagged
// ParamDocOpenReadOnly; a request owned by another running instance stays.
void ResetOwnRunRequests();

// "pid start-time boot-id" of a process ("" when it does not exist), and
// whether the process that a tag names is still the same running process.
std::string ProcessTag(long pid);
bool ProcessTagAlive(const std::string& tag);

}  // namespace tv
