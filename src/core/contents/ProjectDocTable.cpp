// The project document table. Slots are handed out in order and never reused.
#include "core/ProjectDocTable.h"

namespace tv {

// Appends under the mutex and returns the new slot's index, so indices follow the order of
// registration; the same table registered twice gets two slots.
int32_t ProjectDocTable::Register(SectionTable* table) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (slots_.capacity() < static_cast<std::size_t>(kInitialSlots)) slots_.reserve(kInitialSlots);
  slots_.push_back(table);
  return static_cast<int32_t>(slots_.size()) - 1;
}

// Nulls the slot but keeps it, so later indices stay valid; a negative or out-of-range slot is
// ignored.
void ProjectDocTable::Release(int32_t slot) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (slot >= 0 && static_cast<std::size_t>(slot) < slots_.size()) slots_[static_cast<std::size_t>(slot)] = nullptr;
}

// Null both for an out-of-range slot and for a released one.
SectionTable* ProjectDocTable::Find(int32_t slot) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size()) return nullptr;
  return slots_[static_cast<std::size_t>(slot)];
}

// Released slots still count, since they are never removed.
int32_t ProjectDocTable::count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int32_t>(slots_.size());
}

// Drops every slot, so the next Register hands out slot 0 again.
void ProjectDocTable::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  slots_.clear();
}

// A function-local static: one table for the process, built on the first call.
ProjectDocTable& ProjectDocs() {
  static ProjectDocTable table;
  return table;
}

}  // namespace tv
