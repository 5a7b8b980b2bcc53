// The project document table: every project document opened in the run, in
// order, by slot. Slots are never given back or reused; the table grows past
// its first 100 slots. A section of an open project report is named by the
// cookie slot * 1000 + section index (see SplitMode.h).
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "core/SectionTable.h"

namespace tv {

class ProjectDocTable {
 public:
  static constexpr int32_t kInitialSlots = 100;

  // Takes the next slot for `table` and returns its number (0, 1, 2 ...).
  int32_t Register(SectionTable* table);
  // Forgets the table of a slot (its document is being destroyed); the slot
  // stays used. Unknown slots are ignored.
  void Release(int32_t slot);
  // The table of a slot, or null when the slot is unused or released.
  SectionTable* Find(int32_t slot) const;
  // Number of slots used so far.
  int32_t count() const;
  // Empties the table (application start-up, tests).
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<SectionTable*> slots_;
};

// The application's one table: every project document registers its sections here.
ProjectDocTable& ProjectDocs();

}  // namespace tv
