// Recognition of document kinds, with the stand-in converter libraries built
// beside this test (converters/yes, two, noentry) and the rules on where a
// converter library may be loaded from.
#include "core/DocKind.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CompoundBuilder.h"
#include "core/CompoundFile.h"
#include "core/Converter.h"

namespace {

using Bytes = std::vector<uint8_t>;

const std::string kConverters = TV_TEST_CONVERTERS;

// Sets or clears an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_old) setenv(m_name, m_old->c_str(), 1);
    else unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

class DocKindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/tvdockind.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    m_folder = folder;
    m_log = m_folder + "/converter.log";
    m_logEnv.emplace("TV_TEST_CONVERTER_LOG", m_log.c_str());
    m_empty = m_folder + "/no-converters";
    mkdir(m_empty.c_str(), 0755);
  }
  void TearDown() override {
    m_logEnv.reset();
    std::system(("rm -rf '" + m_folder + "'").c_str());
  }

  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = m_folder + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::string Write(const std::string& name, const std::string& text) {
    return Write(name, Bytes(text.begin(), text.end()));
  }
  std::string Log() const {
    std::ifstream in(m_log);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The folder of one kind of stand-in library, or the folder without any.
  std::string Converters(const std::string& variant) const {
    return variant.empty() ? m_empty : kConverters + "/" + variant;
  }
  tv::DocKind Kind(const std::string& path, const std::string& variant = "") {
    return tv::GetDocKindFromFile(path, &m_error, Converters(variant));
  }

  std::string m_folder, m_log, m_empty;
  std::optional<ScopedEnv> m_logEnv;
  tv::FileError m_error;
};

TEST_F(DocKindTest, KindTableIsInKindOrder) {
  const int strings[] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 11, 13};
  for (int k = 0; k < tv::kDocKindCount; ++k) {
    EXPECT_EQ(tv::kDocKinds[k].kind, k);
    EXPECT_EQ(tv::kDocKinds[k].stringId, strings[k]) << k;
  }
  EXPECT_STREQ(tv::kDocKinds[tv::DOCKIND_WORD6].converter, "MSWD6_32.WPC");
  EXPECT_STREQ(tv::kDocKinds[tv::DOCKIND_WORD6_PLAIN].converter, "MSWD6_32.WPC");
  EXPECT_STREQ(tv::kDocKinds[tv::DOCKIND_WRITE].converter, "WRITE32.WPC");
  EXPECT_STREQ(tv::kDocKinds[tv::DOCKIND_PROJECT].converter, "");
  EXPECT_STREQ(tv::DocKindName(4), "DOCKIND_PROJECT");
  EXPECT_STREQ(tv::DocKindName(10), "DOCKIND_WORD6_PLAIN");
  EXPECT_STREQ(tv::DocKindName(-1), "DOCKIND_NONE");
  EXPECT_STREQ(tv::DocKindName(12), "DOCKIND_NONE");
}

TEST_F(DocKindTest, EmptyFilesGoByTheirName) {
  const struct {
    const char* name;
    tv::DocKind kind;
  } cases[] = {
      {"a.srp", tv::DOCKIND_SCAN},     {"a.irp", tv::DOCKIND_ITEM},
      {"a.drp", tv::DOCKIND_DATABASE}, {"a.PRP", tv::DOCKIND_PROJECT},
      {"a.cci", tv::DOCKIND_CCITEM},   {"a.CcP", tv::DOCKIND_CCPROJECT},
      {"a.rtf", tv::DOCKIND_TEXT},     {"a.txt", tv::DOCKIND_TEXT},
      {"noextension", tv::DOCKIND_TEXT}, {"a.prpx", tv::DOCKIND_TEXT},
      {"a.pr", tv::DOCKIND_TEXT},
  };
  for (const auto& c : cases) EXPECT_EQ(Kind(Write(c.name, "")), c.kind) << c.name;
}

// One name rule for every place that asks: the names below are the ones a
// "contains" test and an "ends with" test would tell apart. The project kind,
// the base name of the piece file and the kind of an empty file must agree.
TEST_F(DocKindTest, NamesGoByTheirLastExtensionOnly) {
  const struct {
    const char* name;
    tv::DocKind kind;
  } cases[] = {
      {"/r/a.prp.ccp", tv::DOCKIND_CCPROJECT},  {"/r/a.ccp.prp", tv::DOCKIND_PROJECT},
      {"/r/R.PRP.old", tv::DOCKIND_TEXT},       {"/r/a.prp.txt", tv::DOCKIND_TEXT},
      {"/runs.ccp.d/plant.prp", tv::DOCKIND_PROJECT}, {"/r.prp/notes.txt", tv::DOCKIND_TEXT},
      {"/r/x.rtf.srp", tv::DOCKIND_SCAN},       {"/r/x.srp.rtf", tv::DOCKIND_RICHTEXT},
      {"/r/Plant.cCp", tv::DOCKIND_CCPROJECT},  {"PLANT.prp", tv::DOCKIND_PROJECT},
      {"a.prpx", tv::DOCKIND_TEXT},             {".prp", tv::DOCKIND_PROJECT},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tv::DocKindFromName(c.name), c.kind) << c.name;
    // An empty file goes by the same rule (its .rtf aside: no bytes, no rich text).
    const std::string name(c.name);
    const tv::DocKind empty = Kind(Write(name.substr(name.rfind('/') + 1), ""));
    EXPECT_EQ(empty, c.kind == tv::DOCKIND_RICHTEXT ? tv::DOCKIND_TEXT : c.kind) << c.name;
  }
  // The descriptor the kind was read from is the one handed on.
  const std::string report = Write("held.prp", "\f  REPORT\r\n");
  tv::OpenedReport opened = tv::OpenReport(report);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(opened.kind(), tv::DOCKIND_TEXT);  // bytes decide for a file with bytes
  EXPECT_EQ(opened.size(), 11);
  ASSERT_EQ(::unlink(report.c_str()), 0);
  char first = 0;
  EXPECT_EQ(::pread(opened.fd(), &first, 1, 0), 1);
  EXPECT_EQ(first, '\f');
  EXPECT_FALSE(tv::OpenReport(report).ok());
  EXPECT_EQ(tv::OpenReport(report).error().errorNumber, ENOENT);
}

TEST_F(DocKindTest, ContentDecidesForFilesWithBytes) {
  const struct {
    const char* what;
    Bytes bytes;
    tv::DocKind kind;
  } cases[] = {
      {"plain report text", Bytes{'\f', ' ', 'P', 'A', 'G', 'E'}, tv::DOCKIND_TEXT},
      {"rich text", Bytes{'{', '\\', 'r', 't', 'f', '1', '\\'}, tv::DOCKIND_RICHTEXT},
      {"exactly the rich-text mark", Bytes{'{', '\\', 'r', 't', 'f'}, tv::DOCKIND_RICHTEXT},
      {"three bytes of the mark", Bytes{'{', '\\', 'r'}, tv::DOCKIND_TEXT},
      {"rich text mark in capitals", Bytes{'{', '\\', 'R', 'T', 'F'}, tv::DOCKIND_TEXT},
      {"Word 2", Bytes{0xDB, 0xA5, 0x2D, 0x00, 0x41}, tv::DOCKIND_WORD2},
      {"Word 2 mark, exactly", Bytes{0xDB, 0xA5, 0x2D, 0x00}, tv::DOCKIND_WORD2},
      // The three bytes are all the file has: the missing zero is not a match.
      {"Word 2 mark cut short", Bytes{0xDB, 0xA5, 0x2D}, tv::DOCKIND_TEXT},
      {"compound mark cut short", Bytes{0xD0, 0xCF, 0x11, 0xE0}, tv::DOCKIND_TEXT},
      {"one byte", Bytes{0x31}, tv::DOCKIND_TEXT},
  };
  for (const auto& c : cases) {
    // A suite extension changes nothing once the file has bytes.
    EXPECT_EQ(Kind(Write("r.srp", c.bytes), "yes"), c.kind) << c.what;
  }
}

TEST_F(DocKindTest, UnopenableFilesReportWhy) {
  const std::string missing = m_folder + "/missing.prp";
  EXPECT_EQ(Kind(missing), tv::DOCKIND_NONE);
  EXPECT_EQ(m_error.errorNumber, ENOENT);
  EXPECT_NE(m_error.message.find(missing), std::string::npos) << m_error.message;

  // Nothing but a regular file is a report, and none of these may block: a
  // FIFO without a writer would hold a plain open() for ever.
  const std::string fifo = m_folder + "/x.srp", zero = m_folder + "/z.srp", dirLink = m_folder + "/d.prp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
  ASSERT_EQ(symlink(m_folder.c_str(), dirLink.c_str()), 0);
  const struct {
    std::string path;
    int errorNumber;
  } notRegular[] = {{m_folder, EISDIR}, {dirLink, EISDIR}, {fifo, EINVAL}, {zero, EINVAL}, {"/dev/null", EINVAL}};
  for (const auto& c : notRegular) {
    EXPECT_EQ(Kind(c.path), tv::DOCKIND_NONE) << c.path;
    EXPECT_EQ(m_error.errorNumber, c.errorNumber) << c.path;
    EXPECT_NE(m_error.message.find("not a regular file"), std::string::npos) << m_error.message;
  }
  // A symbolic link to a regular file is that file.
  const std::string link = m_folder + "/link.prp";
  ASSERT_EQ(symlink(Write("target.prp", "").c_str(), link.c_str()), 0);
  EXPECT_EQ(Kind(link), tv::DOCKIND_PROJECT);

  EXPECT_EQ(Kind(std::string("a.prp\0.txt", 10)), tv::DOCKIND_NONE);
  EXPECT_EQ(m_error.errorNumber, EINVAL);

  // A later success clears the record; and no record at all is allowed.
  EXPECT_EQ(Kind(Write("ok.txt", "text")), tv::DOCKIND_TEXT);
  EXPECT_EQ(m_error.errorNumber, 0);
  EXPECT_EQ(tv::GetDocKindFromFile(missing, nullptr, m_empty), tv::DOCKIND_NONE);
}

TEST_F(DocKindTest, WriteFilesAskTheWriteConverter) {
  const struct {
    Bytes bytes;
    const char* converters;
    tv::DocKind kind;
  } cases[] = {
      {{0x31, 0xBE, 0, 0}, "yes", tv::DOCKIND_WRITE},
      {{0x32, 0xBE, 0, 0}, "yes", tv::DOCKIND_WRITE},
      {{0x31, 0xBE, 0, 0}, "two", tv::DOCKIND_TEXT},      // only exactly 1 means yes
      {{0x31, 0xBE, 0, 0}, "noentry", tv::DOCKIND_TEXT},  // library without the entry point
      {{0x31, 0xBE, 0, 0}, "", tv::DOCKIND_TEXT},         // no library at all
      {{0x33, 0xBE, 0, 0}, "yes", tv::DOCKIND_TEXT},      // not a Write file: not asked
  };
  for (const auto& c : cases) {
    std::remove(m_log.c_str());
    EXPECT_EQ(Kind(Write("w.wri", c.bytes), c.converters), c.kind) << c.converters;
    const bool asked = c.bytes[0] != 0x33 && std::string(c.converters) != "" &&
                       std::string(c.converters) != "noentry";
    EXPECT_EQ(Log().find("format") != std::string::npos, asked) << c.converters << "\n" << Log();
  }
}

TEST_F(DocKindTest, CompoundFilesAskTheWordConverterThenLookForSummary) {
  const std::string summary(tv::kSummaryInformationStream);
  const tvtest::Image withSummary(tvtest::RootWith({"WordDocument", summary}));
  const tvtest::Image without(tvtest::RootWith({"WordDocument", "1Table"}));
  const struct {
    const tvtest::Image* image;
    const char* converters;
    tv::DocKind kind;
  } cases[] = {
      {&withSummary, "yes", tv::DOCKIND_WORD6},
      {&without, "yes", tv::DOCKIND_WORD6_PLAIN},
      {&withSummary, "two", tv::DOCKIND_WORD6_PLAIN},
      {&without, "two", tv::DOCKIND_WORD6_PLAIN},
      {&withSummary, "noentry", tv::DOCKIND_WORD6_PLAIN},
      {&withSummary, "", tv::DOCKIND_WORD6_PLAIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Kind(Write("d.doc", c.image->bytes), c.converters), c.kind) << c.converters;
  }
  // A broken compound file that the library accepts is still no Word 6 file with a summary.
  Bytes broken = withSummary.bytes;
  broken.resize(600);
  EXPECT_EQ(Kind(Write("d.doc", broken), "yes"), tv::DOCKIND_WORD6_PLAIN);
}

TEST_F(DocKindTest, ConverterIsCalledAsTheLibrariesExpect) {
  // A path well past 259 characters goes whole.
  std::string folder = m_folder;
  while (folder.size() < 300) {
    folder += "/a-rather-long-folder-name";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  }
  const std::string path = folder + "/w.wri";
  std::ofstream(path) << "\x31\xBE rest";
  ASSERT_EQ(Kind(path, "yes"), tv::DOCKIND_WRITE);
  EXPECT_EQ(Log(), "yes init null TVEDIT32\nyes format clean " + path + "\n");
}

TEST_F(DocKindTest, LibraryPlantedBesideTheReportIsNeverLoaded) {
  // A library of the converter's name in the report's folder, which is also
  // the working directory, that would say yes to everything.
  const std::string reports = m_folder + "/reports";
  ASSERT_EQ(mkdir(reports.c_str(), 0755), 0);
  {
    std::ifstream in(Converters("yes") + "/WRITE32.WPC", std::ios::binary);
    std::ofstream(reports + "/WRITE32.WPC", std::ios::binary) << in.rdbuf();
  }
  const std::string report = reports + "/w.wri";
  std::ofstream(report) << "\x31\xBE rest";
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(reports.c_str()), 0);

  const char* paths[] = {nullptr, "", ":", ".", "./", "/nonexistent::/usr/lib", reports.c_str(),
                         "$ORIGIN"};
  for (const char* libraryPath : paths) {
    ScopedEnv env("LD_LIBRARY_PATH", libraryPath);
    EXPECT_EQ(Kind(report), tv::DOCKIND_TEXT) << (libraryPath ? libraryPath : "(unset)");
    EXPECT_EQ(Kind("w.wri"), tv::DOCKIND_TEXT) << "relative report path";
    tv::CConverter converter("WRITE32.WPC", m_empty, reports);
    EXPECT_FALSE(converter.IsLoaded()) << converter.LoadedPath();
  }
  EXPECT_EQ(Log(), "");
  ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(DocKindTest, LibraryOnTheSystemLibraryPathIsUsed) {
  ScopedEnv env("LD_LIBRARY_PATH", ("/nonexistent:" + Converters("yes")).c_str());
  const std::string report = Write("w.wri", Bytes{0x31, 0xBE});
  EXPECT_EQ(Kind(report), tv::DOCKIND_WRITE);
  tv::CConverter converter("WRITE32.WPC", m_empty);
  EXPECT_EQ(converter.LoadedPath(), Converters("yes") + "/WRITE32.WPC");
}

TEST_F(DocKindTest, ConverterLoadsOnlyWhatItMay) {
  // The program's own folder comes first.
  {
    ScopedEnv env("LD_LIBRARY_PATH", Converters("two").c_str());
    tv::CConverter converter("WRITE32.WPC", Converters("yes"));
    EXPECT_EQ(converter.LoadedPath(), Converters("yes") + "/WRITE32.WPC");
  }
  std::remove(m_log.c_str());
  const std::string notALibrary = Write("MSWD6_32.WPC", "not a library at all");
  const struct {
    const char* name;
    std::string folder;
  } refused[] = {
      {"MISSING.WPC", Converters("yes")},
      {"../yes/WRITE32.WPC", Converters("two")},          // names are bare file names
      {"WRITE32.WPC", "converters/yes"},                  // relative folders are not used
      {"MSWD6_32.WPC", m_folder},                         // a file that does not load
  };
  for (const auto& c : refused) {
    tv::CConverter converter(c.name, c.folder);
    EXPECT_FALSE(converter.IsLoaded()) << c.name;
    EXPECT_FALSE(converter.IsFormatCorrect(notALibrary)) << c.name;
  }
  EXPECT_EQ(Log(), "");
}

}  // namespace
