// The interface thread against a store that another process keeps locked: how
// long start-up's settings load takes, and the longest gap of the event loop
// while the hand-off poll runs (ten times as often as the viewer's 3-second
// timer) with a request waiting. Prints figures; the target is a longest gap
// under 100 ms.
//
//   bench/app/store_lock_bench [seconds]
#include "StoreLocker.h"
#include "core/AppSettings.h"
#include "core/CommandLineInfo.h"
#include "core/HandOff.h"
#include "core/RegistryKeys.h"
#include "core/RegistryStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Figures {
  double loadMs = 0;
  bool loadBusy = false;
  int polls = 0, busy = 0, taken = 0;
  double longestPollMs = 0, longestGapMs = 0;
};

Figures Run(QCoreApplication& app, double seconds, bool locked, const std::string& dbFile) {
  using tv::RegValue;
  tv::CRegistryStore::Instance().WriteValues(
      nullptr, tv::HKEY_CURRENT_USER, tv::kHandOffKey,
      {RegValue::String(tv::kHandOffFileName, "/r/report.srp"), RegValue::Dword(tv::kHandOffCommandProcessed, 0)});
  Figures f;
  std::unique_ptr<tv::test::StoreLocker> lock;
  if (locked) {
    lock = std::make_unique<tv::test::StoreLocker>(dbFile);
    if (!lock->held()) std::fprintf(stderr, "could not lock %s\n", dbFile.c_str());
  }
  // As the viewer's interface thread: a short wait for every call.
  tv::CRegistryStore::SetThreadBusyTimeoutMs(200);
  QElapsedTimer clock;
  clock.start();
  tv::CAppSettings settings;
  f.loadMs = clock.nsecsElapsed() / 1e6;
  f.loadBusy = settings.LoadMetBusyStore();
  tv::CTVEdit32CommandLineInfo record(settings);

  qint64 last = clock.nsecsElapsed();
  QTimer heartbeat;
  heartbeat.setInterval(1);
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    f.longestGapMs = std::max(f.longestGapMs, (now - last) / 1e6);
    last = now;
  });
  QTimer poll;
  poll.setInterval(300);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const qint64 start = clock.nsecsElapsed();
    std::string refusal;
    const auto outcome = tv::TakeHandOffRequest(true, record, &refusal);
    f.longestPollMs = std::max(f.longestPollMs, (clock.nsecsElapsed() - start) / 1e6);
    ++f.polls;
    f.busy += outcome == tv::HandOffOutcome::kBusy;
    f.taken += outcome == tv::HandOffOutcome::kTaken;
  });
  last = clock.nsecsElapsed();
  heartbeat.start();
  poll.start();
  QTimer::singleShot(static_cast<int>(seconds * 1000), &app, &QCoreApplication::quit);
  app.exec();
  return f;
}

void Print(const char* what, const Figures& f) {
  std::printf("%-22s settings load %7.1f ms%s | polls %3d (busy %3d, taken %d) | longest poll %6.1f ms | "
              "longest event-loop gap %6.1f ms\n",
              what, f.loadMs, f.loadBusy ? " (defaults)" : "", f.polls, f.busy, f.taken, f.longestPollMs,
              f.longestGapMs);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  char tmpl[] = "/tmp/store-lock-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  setenv("TVEDIT32_REGISTRY_DIR", tmpl, 1);
  QCoreApplication app(argc, argv);
  const std::string db = std::string(tmpl) + "/user.db";
  Print("store free", Run(app, seconds, false, db));
  const Figures locked = Run(app, seconds, true, db);
  Print("store locked elsewhere", locked);
  std::printf("target: longest event-loop gap under 100 ms with the store locked: %s\n",
              locked.longestGapMs < 100 ? "met" : "NOT met");
  std::filesystem::remove_all(tmpl);
  return 0;
}
