// CConverter: loads one text-converter library (WRITE32.WPC, MSWD6_32.WPC)
// and asks it whether a file is in its format. The libraries are outside the
// program; a missing or unusable library simply answers no.
//
// Where a library is looked for, in order:
//   1. the program's own converter folder: the folder of the running
//      executable, or the folder the caller names (absolute paths only);
//   2. the system library path: the absolute folders of LD_LIBRARY_PATH, then
//      the dynamic loader's own search by bare name.
// The working directory and the folder of the file being tested are never
// searched: a library planted beside a report must not run. When a relative
// or otherwise untrusted LD_LIBRARY_PATH entry holds a file of the library's
// name, the loader's own search is skipped altogether, since it would find
// that file first.
#pragma once

#include <cstdint>
#include <string>

extern "C" {
// The converter libraries' entry points on this platform. Handles of the
// original interface are plain pointers here; a "block" is an ordinary
// zero-filled memory block owned by the caller for the length of the call.

// Called once after loading. `ownerWindow` is always null here; `moduleName`
// is the calling program's name in upper case ("TVEDIT32"). Result not used.
typedef int32_t (*PfnInitConverter32)(void* ownerWindow, const char* moduleName);

// `fileNameBlock`: the path's bytes, zero-terminated. `descriptionBlock`: 256
// zero bytes the library may fill (the program does not read it).
// Returns 1 when the file is in the library's format.
typedef int32_t (*PfnIsFormatCorrect32)(char* fileNameBlock, char* descriptionBlock);

// Output callback of the two conversion entry points.
typedef int32_t (*PfnConverterOutput)(int32_t byteCount, int32_t percentDone);

// Conversion entry points: looked up, never called by this program.
typedef int32_t (*PfnForeignToRtf32)(char* fileNameBlock, void* storage, char* buffer,
                                     char* classBlock, char* subsetBlock,
                                     PfnConverterOutput output);
typedef int32_t (*PfnRtfToForeign32)(char* fileNameBlock, void* storage, char* buffer,
                                     char* classBlock, PfnConverterOutput input);
}

namespace tv {

// The module name passed to InitConverter32.
inline constexpr char kConverterModuleName[] = "TVEDIT32";

// Size of the description block passed to IsFormatCorrect32.
inline constexpr int kConverterDescriptionSize = 256;

// The folder of the running executable ("" when it cannot be found).
std::string ProgramConverterFolder();

class CConverter {
 public:
  // Loads `libraryName` (a bare file name; a name with a '/' loads nothing).
  // `converterFolder`: the program's converter folder; empty means the folder
  // of the running executable. `untrustedFolder`: a folder that must never be
  // searched besides the working directory, normally the folder of the file
  // about to be tested. Calls InitConverter32 when the library has it.
  explicit CConverter(const std::string& libraryName,
                      const std::string& converterFolder = std::string(),
                      const std::string& untrustedFolder = std::string());
  ~CConverter();  // frees the library when it is loaded

  CConverter(const CConverter&) = delete;
  CConverter& operator=(const CConverter&) = delete;

  // True only when the library is loaded, has IsFormatCorrect32, and that
  // answered exactly 1 for `path` (passed as its bytes, whole).
  bool IsFormatCorrect(const std::string& path) const;

  // Whether a library was loaded, and from where (for diagnostics and tests).
  bool IsLoaded() const { return m_hLibrary != nullptr; }
  const std::string& LoadedPath() const { return m_strLoadedPath; }

 private:
  void* m_hLibrary = nullptr;
  std::string m_strLoadedPath;
  PfnInitConverter32 m_pInitConverter = nullptr;
  PfnIsFormatCorrect32 m_pIsFormatCorrect = nullptr;
  PfnForeignToRtf32 m_pForeignToRtf = nullptr;
  PfnRtfToForeign32 m_pRtfToForeign = nullptr;
};

}  // namespace tv
