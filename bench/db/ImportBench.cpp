// Imports a library export and reports: the import's duration from "Starting Thread" to
// "Database searches are available" and the part of it that builds the search index,
// peak memory against the file's size, the longest lateness of a 5 ms timer while the
// import runs, the database's size and the search index's part of it, and the time of
// whole "/search.qv" requests afterwards, as a browser sends them to the headless core's
// real listener in this process (page 1, 20 per page, without the search-results
// playlist): first with the search index, then with it dropped, as in a database from
// before it.
//
//   tools/genlibrary.py --tracks 100000 --seed 7 -o /tmp/big.xml
//   build/bench_db /tmp/big.xml
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QTcpSocket>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "app/ServerCore.h"
#include "db/DatabaseOperations.h"
#include "db/LibraryImport.h"
#include "db/Queries.h"
#include "db/QueryConnection.h"
#include "db/Sqlite.h"
#include "player/Scripts.h"

namespace {

double peakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// One GET on its own connection, read to the end; empty when it was not answered.
QByteArray fetch(quint16 port, const QByteArray& target) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  if (!socket.waitForConnected(5000)) return {};
  socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  QByteArray reply;
  while (socket.waitForReadyRead(10000)) reply += socket.readAll();
  return reply;
}

struct SearchCase {
  const char* kind;
  const char* type;
  const char* term;
};

// From common to absent, one and two letters, several words, accents and CJK.
constexpr SearchCase kSearches[] = {
    {"common", "name", "night"},      {"common", "name", "river"},
    {"rare", "name", "morvin"},       {"rare", "name", "wesdri"},
    {"absent", "name", "zzzq"},       {"accented", "name", "café"},
    {"accented", "name", "ÜBER"},     {"CJK", "name", "夜の街"},
    {"words", "name", "river glass"}, {"words", "name", "don’t let's"},
    {"1 letter", "name", "e"},        {"1 letter", "name", "光"},
    {"2 letters", "name", "an"},      {"2 letters", "name", "zq"},
    {"common", "artist", "la"},       {"common", "album", "summer"},
    {"common", "genre", "rock"},
};
constexpr int kRepeats = 5;

struct SearchTiming {
  int matches = 0;
  double medianMs = 0, slowestMs = 0, serverCpuMs = 0;
  bool answered = true;
};

// The server's event loop runs on the main thread: its processor time tells the work
// a request costs apart from the other programs sharing the machine.
clockid_t serverClock;

double serverCpuMs() {
  timespec now{};
  clock_gettime(serverClock, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Requests every search of the table kRepeats times, on its own thread as a browser
// would: the median and the slowest of each.
std::vector<SearchTiming> timeSearches(quint16 port) {
  std::vector<SearchTiming> timings;
  for (const SearchCase& c : kSearches) {
    const QByteArray target = "/search.qv?search=" + QUrl::toPercentEncoding(QString::fromUtf8(c.term)) +
                              "&type=" + c.type + "&startp=1";
    SearchTiming timing;
    std::vector<double> ms;
    const double cpuBefore = serverCpuMs();
    for (int run = 0; run < kRepeats; ++run) {
      QElapsedTimer clock;
      clock.start();
      timing.answered = fetch(port, target).startsWith("HTTP/1.1 200 OK") && timing.answered;
      ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    timing.serverCpuMs = (serverCpuMs() - cpuBefore) / kRepeats;
    std::sort(ms.begin(), ms.end());
    timing.medianMs = ms[kRepeats / 2];
    timing.slowestMs = ms.back();
    // The count page 1 found, as the route asks for it.
    QMetaObject::invokeMethod(
        qApp, [&] { timing.matches = int(DBQuerySearchTrack(QString::fromUtf8(c.term), c.type, {20, 1}, true).TrackCount); },
        Qt::BlockingQueuedConnection);
    timings.push_back(timing);
  }
  return timings;
}

void printSearches(const std::vector<SearchTiming>& indexed, const std::vector<SearchTiming>& scanned) {
  std::printf("search: whole /search.qv request, page 1, 20 per page: median and slowest of %d, and\n"
              "the server thread's mean processor time\n", kRepeats);
  std::printf("  %-9s %-6s %-12s %8s %32s %32s\n", "kind", "type", "term", "matches", "with index",
              "without index");
  for (size_t i = 0; i < indexed.size(); ++i) {
    const SearchCase& c = kSearches[i];
    const SearchTiming &a = indexed[i], &b = scanned[i];
    std::printf("  %-9s %-6s %s %8d %7.1f ms %7.1f ms %6.1f cpu %7.1f ms %7.1f ms %6.1f cpu%s%s\n", c.kind,
                c.type, QString::fromUtf8(c.term).leftJustified(12).toUtf8().constData(), a.matches, a.medianMs,
                a.slowestMs, a.serverCpuMs, b.medianMs, b.slowestMs, b.serverCpuMs, a.matches == b.matches ? "" : "  (match counts differ)",
                a.answered && b.answered ? "" : "  (not answered)");
  }
}

double searchIndexMiB() {
  sqlite::Connection connection(db::databasePath(), false);
  sqlite::Statement size(connection, "select sum(pgsize) from dbstat where name like 'TrackSearch%'");
  return size.step() ? size.row().text(0).toDouble() / (1024.0 * 1024.0) : 0.0;
}

// Leaves the database as one from before the search index: searches read every track.
void dropSearchIndex() {
  {
    sqlite::Connection connection(db::databasePath(), false);
    connection.exec("drop table if exists TrackSearchIndex; drop table if exists TrackSearch");
  }
  DBOpen();
}

// A browser asking for "/show" every 10 ms while the import runs, on its own thread with
// a blocking socket, as a real browser would be: records the slowest answer.
class ShowRequester {
 public:
  explicit ShowRequester(quint16 port) : thread_([this, port] { run(port); }) {}
  ~ShowRequester() { stop(); }
  void stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }
  int answered() const { return answered_; }
  double slowestMs() const { return double(slowestNs_) / 1e6; }

 private:
  void run(quint16 port) {
    while (running_) {
      QElapsedTimer clock;
      clock.start();
      QTcpSocket socket;
      socket.connectToHost(QHostAddress::LocalHost, port);
      if (socket.waitForConnected(5000)) {
        socket.write("GET /show HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray reply;
        while (socket.waitForReadyRead(5000)) reply += socket.readAll();
        if (reply.startsWith("HTTP/1.1 200 OK")) {
          ++answered_;
          slowestNs_ = std::max<qint64>(slowestNs_, clock.nsecsElapsed());
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::atomic<bool> running_{true};
  std::atomic<int> answered_{0};
  std::atomic<qint64> slowestNs_{0};
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  pthread_getcpuclockid(pthread_self(), &serverClock);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_db <library export>\n");
    return 2;
  }
  QTemporaryDir data;
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  activityLog().setEcho(false);
  modMain.itunesfile = QString::fromLocal8Bit(argv[1]);
  modMain.blPageResults = true;
  modMain.dbLimit = 20;

  QElapsedTimer importClock;
  qint64 importNs = -1, indexStartNs = 0, indexNs = 0;
  QObject::connect(&activityLog(), &ActivityLog::lineAdded, [&](const QString& line) {
    if (line.endsWith("] Starting Thread")) importClock.start();
    if (qEnvironmentVariableIsSet("QV_BENCH_STEPS"))
      std::printf("%8.3f s  %s\n", double(importClock.nsecsElapsed()) / 1e9, qPrintable(line));
    if (line.endsWith("] DBLoad: Artist Name index created")) indexStartNs = importClock.nsecsElapsed();
    if (line.endsWith("] DBLoad: Database update complete.  Committing and closing database..."))
      indexNs = importClock.nsecsElapsed() - indexStartNs;
    if (line.endsWith("] DBLoad: Database searches are available")) importNs = importClock.nsecsElapsed();
  });

  // A 5 ms tick stands for the requests that arrive during the import: its lateness is
  // how long a request would wait for the loop.
  QElapsedTimer tickClock;
  qint64 lastTick = 0, worstLateNs = 0;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = tickClock.nsecsElapsed();
    worstLateNs = std::max(worstLateNs, now - lastTick - 5'000'000);
    lastTick = now;
  });

  // The web remote with the built-in player (beside this program in the build tree) keeps
  // answering while the import runs. One call first, so the player has its own library
  // cache ready and starts playing.
  ServerCore core;
  modMain.ipaddress = QStringLiteral("127.0.0.1");
  modMain.listenport = 18000 + int(QCoreApplication::applicationPid() % 1000);
  modMain.blPlain = true;
  // The search-results playlist builder runs after the page is sent and is not timed.
  modMain.blNoQVSR = true;
  core.server.bbStart_Action();
  itunes({"playpause", "x", "x", "itunes"});
  std::unique_ptr<ShowRequester> browser;

  QTimer::singleShot(0, [&] {
    tickClock.start();
    tick.start(5);
    DBLoad();
    browser = std::make_unique<ShowRequester>(quint16(modMain.listenport));
  });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (db::importRunning()) return;
    poll.stop();
    tick.stop();
    if (browser) browser->stop();
    app.quit();
  });
  poll.start(50);
  app.exec();

  if (!modMain.loadcomplete) {
    std::fprintf(stderr, "import failed:\n%s\n", qPrintable(activityLog().lines().join('\n')));
    return 1;
  }
  const double fileMiB = double(QFileInfo(modMain.itunesfile).size()) / (1024.0 * 1024.0);
  const double peak = peakRssMiB();
  std::printf("library file         %.1f MiB\n", fileMiB);
  std::printf("import               %.2f s\n", double(importNs) / 1e9);
  std::printf("peak memory (max RSS) %.1f MiB = %.2f x the file\n", peak, peak / fileMiB);
  std::printf("longest loop wait    %.1f ms\n", double(worstLateNs) / 1e6);
  std::printf("/show during import  %d answered, slowest %.1f ms\n", browser->answered(), browser->slowestMs());
  std::printf("  of which search index %.2f s\n", double(indexNs) / 1e9);
  std::printf("database file        %.1f MiB, of which search index %.1f MiB\n",
              double(QFileInfo(db::databasePath()).size()) / (1024.0 * 1024.0), searchIndexMiB());
  const quint16 port = quint16(modMain.listenport);
  std::vector<SearchTiming> indexed, scanned;
  std::thread client([&] {
    indexed = timeSearches(port);
    QMetaObject::invokeMethod(qApp, &dropSearchIndex, Qt::BlockingQueuedConnection);
    scanned = timeSearches(port);
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit);
  });
  app.exec();
  client.join();
  printSearches(indexed, scanned);
  return 0;
}
