// Writing a user's file without ever leaving it half written: the bytes go to
// a temporary file in the target's folder, every write and the final flush to
// the disk are checked, and only then is the temporary file renamed over the
// target. Any failure (a full disk, a lost device, a cancel) removes the
// temporary file and leaves the target exactly as it was.
//
// The temporary file has no name while it is written (O_TMPFILE) where the
// file system allows: a process killed mid-write leaves nothing behind. It is
// linked under a name only to be renamed into place at once (or straight
// under the target's name when there is none to replace). Where the file
// system cannot do that, the temporary is a hidden file named
// ".NAME.tvsave-XXXXXX": it is removed when SIGINT, SIGTERM or SIGHUP end the
// process, and such files of ours left by a process that was killed outright
// are removed by a later save into the same folder once they are old.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tv {

class SafeFileWriter {
 public:
  // A temporary of ours left behind is taken as abandoned once it has not
  // been written for this long.
  static constexpr int kStaleSeconds = 15 * 60;

  // The system calls a writer makes, each null for the system's own. A test
  // hands the writer failing stand-ins (a disk that fills up, a flush that
  // fails) or a file system without unnamed temporary files.
  using WriteFn = ssize_t (*)(int fd, const void* data, size_t size);
  using SyncFn = int (*)(int fd);
  struct FileCalls {
    WriteFn write = nullptr;         // write(2)
    SyncFn sync = nullptr;           // fsync(2)
    bool unnamedTemporaries = true;  // false: always a named temporary file
  };

  SafeFileWriter() = default;
  explicit SafeFileWriter(const FileCalls& calls) : m_calls(calls) {}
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
  // Bytes written so far through Write.
  int64_t Written() const { return m_written; }
  // The temporary file's descriptor while one is open (-1 otherwise), opened
  // for reading and writing: a caller may read back what it wrote.
  int Fd() const { return m_fd; }
  // A path that opens the temporary file for a library that writes only to
  // file names (it writes the bytes there itself; Write is then not used).
  std::string WritePath() const;
  // True when the open temporary file has no name in the folder.
  bool Unnamed() const { return m_fd >= 0 && m_tempPath.empty(); }
  // The named temporary file's path while one is open; empty for an unnamed one.
  const std::string& TempPath() const { return m_tempPath; }

  // A new file in `folder` with no name (O_TMPFILE), read and write, that
  // can be linked in under a name through LinkPath: its descriptor, or -1
  // where the file system or /proc does not allow that.
  static int OpenUnnamed(const std::string& folder);
  // The path that names an open descriptor's file (/proc/self/fd/N).
  static std::string LinkPath(int fd);

 private:
  bool Fail(int error);
  bool OpenNamed();
  void Forget();

  FileCalls m_calls;
  std::string m_target;
  std::string m_tempPath;
  int m_fd = -1;
  int m_slot = -1;  // the temporary's place in the list a fatal signal clears
  int m_error = 0;
  int64_t m_written = 0;
};

}  // namespace tv
