// The store writes of a run's end under one budget. Closing the viewer writes
// the window placement, the recent-file list, the view's settings and the
// reset of the one-run requests; with the store locked by another program each
// of them would wait its own interface timeout, one after the other. Here they
// share one wait, and what the lock kept out is said once and kept in a file
// beside the store, which the next start-up writes in before it reads any
// setting.
//
// The one-run requests (-R, -L) are not kept: their owner tag names a process
// that has ended, and the next start-up resets them for that reason alone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/RegistryStore.h"

namespace tv {

class ExitWrites {
 public:
  // From now on every store call of this thread waits for a lock at most
  // until `budgetMs` milliseconds from now, all of them together.
  explicit ExitWrites(int budgetMs);
  ~ExitWrites();
  ExitWrites(const ExitWrites&) = delete;
  ExitWrites& operator=(const ExitWrites&) = delete;

  // The writes the lock kept out so far (the last of each value only).
  const std::vector<CRegistryStore::RefusedWrite>& refused() const { return refused_; }

  // Keeps what a next run should write and returns the one message that says
  // what was not written ("" when everything was); `ownRunRequests`: this
  // run set a one-run request, whose reset may be among them. Ends the
  // recording.
  std::string Finish(bool ownRunRequests = false);

 private:
  std::unique_ptr<StoreWaitLimit> limit_;
  CRegistryStore::RefusedWriteHook previous_;
  std::vector<CRegistryStore::RefusedWrite> refused_;
  bool finished_ = false;
};

// The file beside the per-user store that holds writes kept for the next run.
std::string KeptWritesFile();

// Adds `writes` to the kept ones (a later write of a value replaces the
// earlier one), written whole to a temporary file and renamed into place.
// False with the reason in `error` when the file could not be written.
bool KeepWrites(const std::vector<CRegistryStore::RefusedWrite>& writes, std::string* error);

// The kept writes, in order; an unreadable or foreign file gives none.
std::vector<CRegistryStore::RefusedWrite> ReadKeptWrites();

// Start-up: stores the kept writes, in order, and removes the file once every
// one is stored or refused for good (a store still locked leaves it for the
// next start). The number of writes stored.
int WriteKeptWrites();

}  // namespace tv
