// Writing a user's file without ever leaving it half written: the bytes go to
// a temporary file beside the target, every write and the final flush to the
// disk are checked, and only then is the temporary file renamed over the
// target. Any failure (a full disk, a lost device, a cancel) removes the
// temporary file and leaves the target exactly as it was.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tv {

class SafeFileWriter {
 public:
  SafeFileWriter() = default;
  // Discards an unfinished write (as Abort).
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Creates the temporary file in the target's folder. False (with Error())
  // when the folder cannot take a new file.
  bool Open(const std::string& targetPath);
  // Appends bytes; false at the first byte the system did not take.
  bool Write(const char* data, size_t size);
  // Flushes the data to the disk, closes the file, gives it the target's
  // permission bits (or the usual ones for a new file) and renames it into
  // place. False when any of that fails; the target is then untouched.
  bool Commit();
  // Removes the temporary file; the target is untouched.
  void Abort();

  // The system's error number of the first failure (0 while none).
  int Error() const { return m_error; }
  // Bytes written so far.
  int64_t Written() const { return m_written; }
  // The temporary file's path while one is open (tests look for leftovers).
  const std::string& TempPath() const { return m_tempPath; }

  // Tests put failing stand-ins for write(2) and fsync(2) here (null: the
  // system's own). Returns the previous ones.
  using WriteFn = ssize_t (*)(int fd, const void* data, size_t size);
  using SyncFn = int (*)(int fd);
  static WriteFn SetWriteFunctionForTest(WriteFn fn);
  static SyncFn SetSyncFunctionForTest(SyncFn fn);

 private:
  bool Fail(int error);

  std::string m_target;
  std::string m_tempPath;
  int m_fd = -1;
  int m_error = 0;
  int64_t m_written = 0;
};

}  // namespace tv
