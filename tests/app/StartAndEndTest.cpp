// How a run starts and ends as a user or the desktop meets it: options after
// the report, relative and non-UTF-8 paths, things that are not files, the
// usage text on a terminal, signals and the session manager's logout.
#include "AppFixture.h"
#include "StoreLocker.h"

#include "app/OpenDialog.h"
#include "core/CommandLineInfo.h"
#include "core/ExitWrites.h"
#include "core/Profile.h"
#include "core/RegistryKeys.h"
#include "core/RegistryStore.h"
#include "core/Version.h"
#include "docview/FilePath.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tvtest;

namespace {

// A signal for the child itself: never kill(0, …), which would reach this
// test's whole process group (ctest included) once the child has ended.
void SignalChild(const QProcess& p, int sig) {
  const auto pid = static_cast<pid_t>(p.processId());
  if (pid > 0) ::kill(pid, sig);
}

QString ProfileString(const char* section, const char* entry) {
  return QString::fromStdString(tv::GetProfileString(section, entry, ""));
}

// Starts the real program offscreen (`program` with `args`: the viewer itself,
// or a shell that execs it) and waits until start-up has opened `report` (it
// is then first in the recent list) and the event loop runs.
void StartViewer(QProcess& p, const QString& report, const QString& program, const QStringList& args) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("TVEDIT32_MESSAGE_LOG", "-");
  p.setProcessEnvironment(env);
  p.start(program, args);
  ASSERT_TRUE(p.waitForStarted(20000));
  QElapsedTimer waited;
  waited.start();
  while (ProfileString("Recent File List", "File1") != report && waited.elapsed() < 20000) QTest::qWait(50);
  ASSERT_EQ(ProfileString("Recent File List", "File1"), report) << p.readAllStandardError().toStdString();
  QTest::qWait(200);  // into the event loop
}

uint32_t ReadOnlyRequest() {
  uint32_t value = 7;
  tv::CRegistryStore::Instance().ReadDword(nullptr, tv::HKEY_CURRENT_USER, tv::kSettingsKey, "ParamDocOpenReadOnly",
                                           &value);
  return value;
}

// The working folder for one test, restored afterwards.
struct WorkingFolder {
  explicit WorkingFolder(const QString& path) : saved(QDir::currentPath()) { QDir::setCurrent(path); }
  ~WorkingFolder() { QDir::setCurrent(saved); }
  QString saved;
};

TEST_F(AppTest, ReportOpensWhateverOrderItsOptionsComeIn) {
  const QString path = MakeFile("order.srp");
  for (const char* option : {"-R", "-L", "-D", "-O", "-Ttitle", "-2", "-A1"}) {
    auto& a = Start({path.toStdString(), option});
    prompts.openFile = [](QFileDialog&) { return int(QDialog::Rejected); };  // -O
    ASSERT_TRUE(a.InitInstance()) << option;
    EXPECT_EQ(Docs().size(), 1u) << option;
    app.reset();
  }
}

TEST_F(AppTest, RelativePathsBecomeFullPaths) {
  MakeFile("rel.srp");
  WorkingFolder cwd(files.path());
  {
    auto& a = Start({"rel.srp"});
    ASSERT_TRUE(a.InitInstance());
    ASSERT_EQ(Docs().size(), 1u);
    EXPECT_EQ(Docs()[0]->GetPathName(), files.filePath("rel.srp"));
    EXPECT_EQ(ProfileString("Recent File List", "File1"), files.filePath("rel.srp"));
    app.reset();
  }
  // The failure names the file in full.
  auto& a = Start({"./sub/../bad.prp"});
  EXPECT_FALSE(a.InitInstance());
  ASSERT_FALSE(messages.empty());
  EXPECT_TRUE(messages[0].text.contains(files.filePath("bad.prp"))) << messages[0].text.toStdString();
}

TEST_F(AppTest, NameThatIsNotUtf8OpensFromTheCommandLineTheHandOffAndADrop) {
  const QByteArray folder = QFile::encodeName(files.path());
  const QByteArray name = folder + "/lat\xe9in.srp", second = folder + "/\x80uro.srp";
  for (const QByteArray& n : {name, second}) {
    FILE* f = std::fopen(n.constData(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("report\f", f);
    std::fclose(f);
  }
  auto& a = Start({name.toStdString()});
  ASSERT_TRUE(a.InitInstance());
  ASSERT_EQ(Docs().size(), 1u);
  EXPECT_EQ(tv::EncodePath(Docs()[0]->GetPathName()), name);
  EXPECT_EQ(Docs()[0]->GetTitle(), QString::fromUtf8("lat\xc3\xa9in.srp"));
  EXPECT_EQ(Frame()->windowTitle(), QString::fromUtf8("TVEdit32 - lat\xc3\xa9in.srp"));
  // The recent-file list keeps the bytes too.
  EXPECT_EQ(tv::GetProfileString("Recent File List", "File1", ""), name.toStdString());

  // A hand-off carries the same bytes.
  tv::CTVEdit32CommandLineInfo& record = a.HandOffRecord();
  record.m_strFileName = second.toStdString();
  record.m_nShellCommand = tv::CCommandLineInfo::FileOpen;
  EXPECT_TRUE(a.ProcessShellCommand(record));
  ASSERT_EQ(Docs().size(), 2u);
  EXPECT_EQ(tv::EncodePath(Docs()[1]->GetPathName()), second);
  EXPECT_TRUE(messages.empty());

  // And so does a file dropped on the window (its URL escapes the bytes).
  QMimeData mime;
  mime.setUrls({QUrl::fromEncoded("file://" + QUrl::toPercentEncoding(QString::fromLatin1(folder), "/") + "/lat%E9in.txt")});
  FILE* f = std::fopen((folder + "/lat\xe9in.txt").constData(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Frame(), &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Frame(), &drop);
  ASSERT_EQ(Docs().size(), 3u);
  EXPECT_EQ(tv::EncodePath(Docs()[2]->GetPathName()), folder + "/lat\xe9in.txt");
}

TEST_F(AppTest, ThingsThatAreNotFilesAreRefusedWithoutBlocking) {
  const QByteArray fifo = QFile::encodeName(files.filePath("x.srp"));
  ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
  const QString zero = files.filePath("z.srp");
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  const struct {
    QString path;
    const char* reason;
  } cases[] = {
      {QString::fromLocal8Bit(fifo), "Not a regular file"},
      {zero, "Not a regular file"},
      {files.path(), "folder"},
      {"/r.prp", "No such file or directory"},
  };
  for (const auto& c : cases) {
    messages.clear();
    auto& a = Start({c.path.toStdString()});
    EXPECT_FALSE(a.InitInstance()) << c.path.toStdString();
    ASSERT_EQ(messages.size(), 1u) << c.path.toStdString();
    EXPECT_TRUE(messages[0].text.contains(c.reason)) << messages[0].text.toStdString();
    app.reset();
  }
}

// Opening what cannot be read, from File Open or a hand-over, in each kind of
// document: one message that names the file and the true reason, no window.
TEST_F(AppTest, AFileThatCannotBeOpenedIsRefusedWithItsReason) {
  tv::CTheApp::SetTemplateClasses(tv::CTheApp::DefaultTemplateClasses());
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  for (const char* ext : {".srp", ".prp"}) {
    const auto name = [&](const char* base) { return files.filePath(QLatin1String(base) + QLatin1String(ext)); };
    const QString fifo = name("pipe"), zero = name("zero"), folder = name("folder"), loop = name("loop"),
                  locked = name("locked"), missing = name("gone");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::symlink(QFile::encodeName(loop).constData(), QFile::encodeName(loop).constData()), 0);
    MakeFile(QFileInfo(locked).fileName());
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    struct Case {
      QString path;
      const char* reason;
    };
    std::vector<Case> cases = {
        {missing, "No such file or directory"},
        {fifo, "Not a regular file (a named pipe)"},
        {zero, "Not a regular file (a device)"},
        {folder, "Not a regular file (a folder)"},
        {loop, "Too many levels of symbolic links"},
    };
    if (::geteuid() != 0) cases.push_back({locked, "Permission denied"});  // root reads it all the same
    for (const Case& c : cases) {
      messages.clear();
      EXPECT_EQ(a.OpenDocumentFile(c.path), nullptr) << c.path.toStdString();
      QCoreApplication::processEvents();
      ASSERT_EQ(messages.size(), 1u) << c.path.toStdString();
      EXPECT_EQ(messages[0].text, QStringLiteral("Failed to open document.\n\n%1\n%2").arg(c.path, c.reason));
      EXPECT_TRUE(Docs().empty()) << c.path.toStdString();
    }
  }
  // And a file that reads opens without a word.
  messages.clear();
  EXPECT_NE(a.OpenDocumentFile(MakeFile(QStringLiteral("fine.srp"))), nullptr);
  EXPECT_TRUE(messages.empty());
}

// Usage, help and version go to standard output and end with 0 without a
// display; anything else without one ends with 1 and says why (Qt alone would
// abort). Nothing on the line acts.
TEST_F(AppTest, WithoutADisplayUsageHelpAndVersionPrintAndTheRestSaysWhy) {
  const std::string version = tv::VersionText("TVEdit32");
  const struct Case {
    QStringList args;
    int exit;
    std::string out;
    const char* err;
  } kCases[] = {
      {{"-R", "r.prp", "/?"}, 0, tv::UsageText() + "\n", ""},
      {{"-R", "r.prp", "--help"}, 0, tv::HelpText(), ""},
      {{"-h"}, 0, tv::HelpText(), ""},
      {{"-R", "--version", "r.prp"}, 0, version, ""},
      {{"-V"}, 0, version, ""},
      {{"-R", "r.prp"}, 1, "", "TVEdit32: cannot open display"},
      {{"--", "--help"}, 1, "", "TVEdit32: cannot open display"},
  };
  // No display at all, and one that names a local X server nobody runs.
  for (const char* display : {"", ":4711"}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.args.join(' ').toStdString() + " DISPLAY=" + display);
      QProcess p;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TVEDIT32_MESSAGE_LOG"})
        env.remove(name);
      if (*display) env.insert("DISPLAY", display);
      p.setProcessEnvironment(env);
      p.start(TVEDIT32_EXE, c.args);
      ASSERT_TRUE(p.waitForFinished(20000));
      EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(p.exitCode(), c.exit);
      EXPECT_EQ(p.readAllStandardOutput().toStdString(), c.out);
      EXPECT_TRUE(p.readAllStandardError().startsWith(c.err));
      EXPECT_EQ(ReadOnlyRequest(), 0u);
    }
  }
  // With a display, help and version print the same and open no window.
  QProcess p;
  p.start(TVEDIT32_EXE, {"--version"});
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_EQ(p.readAllStandardOutput().toStdString(), version);
}

TEST_F(AppTest, TerminationSignalsShutDownCleanly) {
  const QString path = MakeFile("signal.srp");
  // The program keeps a hang-up or Ctrl+C ignored by whoever started it (the
  // next test): the child starts from the defaults, whatever ran this test.
  for (int sig : {SIGHUP, SIGINT}) ::signal(sig, SIG_DFL);
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    tv::WriteProfileString("Settings", "WindowPos", nullptr);
    tv::WriteProfileString("Recent File List", nullptr, nullptr);
    QProcess p;
    StartViewer(p, path, TVEDIT32_EXE, {path, "-R"});
    EXPECT_EQ(ReadOnlyRequest(), 1u);
    SignalChild(p, sig);
    ASSERT_TRUE(p.waitForFinished(20000)) << sig;
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << sig;
    EXPECT_EQ(p.exitCode(), 0) << sig;
    EXPECT_FALSE(ProfileString("Settings", "WindowPos").isEmpty()) << sig;
    EXPECT_EQ(ReadOnlyRequest(), 0u) << sig;
  }
}

// Started with hang-up and Ctrl+C ignored (nohup, a script's background job),
// the program keeps ignoring them; SIGTERM still ends it cleanly.
TEST_F(AppTest, IgnoredHangUpAndInterruptStayIgnored) {
  const QString path = MakeFile("nohup.srp");
  tv::WriteProfileString("Recent File List", nullptr, nullptr);
  QProcess p;
  StartViewer(p, path, "/bin/sh", {"-c", "trap '' HUP INT; exec \"$0\" \"$1\"", TVEDIT32_EXE, path});
  for (int sig : {SIGHUP, SIGINT}) SignalChild(p, sig);
  EXPECT_FALSE(p.waitForFinished(700)) << "an ignored signal ended the program";
  SignalChild(p, SIGTERM);
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
}

TEST_F(AppTest, LogoutAsksAboutUnsavedEditsLikeClose) {
  auto& a = Start();
  ASSERT_TRUE(a.InitInstance());
  tv::Document* doc = a.OpenDocumentFile(MakeFile("edited.srp"));
  EXPECT_TRUE(a.CommitSessionData(true));  // nothing changed: nothing asked
  EXPECT_TRUE(messages.empty());
  doc->SetModifiedFlag(true);
  EXPECT_TRUE(a.CommitSessionData(false));  // no leave to ask
  EXPECT_TRUE(messages.empty());
  answer = QMessageBox::Cancel;
  EXPECT_FALSE(a.CommitSessionData(true));
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].text.contains("has been changed"));
  answer = QMessageBox::Discard;
  EXPECT_TRUE(a.CommitSessionData(true));
  EXPECT_EQ(Docs().size(), 1u);  // the session ends it, not the question
}

}  // namespace

// A report bigger than the memory the program may have (its address space
// capped in the child, as `ulimit -v` does): every report is read from its
// file on demand, split or not, so it opens, or (a project report without
// contents) gets its message, and the program goes on, never aborting. The report is sparse: a project report
// with gigabytes of nothing behind it, which costs no disk.
TEST_F(AppTest, AReportBiggerThanTheAddressSpaceGetsAMessageNotAnAbort) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "sanitizers reserve more address space than the cap leaves";
#else
  constexpr qint64 kReportBytes = qint64(3) << 30;
  constexpr int kCapKb = 1500000;
  const QByteArray header = "REPORT SYSTEM\r\n   LICENSED FOR USE BY:\r\n      ACME PLANT DESIGN\r\n";
  struct Case {
    const char* name;
    uint32_t splitSizeMb;
    const char* expect;
  } cases[] = {
      {"big.prp", 100, "Unable to split"},       // split: sections are ranges of the file, nothing held
      {"whole.prp", 100000, "Unable to split"},  // not split: the view reads it on demand; no contents in it
      {"big.srp", 100, nullptr},  // read from the file as it is shown: it opens
  };
  for (const Case& c : cases) {
    const QString path = MakeFile(QString::fromLatin1(c.name), header);
    ASSERT_TRUE(QFile::resize(path, kReportBytes));
    ASSERT_EQ(tv::CRegistryStore::Instance().WriteDword(nullptr, tv::HKEY_CURRENT_USER, tv::kSettingsKey, "SplitSize",
                                                        c.splitSizeMb),
              tv::ERROR_SUCCESS);
    const QString log = files.filePath(QStringLiteral("messages-%1.txt").arg(QLatin1String(c.name)));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TVEDIT32_MESSAGE_LOG", log);
    p.setProcessEnvironment(env);
    p.start("/bin/sh", {"-c", QStringLiteral("ulimit -v %1 && exec \"$0\" \"$1\"").arg(kCapKb), TVEDIT32_EXE, path});
    ASSERT_TRUE(p.waitForStarted(20000)) << c.name;
    QElapsedTimer waited;
    waited.start();
    QByteArray messages;
    while (waited.elapsed() < (c.expect ? 60000 : 8000) && p.state() == QProcess::Running) {
      QFile f(log);
      if (f.open(QIODevice::ReadOnly)) messages = f.readAll();
      if (!messages.isEmpty()) break;
      QTest::qWait(100);
    }
    if (c.expect) {
      EXPECT_TRUE(messages.contains(c.expect)) << c.name << ": " << messages.toStdString()
                                               << p.readAllStandardError().toStdString();
    } else {
      EXPECT_TRUE(messages.isEmpty()) << c.name << ": " << messages.toStdString();
      EXPECT_EQ(p.state(), QProcess::Running) << c.name << p.readAllStandardError().toStdString();
    }
    // A start-up request that failed at once ends the run as start-up does
    // (after its own message, exit 1); one that failed behind the window leaves
    // the program running. Either way an orderly end, never an abort.
    const bool endedByItself = p.waitForFinished(5000);
    if (!endedByItself) {
      SignalChild(p, SIGTERM);
      ASSERT_TRUE(p.waitForFinished(20000)) << c.name;
    }
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.name;
    EXPECT_EQ(p.exitCode(), endedByItself ? 1 : 0) << c.name;
    QFile::remove(path);
  }
#endif
}

// A store file that is no database is moved aside and a fresh one started;
// the user hears of it once, in a box that names where the old file went,
// whether this start-up moved it or another program did since the last start.
TEST_F(AppTest, ADamagedStoreIsNamedOnceInAMessageBox) {
  const std::string store = tv::CRegistryStore::StoreFile(tv::HKEY_CURRENT_USER);
  const QDir dir(QFileInfo(QString::fromStdString(store)).absolutePath());
  auto asideFiles = [&] {
    return dir.entryList({QFileInfo(QString::fromStdString(store)).fileName() + ".corrupt-*"}, QDir::Files,
                         QDir::Name);
  };
  auto toldOf = [&](const QString& aside) {
    int n = 0;
    for (const tv::MessageRequest& r : messages) n += r.text.contains(dir.filePath(aside));
    return n;
  };
  auto damage = [&] {
    QFile f(QString::fromStdString(store));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(4096, 'x'));
  };
  auto startAndSettle = [&] {
    messages.clear();
    Start();
    ASSERT_TRUE(app->InitInstance());
    QTest::qWait(50);  // the box comes once start-up is over
  };
  for (const char* movedBy : {"this start-up", "another program"}) {
    SCOPED_TRACE(movedBy);
    const QStringList before = asideFiles();
    damage();
    if (std::string(movedBy) == "another program") {
      tv::GetProfileString("Settings", "SplitSize", "");  // any call of the store moves it aside
      ASSERT_EQ(asideFiles().size(), before.size() + 1);
    }
    startAndSettle();
    const QStringList after = asideFiles();
    ASSERT_EQ(after.size(), before.size() + 1);
    QString aside;
    for (const QString& f : after)
      if (!before.contains(f)) aside = f;
    EXPECT_EQ(toldOf(aside), 1) << "messages: " << messages.size();
    app.reset();
    startAndSettle();  // the next start says nothing more
    EXPECT_EQ(toldOf(aside), 0);
    app.reset();
  }
}

// The end of a run with the store locked by another program: what could not
// be written (the window placement here) is said once and written by the next
// start, before it places its window.
TEST_F(AppTest, AnEndWithTheStoreLockedKeepsWhatItCouldNotWriteForTheNextStart) {
  const QString path = MakeFile("locked.srp");
  tv::WriteProfileString("Settings", "WindowPos", nullptr);
  tv::WriteProfileString("Recent File List", nullptr, nullptr);
  const auto start = [&](QProcess& p) { StartViewer(p, path, TVEDIT32_EXE, {path}); };
  QProcess first;
  start(first);
  {
    tv::test::StoreLocker lock(tv::CRegistryStore::StoreFile(tv::HKEY_CURRENT_USER));
    ASSERT_TRUE(lock.held());
    SignalChild(first, SIGTERM);
    ASSERT_TRUE(first.waitForFinished(20000));
  }
  const QString said = QString::fromLocal8Bit(first.readAllStandardError());
  EXPECT_EQ(said.count(QStringLiteral("locked by another program at exit")), 1) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("Settings\\WindowPos"))) << said.toStdString();
  EXPECT_TRUE(ProfileString("Settings", "WindowPos").isEmpty());
  EXPECT_TRUE(QFile::exists(QString::fromStdString(tv::KeptWritesFile())));

  QProcess second;
  start(second);
  QElapsedTimer waited;  // the recent file was stored before the lock: wait for the start itself
  waited.start();
  // The kept writes go into the store first, then their file goes: wait for both.
  const auto kept = [] { return QFile::exists(QString::fromStdString(tv::KeptWritesFile())); };
  while ((ProfileString("Settings", "WindowPos").isEmpty() || kept()) && waited.elapsed() < 20000) QTest::qWait(50);
  EXPECT_FALSE(ProfileString("Settings", "WindowPos").isEmpty());
  EXPECT_FALSE(kept());
  SignalChild(second, SIGTERM);
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_FALSE(QString::fromLocal8Bit(second.readAllStandardError()).contains(QStringLiteral("at exit")));
}
