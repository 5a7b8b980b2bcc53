// CConverter: finding, loading and asking a converter library.
#include "core/Converter.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace tv {

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder's canonical form, or "" when it does not resolve.
std::string Canonical(const std::string& folder) {
  if (folder.empty()) return std::string();
  char* resolved = realpath(folder.c_str(), nullptr);
  if (resolved == nullptr) return std::string();
  std::string result(resolved);
  std::free(resolved);
  return result;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Where the system library path holds `name`, as the dynamic loader would
// look through LD_LIBRARY_PATH. Sets `*loaderSafe` to false when an entry the
// loader would reach first is relative (the working directory, which an empty
// entry also means), has a substitution we cannot follow, or is one of the
// `untrusted` folders: then neither that file nor the loader's own search may
// be used.
std::string FindOnLibraryPath(const std::string& name, const std::vector<std::string>& untrusted,
                              bool* loaderSafe) {
  *loaderSafe = true;
  const char* env = std::getenv("LD_LIBRARY_PATH");
  if (env == nullptr) return std::string();
  const std::string list(env);
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find_first_of(":;", start);
    if (end == std::string::npos) end = list.size();
    const std::string entry = list.substr(start, end - start);
    start = end + 1;
    if (entry.find('$') != std::string::npos) {
      *loaderSafe = false;  // $ORIGIN and the like: cannot tell where it points
      return std::string();
    }
    const std::string folder = entry.empty() ? "." : entry;
    const std::string candidate = Join(folder, name);
    if (!IsRegularFile(candidate)) continue;
    bool trusted = folder[0] == '/';
    const std::string canonical = Canonical(folder);
    for (const std::string& bad : untrusted) {
      if (!bad.empty() && canonical == bad) trusted = false;
    }
    if (!trusted) {
      *loaderSafe = false;
      return std::string();
    }
    return candidate;
  }
  return std::string();
}

}  // namespace

std::string ProgramConverterFolder() {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size() - 1) return std::string();
  const std::string exe(buffer.data(), static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

CConverter::CConverter(const std::string& libraryName, const std::string& converterFolder,
                       const std::string& untrustedFolder) {
  if (libraryName.empty() || libraryName.find('/') != std::string::npos ||
      libraryName.find('\0') != std::string::npos) {
    return;
  }

  // 1. The program's own converter folder, when it is a real absolute folder.
  const std::string folder = converterFolder.empty() ? ProgramConverterFolder() : converterFolder;
  std::string path;
  if (!folder.empty() && folder[0] == '/' && IsRegularFile(Join(folder, libraryName))) {
    path = Join(folder, libraryName);
  }

  // 2. The system library path, never through the working directory or the
  // tested file's folder.
  bool loaderSafe = true;
  if (path.empty()) {
    const std::vector<std::string> untrusted = {Canonical("."), Canonical(untrustedFolder)};
    path = FindOnLibraryPath(libraryName, untrusted, &loaderSafe);
  }

  if (!path.empty()) {
    m_hLibrary = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  } else if (loaderSafe) {
    path = libraryName;  // a bare name: the loader's cache and system folders
    m_hLibrary = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  if (m_hLibrary == nullptr) return;
  m_strLoadedPath = path;

  m_pInitConverter = reinterpret_cast<PfnInitConverter32>(dlsym(m_hLibrary, "InitConverter32"));
  m_pIsFormatCorrect =
      reinterpret_cast<PfnIsFormatCorrect32>(dlsym(m_hLibrary, "IsFormatCorrect32"));
  m_pForeignToRtf = reinterpret_cast<PfnForeignToRtf32>(dlsym(m_hLibrary, "ForeignToRtf32"));
  m_pRtfToForeign = reinterpret_cast<PfnRtfToForeign32>(dlsym(m_hLibrary, "RtfToForeign32"));

  if (m_pInitConverter != nullptr) m_pInitConverter(nullptr, kConverterModuleName);
}

CConverter::~CConverter() {
  if (m_hLibrary != nullptr) dlclose(m_hLibrary);
}

bool CConverter::IsFormatCorrect(const std::string& path) const {
  if (m_hLibrary == nullptr || m_pIsFormatCorrect == nullptr) return false;
  if (path.find('\0') != std::string::npos) return false;  // would name another file
  // The path goes whole, with room for the library to widen it in place.
  std::vector<char> fileName(2 * path.size() + 1, 0);
  std::memcpy(fileName.data(), path.data(), path.size());
  std::vector<char> description(kConverterDescriptionSize, 0);
  return m_pIsFormatCorrect(fileName.data(), description.data()) == 1;
}

}  // namespace tv
