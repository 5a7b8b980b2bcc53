// Compound-file reader: header, allocation table (through the header's list of
// table sectors and the extension sectors that continue it), directory stream.
// Nothing is loaded whole: table entries and directory entries are read as
// they are needed, one table sector cached, so a question costs a few small
// reads on a well-formed file and stays linear in the file's size on any other.
#include "core/CompoundFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace tv {

namespace {

constexpr uint32_t kMaxRegularSector = 0xFFFFFFFAu;
constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr uint32_t kNoStream = 0xFFFFFFFFu;  // absent sibling or child in the directory

constexpr size_t kHeaderSize = 512;
constexpr size_t kHeaderListCount = 109;  // table sector numbers held in the header
constexpr size_t kEntrySize = 128;        // one directory entry

constexpr uint8_t kTypeStream = 2;
constexpr uint8_t kTypeRoot = 5;

const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Random access to the container's bytes.
class Source {
 public:
  virtual ~Source() = default;
  virtual uint64_t Size() const = 0;
  // Reads up to `n` bytes at `offset`; returns the count read (short only at
  // the end of the data) or -1 on an error.
  virtual int64_t ReadAt(uint64_t offset, uint8_t* out, size_t n) const = 0;
};

class MemorySource final : public Source {
 public:
  MemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint64_t Size() const override { return m_size; }
  int64_t ReadAt(uint64_t offset, uint8_t* out, size_t n) const override {
    if (offset >= m_size) return 0;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(n, m_size - offset));
    std::memcpy(out, m_data + offset, count);
    return static_cast<int64_t>(count);
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
};

class FileSource final : public Source {
 public:
  FileSource(int fd, uint64_t size) : m_fd(fd), m_size(size) {}
  uint64_t Size() const override { return m_size; }
  int64_t ReadAt(uint64_t offset, uint8_t* out, size_t n) const override {
    size_t done = 0;
    while (done < n) {
      const ssize_t got = pread(m_fd, out + done, n - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return -1;
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
  }

 private:
  int m_fd;
  uint64_t m_size;
};

char FoldCase(uint32_t c) {
  return static_cast<char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
}

class Reader {
 public:
  explicit Reader(const Source& source) : m_source(source) {}

  bool HasStream(std::string_view name) {
    if (!ReadHeader()) return false;
    uint8_t entry[kEntrySize];
    if (!ReadEntry(0, entry) || entry[66] != kTypeRoot) return false;

    // Walk every node of the root storage's sibling tree (not into child
    // storages), without trusting the tree's order or shape.
    std::unordered_set<uint32_t> seen{0};
    std::vector<uint32_t> pending{Le32(entry + 76)};
    while (!pending.empty()) {
      const uint32_t id = pending.back();
      pending.pop_back();
      if (id > kMaxRegularSector || !seen.insert(id).second) continue;
      if (!ReadEntry(id, entry)) continue;
      if (entry[66] == kTypeStream && NameIs(entry, name)) return true;
      pending.push_back(Le32(entry + 68));  // left sibling
      pending.push_back(Le32(entry + 72));  // right sibling
    }
    return false;
  }

 private:
  bool ReadHeader() {
    uint8_t h[kHeaderSize];
    if (m_source.ReadAt(0, h, kHeaderSize) != static_cast<int64_t>(kHeaderSize)) return false;
    if (std::memcmp(h, kSignature, sizeof kSignature) != 0) return false;
    if (Le16(h + 28) != 0xFFFE) return false;  // byte order: always little-endian
    const uint16_t major = Le16(h + 26);
    const uint16_t shift = Le16(h + 30);
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) return false;
    m_sectorSize = uint32_t{1} << shift;

    // Sectors that lie (at least partly) in the file after the header sector.
    const uint64_t size = m_source.Size();
    const uint64_t sectors = size > m_sectorSize ? (size - 1) / m_sectorSize : 0;
    m_sectorCount = static_cast<uint32_t>(std::min<uint64_t>(sectors, kMaxRegularSector + 1ull));

    // The list of table sectors: first from the header, then from the chain of
    // extension sectors, each of which ends with the number of the next.
    const uint32_t tableSectors = Le32(h + 44);
    if (tableSectors == 0 || tableSectors > m_sectorCount) return false;
    m_tableSectors.reserve(std::min<size_t>(tableSectors, kHeaderListCount));
    for (size_t i = 0; i < kHeaderListCount && m_tableSectors.size() < tableSectors; ++i) {
      m_tableSectors.push_back(Le32(h + 76 + 4 * i));
    }
    uint32_t extension = Le32(h + 68);
    const uint32_t extensionCount = Le32(h + 72);
    std::vector<uint8_t> sector(m_sectorSize);
    const size_t perExtension = m_sectorSize / 4 - 1;
    for (uint32_t n = 0; n < extensionCount && n < m_sectorCount &&
                         m_tableSectors.size() < tableSectors && extension <= kMaxRegularSector;
         ++n) {
      if (!ReadSector(extension, sector.data())) break;
      for (size_t i = 0; i < perExtension && m_tableSectors.size() < tableSectors; ++i) {
        m_tableSectors.push_back(Le32(sector.data() + 4 * i));
      }
      extension = Le32(sector.data() + 4 * perExtension);
    }
    // Every table sector must be listed, and lie in the file.
    if (m_tableSectors.size() < tableSectors) return false;
    for (const uint32_t t : m_tableSectors) {
      if (t >= m_sectorCount) return false;
    }

    const uint32_t firstDirectory = Le32(h + 48);
    if (firstDirectory > kMaxRegularSector) return false;
    m_directory.push_back(firstDirectory);
    m_tableCache.resize(m_sectorSize);
    return true;
  }

  // Reads sector `s` whole; a last sector cut short by the end of the file
  // reads as zeros past the end.
  bool ReadSector(uint32_t s, uint8_t* out) const {
    if (s >= m_sectorCount) return false;
    const uint64_t offset = (static_cast<uint64_t>(s) + 1) * m_sectorSize;
    const int64_t got = m_source.ReadAt(offset, out, m_sectorSize);
    if (got <= 0) return false;
    std::memset(out + got, 0, m_sectorSize - static_cast<size_t>(got));
    return true;
  }

  // The sector after `s` in its chain, from the allocation table.
  bool Next(uint32_t s, uint32_t* next) {
    const uint32_t perSector = m_sectorSize / 4;
    const size_t index = s / perSector;
    if (s > kMaxRegularSector || index >= m_tableSectors.size()) return false;
    const uint32_t tableSector = m_tableSectors[index];
    if (tableSector >= m_sectorCount) return false;
    if (tableSector != m_cachedTableSector) {
      if (!ReadSector(tableSector, m_tableCache.data())) return false;
      m_cachedTableSector = tableSector;
    }
    *next = Le32(m_tableCache.data() + 4 * (s % perSector));
    return true;
  }

  // The sector that holds the k-th sector's worth of the directory stream,
  // following the chain only as far as needed. A chain longer than the file
  // has sectors must loop, and ends there.
  bool DirectorySector(size_t k, uint32_t* sector) {
    while (m_directory.size() <= k) {
      uint32_t next = 0;
      if (m_directoryEnded || m_directory.size() > m_sectorCount ||
          !Next(m_directory.back(), &next) || next == kEndOfChain || next > kMaxRegularSector) {
        m_directoryEnded = true;
        return false;
      }
      m_directory.push_back(next);
    }
    *sector = m_directory[k];
    return true;
  }

  bool ReadEntry(uint32_t id, uint8_t* out) {
    const uint32_t perSector = m_sectorSize / kEntrySize;
    uint32_t sector = 0;
    if (!DirectorySector(id / perSector, &sector) || sector >= m_sectorCount) return false;
    const uint64_t offset = (static_cast<uint64_t>(sector) + 1) * m_sectorSize +
                            static_cast<uint64_t>(id % perSector) * kEntrySize;
    const int64_t got = m_source.ReadAt(offset, out, kEntrySize);
    if (got < 0) return false;
    std::memset(out + got, 0, kEntrySize - static_cast<size_t>(got));
    return true;
  }

  // The entry's name (UTF-16LE, its length in bytes counting the terminator).
  static bool NameIs(const uint8_t* entry, std::string_view name) {
    const uint16_t bytes = Le16(entry + 64);
    if (name.size() > 31 || bytes != 2 * (name.size() + 1)) return false;
    for (size_t i = 0; i < name.size(); ++i) {
      const uint32_t unit = Le16(entry + 2 * i);
      if (unit > 0xFF ||
          FoldCase(unit) != FoldCase(static_cast<unsigned char>(name[i]))) {
        return false;
      }
    }
    return true;
  }

  const Source& m_source;
  uint32_t m_sectorSize = 0;
  uint32_t m_sectorCount = 0;
  std::vector<uint32_t> m_tableSectors;  // sector numbers of the allocation table, in order
  std::vector<uint8_t> m_tableCache;     // the table sector read last
  uint32_t m_cachedTableSector = kNoStream;
  std::vector<uint32_t> m_directory;     // the directory chain as far as followed
  bool m_directoryEnded = false;
};

}  // namespace

bool CompoundFileHasStream(const uint8_t* data, size_t size, std::string_view name) {
  if (data == nullptr) return false;
  const MemorySource source(data, size);
  return Reader(source).HasStream(name);
}

bool CompoundFileHasStream(const std::string& path, std::string_view name) {
  if (path.find('\0') != std::string::npos) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  bool found = false;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const FileSource source(fd, static_cast<uint64_t>(st.st_size));
    found = Reader(source).HasStream(name);
  }
  close(fd);
  return found;
}

}  // namespace tv
