// What users run: a real quaverly binary (offscreen, in a private home, the built-in
// player or the one BENCH_PLAYER names, started on a free loopback port) measured against a minimal Qt server
// answering a 4 KB page in the same run, one client, one connection per request.
//
//   bench_player_calls <quaverly binary> [requests, default 1000] [library for the
//                      search-results playlist, e.g. from tools/genlibrary.py]
//
// Prints /show requests per second for both servers and their ratio (best of three
// alternating rounds). With a library it then loads it into the track database, sends
// page 1 of a search for "e", and requests /show over and over while the search-results
// playlist is built (the second such search, the first having warmed the player's
// library cache): it prints the playlist's size, the time from the search page to the
// builder's last log line, and the slowest /show meanwhile.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// One request on its own connection; the milliseconds it took, or -1 on failure.
double fetchMs(quint16 port, const QByteArray& path, QByteArray* body = nullptr) {
  QElapsedTimer clock;
  clock.start();
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  if (!socket.waitForConnected(10000)) return -1;
  socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n");
  QByteArray received;
  while (socket.waitForReadyRead(30000)) received += socket.readAll();
  received += socket.readAll();
  if (!received.startsWith("HTTP/1.1 200 OK\r\n")) return -1;
  if (body) *body = received;
  return clock.nsecsElapsed() / 1e6;
}

// Requests per second of `total` sequential requests, from a client thread while this
// thread's event loop runs (a server in this process needs it).
double requestsPerSecond(quint16 port, const QByteArray& path, int total) {
  std::atomic<bool> ok{true};
  QElapsedTimer clock;
  clock.start();
  std::thread client([&] {
    for (int i = 0; i < total; ++i)
      if (fetchMs(port, path) < 0) ok = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
  });
  QCoreApplication::exec();
  client.join();
  return ok ? total / (clock.nsecsElapsed() / 1e9) : -1;
}

// The smallest Qt server that answers a 4 KB page and closes.
class MinimalServer {
 public:
  MinimalServer() {
    const QByteArray page = QByteArray(4096, 'x');
    response_ = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(page.size()) +
                "\r\n\r\n" + page;
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* client = server_.nextPendingConnection()) {
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client] {
          client->readAll();
          client->write(response_);
          client->disconnectFromHost();
        });
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
      }
    });
  }
  quint16 port() const { return server_.serverPort(); }

 private:
  QTcpServer server_;
  QByteArray response_;
};

quint16 freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// A quaverly process in a private home, with automatic start on a free port.
class Quaverly {
 public:
  Quaverly(const QString& binary, const QString& library, bool loadDatabase) : port_(freePort()) {
    const QString root = home_.path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "HOME"}) {
      const QString dir = root + "/" + var;
      QDir().mkpath(dir);
      QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      env.insert(var, dir);
    }
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    const QString prefs = root + "/XDG_CONFIG_HOME/Quaverly/Quaverly.plist";
    QDir().mkpath(QFileInfo(prefs).absolutePath());
    QFile file(prefs);
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    auto entry = [&](const char* key, const QByteArray& element) {
      file.write("\t<key>" + QByteArray(key) + "</key>\n\t" + element + "\n");
    };
    auto boolean = [](bool on) { return on ? QByteArray("<true/>") : QByteArray("<false/>"); };
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n");
    entry("ListenIPAddress", "<string>127.0.0.1</string>");
    entry("ListenPort", "<integer>" + QByteArray::number(port_) + "</integer>");
    entry("PlainStyle", boolean(true));
    entry("AutoStart", boolean(true));
    entry("UseDB", boolean(loadDatabase));
    entry("AutoLoadDB", boolean(loadDatabase));
    entry("PageResults", boolean(true));
    entry("ResultsPerPage", "<integer>20</integer>");
    entry("iTunesFile", "<string>" + library.toHtmlEscaped().toUtf8() + "</string>");
    entry("BrowseMode", "<string>genre</string>");
    // BENCH_PLAYER names another installed player (the MPD one takes its address from
    // MPD_HOST and MPD_PORT, which pass through this environment).
    if (const QString player = qEnvironmentVariable("BENCH_PLAYER"); !player.isEmpty())
      entry("Player", "<string>" + player.toHtmlEscaped().toUtf8() + "</string>");
    file.write("</dict>\n</plist>\n");
    file.close();
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(binary, QStringList());
  }
  ~Quaverly() {
    process_.kill();
    process_.waitForFinished();
  }

  quint16 port() const { return port_; }

  // Waits until a log line contains text; false after timeoutMs.
  bool waitForLog(const QString& text, int timeoutMs, QString* line = nullptr) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
      if (findLog(text, line)) return true;
      process_.waitForReadyRead(100);
    }
    return findLog(text, line);
  }
  // Forgets the lines printed so far.
  void clearLog() {
    drain();
    log_.clear();
  }
  // True when a line printed so far contains text.
  bool findLog(const QString& text, QString* line = nullptr) {
    drain();
    for (const QString& l : log_.split('\n'))
      if (l.contains(text)) {
        if (line) *line = l;
        return true;
      }
    return false;
  }

 private:
  // Takes what the process printed (it blocks once the pipe is full).
  void drain() {
    process_.waitForReadyRead(0);
    log_ += QString::fromUtf8(process_.readAll());
  }

  QTemporaryDir home_;
  quint16 port_;
  QProcess process_;
  QString log_;
};

void showRatio(const QString& binary, int total) {
  const QString demo = QStringLiteral(QV_SOURCE_DIR "/resources/demo/iTunes Music Library.xml");
  Quaverly quaverly(binary, demo, false);
  if (!quaverly.waitForLog("Listening on", 20000)) {
    std::fprintf(stderr, "quaverly did not start listening\n");
    std::exit(1);
  }
  fetchMs(quaverly.port(), "/show");  // the player builds its library cache once
  MinimalServer minimal;
  double bestMinimal = 0, bestShow = 0;
  for (int round = 1; round <= 3; ++round) {
    const double m = requestsPerSecond(minimal.port(), "/", total);
    const double s = requestsPerSecond(quaverly.port(), "/show", total);
    std::printf("round %d: minimal Qt server (4 KB page) %8.1f req/s   quaverly /show %8.1f req/s   ratio %5.1f %%\n",
                round, m, s, 100 * s / m);
    bestMinimal = std::max(bestMinimal, m);
    bestShow = std::max(bestShow, s);
  }
  std::printf("best: minimal %.1f req/s, /show %.1f req/s (%.2f ms per request), ratio %.1f %%\n", bestMinimal,
              bestShow, 1000 / bestShow, 100 * bestShow / bestMinimal);
}

void resultsPlaylist(const QString& binary, const QString& library) {
  Quaverly quaverly(binary, library, true);
  if (!quaverly.waitForLog("Thread execution time", 600000)) {
    std::fprintf(stderr, "the database load did not finish\n");
    std::exit(1);
  }
  // A first search warms the player's own cache of the library (built once per library
  // file); the second one, which also replaces the first one's rows, is measured.
  const QByteArray search = "/search.qv?search=e&type=name&startp=1";
  fetchMs(quaverly.port(), search);
  if (!quaverly.waitForLog("results to Quaverly Search Results playlist", 900000)) {
    std::fprintf(stderr, "the first search-results playlist was not built\n");
    std::exit(1);
  }
  quaverly.clearLog();
  fetchMs(quaverly.port(), "/show");
  QElapsedTimer clock;
  clock.start();
  if (fetchMs(quaverly.port(), search) < 0) {
    std::fprintf(stderr, "the search failed\n");
    std::exit(1);
  }
  std::vector<std::pair<double, double>> shows;  // (ms taken, started at ms)
  QString added;
  while (!quaverly.findLog("results to Quaverly Search Results playlist", &added) && clock.elapsed() < 900000) {
    const double at = clock.nsecsElapsed() / 1e6;
    shows.emplace_back(fetchMs(quaverly.port(), "/show"), at);
  }
  const double seconds = clock.nsecsElapsed() / 1e9;
  std::sort(shows.rbegin(), shows.rend());
  const double slowest = shows.empty() ? 0 : shows.front().first;
  std::printf("search-results playlist: %s\n", qPrintable(added.section("] ", 1)));
  std::printf("built %.2f s after the search page was sent; %zu /show requests meanwhile, slowest %.1f ms\n",
              seconds, shows.size(), slowest);
  std::printf("slowest five /show (ms taken @ ms after the search page):");
  for (size_t i = 0; i < std::min<size_t>(5, shows.size()); ++i)
    std::printf(" %.1f@%.0f", shows[i].first, shows[i].second);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is measured
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <quaverly binary> [requests] [library]\n", argv[0]);
    return 2;
  }
  const QString binary = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  const int total = argc > 2 ? std::max(10, std::atoi(argv[2])) : 1000;
  showRatio(binary, total);
  if (argc > 3) resultsPlaylist(binary, QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath());
  return 0;
}
