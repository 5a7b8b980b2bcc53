// Another process holding the per-user store locked: a child that opens the
// store file, takes an exclusive lock (as a long write would) and keeps it until
// Release() or the object goes.
#pragma once

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace tv::test {

class StoreLocker {
 public:
  // Locks `file` (creating it when missing); returns once the lock is held.
  explicit StoreLocker(const std::string& file) {
    int ready[2], hold[2];
    if (pipe(ready) != 0 || pipe(hold) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(hold[1]);
      sqlite3* db = nullptr;
      char ok = 0;
      if (sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
          sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK)
        ok = 1;
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      char c;
      while (read(hold[0], &c, 1) > 0) {
      }
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      _exit(0);
    }
    close(ready[1]);
    close(hold[0]);
    hold_ = hold[1];
    char ok = 0;
    held_ = read(ready[0], &ok, 1) == 1 && ok == 1;
    close(ready[0]);
  }
  ~StoreLocker() { Release(); }
  StoreLocker(const StoreLocker&) = delete;
  StoreLocker& operator=(const StoreLocker&) = delete;

  bool held() const { return held_; }

  void Release() {
    if (hold_ >= 0) close(hold_);
    hold_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
    held_ = false;
  }

 private:
  pid_t pid_ = -1;
  int hold_ = -1;
  bool held_ = false;
};

}  // namespace tv::test
