// The phone app's files under /app/: served from the app folder of the resources, with
// their content types, security and caching headers, before the password gate and after
// the host check; nothing outside that folder, nothing hidden.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "WebRemoteFixture.h"
#include "app/ModMain.h"
#include "app/Paths.h"
#include "support/TestSupport.h"

namespace {

// These three headers are spliced into the expected 200, 301, 304, 404 and 405 responses just
// before Content-Length. A change in their text or order therefore shows in every case.
const QByteArray kSecurityHeaders =
    "X-Content-Type-Options: nosniff\r\n"
    "Content-Security-Policy: default-src 'self'; img-src 'self' data:; object-src 'none'; "
    "base-uri 'none'; form-action 'self'; frame-ancestors 'none'\r\n"
    "Referrer-Policy: same-origin\r\n";

// The expected tag is the first 20 hex digits of the SHA-1 of the file's bytes, in double quotes.
// It depends only on the content, so one changed byte gives a new tag.
QByteArray etagOf(const QByteArray& bytes) {
  return '"' + QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(20) + '"';
}

// Builds the whole expected 200 response, header order included. Content-Length is the body size,
// for example 14 for "'use strict';\n".
QByteArray fileResponse(const char* type, const QByteArray& bytes) {
  return "HTTP/1.1 200 OK\r\nServer: Quaverly\r\nConnection: close\r\nContent-Type: " + QByteArray(type) +
         "\r\nCache-Control: no-cache\r\nETag: " + etagOf(bytes) + "\r\n" + kSecurityHeaders +
         "Content-Length: " + QByteArray::number(bytes.size()) + "\r\n\r\n" + bytes;
}

// "Not found.\n" is 11 bytes, which matches its Content-Length.
const QByteArray kNotFound = "HTTP/1.1 404 Not Found\r\nServer: Quaverly\r\nConnection: close\r\n"
                             "Content-Type: text/plain; charset=utf-8\r\n" +
                             kSecurityHeaders + "Content-Length: 11\r\n\r\nNot found.\n";

// Small stand-ins for the app's files, one per kind, plus what must never be served.
class AppFilesFixture : public WebRemoteFixture {
 protected:
  void SetUp() override {
    WebRemoteFixture::SetUp();
    const QString app = dir->path() + "/app/";
    qvtest::writeFile(app + "index.html", "<!DOCTYPE html><title>Quaverly</title>\n");
    qvtest::writeFile(app + "app.js", "'use strict';\n");
    qvtest::writeFile(app + "app.css", "body { margin: 0; }\n");
    qvtest::writeFile(app + "manifest.webmanifest", "{\"name\": \"Quaverly\"}\n");
    qvtest::writeFile(app + "icon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n");
    // The bytes after its opening are not a real image. Only the served type and the bytes are
    // compared.
    qvtest::writeFile(app + "icon-192.png", "\x89PNG\r\n\x1a\n not really");
    // The name ends in .js, yet the file must be refused because it is hidden.
    qvtest::writeFile(app + ".hidden.js", "secret");
    qvtest::writeFile(app + "notes.txt", "no known type");
    // This file is one folder down. Only files directly inside the app folder may be served.
    qvtest::writeFile(app + "sub/inner.js", "below the folder");
    qvtest::writeFile(dir->path() + "/outside.js", "beside the folder");
    // A link inside the folder that points to the file beside it. It must be refused like the
    // direct path outside, and a failed link stops the test in SetUp.
    ASSERT_TRUE(QFile::link(dir->path() + "/outside.js", app + "linked.js"));
  }
  // Reads the file's bytes at the moment of the call, so expectations follow any rewrite a test
  // makes.
  QByteArray appFile(const QString& name) { return qvtest::readFile(dir->path() + "/app/" + name); }
};

struct ServedCase {
  // The request target as sent, with any query string.
  const char* target;
  const char* file;
  // The Content-Type the response must carry.
  const char* type;
};

// gtest prints each case by its target in failure output instead of dumping the struct's bytes.
void PrintTo(const ServedCase& c, std::ostream* os) { *os << c.target; }

class AppFileServed : public AppFilesFixture, public ::testing::WithParamInterface<ServedCase> {};

TEST_P(AppFileServed, WithItsTypeAndHeadersWithoutAskingThePlayer) {
  const ServedCase& c = GetParam();
  EXPECT_EQ(get(c.target), fileResponse(c.type, appFile(c.file)));
  // Serving an app file must never call the player.
  EXPECT_EQ(player->calls(), QStringList());
}

// A query string does not affect which file is picked. "/app/" with or without one gives
// index.html.
INSTANTIATE_TEST_SUITE_P(
    AppFolder, AppFileServed,
    ::testing::Values(ServedCase{"/app/", "index.html", "text/html; charset=utf-8"},
                      ServedCase{"/app/?source=homescreen", "index.html", "text/html; charset=utf-8"},
                      ServedCase{"/app/index.html", "index.html", "text/html; charset=utf-8"},
                      ServedCase{"/app/app.js", "app.js", "text/javascript; charset=utf-8"},
                      ServedCase{"/app/app.css?v=2", "app.css", "text/css; charset=utf-8"},
                      ServedCase{"/app/manifest.webmanifest", "manifest.webmanifest", "application/manifest+json"},
                      ServedCase{"/app/icon.svg", "icon.svg", "image/svg+xml"},
                      ServedCase{"/app/icon-192.png", "icon-192.png", "image/png"}));

class AppFileRefused : public AppFilesFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(AppFileRefused, IsNotFound) {
  EXPECT_EQ(get(GetParam()), kNotFound);
  EXPECT_EQ(player->calls(), QStringList());
}

// Encoded dots or slashes, a doubled slash, a trailing dot and an upper-case extension all get the
// same 404 as a missing file.
INSTANTIATE_TEST_SUITE_P(OutsideOrUnknown, AppFileRefused,
                         ::testing::Values("/app/missing.js", "/app/../outside.js", "/app/..%2foutside.js",
                                           "/app/%2e%2e/outside.js", "/app/sub/inner.js", "/app//app.js",
                                           "/app/.hidden.js", "/app/linked.js", "/app/notes.txt",
                                           "/app/app.js.", "/app/app.JS"));

using AppFiles = AppFilesFixture;

TEST_F(AppFiles, TheFolderWithoutItsSlashRedirects) {
  const auto redirect = [](const char* location) {
    // The redirect has no Content-Type and an empty body.
    return "HTTP/1.1 301 Moved Permanently\r\nServer: Quaverly\r\nConnection: close\r\nLocation: " +
           QByteArray(location) + "\r\n" + kSecurityHeaders + "Content-Length: 0\r\n\r\n";
  };
  EXPECT_EQ(get("/app"), redirect("/app/"));
  // Behind a trusted proxy at a sub-path, to the app under it; from anyone else the
  // prefix is not believed.
  modMain.TrustedProxies = "127.0.0.1";
  EXPECT_EQ(get("/app", "X-Forwarded-Prefix: /music\r\n"), redirect("/music/app/"));
  modMain.TrustedProxies = "10.0.0.0/8";
  EXPECT_EQ(get("/app", "X-Forwarded-Prefix: /music\r\n"), redirect("/app/"));
}

TEST_F(AppFiles, NamesThatOnlyBeginLikeTheAppAreOtherRoutes) {
  // "/apple" is answered by another route, whose headers have no Connection line. Only "/app" and
  // the "/app/" folder belong to the app.
  EXPECT_TRUE(get("/apple").startsWith("HTTP/1.1 200 OK\r\nServer: Quaverly\r\nContent-Type: text/html\r\n"));
}

TEST_F(AppFiles, OnlyGetIsAnswered) {
  const QByteArray body = "x=1";
  // "Method not allowed.\n" is 20 bytes, and Allow names the one method accepted.
  EXPECT_EQ(request("POST /app/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 3\r\n\r\n" + body),
            "HTTP/1.1 405 Method Not Allowed\r\nServer: Quaverly\r\nConnection: close\r\nAllow: GET\r\n"
            "Content-Type: text/plain; charset=utf-8\r\n" +
                kSecurityHeaders + "Content-Length: 20\r\n\r\nMethod not allowed.\n");
}

TEST_F(AppFiles, AnUnchangedFileIsNotSentAgain) {
  const QByteArray etag = etagOf(appFile("app.js"));
  // A matching tag gets a 304 that repeats the tag and has no body.
  EXPECT_EQ(get("/app/app.js", "If-None-Match: " + etag + "\r\n"),
            "HTTP/1.1 304 Not Modified\r\nServer: Quaverly\r\nConnection: close\r\nCache-Control: no-cache\r\n"
            "ETag: " + etag + "\r\n" + kSecurityHeaders + "Content-Length: 0\r\n\r\n");
  qvtest::writeFile(dir->path() + "/app/app.js", "'use strict'; // changed\n");
  // The header name is sent in lower case to check that names are matched case-insensitively. The
  // stale tag then gets the full, changed file.
  EXPECT_EQ(get("/app/app.js", "if-none-match: " + etag + "\r\n"),
            fileResponse("text/javascript; charset=utf-8", appFile("app.js")));
}

// The service worker is told which files to keep and their version, which follows their
// bytes: a changed file gives new worker bytes, so the browser installs a new worker.
TEST_F(AppFiles, TheWorkerIsToldTheFilesAndTheirVersion) {
  const QByteArray worker = "self.kept = APP_FILES;\n";
  qvtest::writeFile(dir->path() + "/app/sw.js", worker);
  const auto served = [&] {
    const QByteArray response = get("/app/sw.js");
    // The version is 16 lowercase hex digits taken from the served bytes. The pattern is built
    // once, on the first call.
    static const QRegularExpression versionLine("\nconst APP_VERSION = '([0-9a-f]{16})';\n");
    const QString version = versionLine.match(QString::fromLatin1(response)).captured(1);
    // The served worker is a generated prelude followed by the file's own bytes. The list is in
    // name order, shows index.html as "./", and leaves out sw.js itself and every refused file.
    EXPECT_EQ(response, fileResponse("text/javascript; charset=utf-8",
                                     "const APP_FILES = [\"app.css\",\"app.js\",\"icon-192.png\",\"icon.svg\",\"./\","
                                     "\"manifest.webmanifest\"];\nconst APP_VERSION = '" +
                                         version.toLatin1() + "';\n" + worker));
    return version;
  };
  const QString first = served();
  ASSERT_FALSE(first.isEmpty());
  // With nothing changed, a second request gives the same version.
  EXPECT_EQ(served(), first);
  qvtest::writeFile(dir->path() + "/app/app.js", "'use strict'; // changed\n");
  const QString changed = served();
  EXPECT_NE(changed, first);
  qvtest::writeFile(dir->path() + "/app/notes.txt", "not served, not kept");
  // A file that is not served does not affect the version.
  EXPECT_EQ(served(), changed);
  qvtest::writeFile(dir->path() + "/app/app.js", "'use strict';\n");
  EXPECT_EQ(served(), first) << "the version is that of the bytes, not of the moment";
}

TEST_F(AppFiles, AreServedWithoutLoginWhileTheDataAsksForIt) {
  modMain.password = "Secret";
  // The password gates other pages but not these files.
  EXPECT_EQ(get("/app/"), fileResponse("text/html; charset=utf-8", appFile("index.html")));
  EXPECT_EQ(get("/app/app.js"), fileResponse("text/javascript; charset=utf-8", appFile("app.js")));
  EXPECT_FALSE(get("/show").contains("Library")) << "the now-playing page still needs the password";
  EXPECT_EQ(player->calls(), QStringList());
}

TEST_F(AppFiles, AForeignHostIsRefusedFirst) {
  // The host check comes before the app route, so even app files are refused to an unlisted host.
  EXPECT_EQ(request("GET /app/ HTTP/1.1\r\nHost: evil.example\r\n\r\n"),
            html(QStringLiteral("<html><head><title>Quaverly</title></head><body><p>Quaverly does not answer "
                                "requests for the host name <b>evil.example</b>.</p><p>To allow it, add it to "
                                "<b>Allowed hosts</b> in Quaverly's Settings (names separated by commas).</p>"
                                "</body></html>")));
}

// The app as built: its own files, small enough for a phone on a weak network.
TEST(AppAsBuilt, IsCompleteAndUnder150KB) {
  const QDir app(QStringLiteral(QV_BUILD_DIR "/app"));
  qint64 total = 0;
  for (const char* name : {"index.html", "app.css", "app.js", "manifest.webmanifest", "icon.svg", "icon-192.png",
                           "icon-512.png", "sw.js"}) {
    const QFileInfo file(app.filePath(name));
    // A missing file adds 0 to the total, so this separate check names it.
    EXPECT_TRUE(file.isFile() && file.size() > 0) << name;
    total += file.size();
  }
  // The eight files together must stay under 150 * 1024 = 153600 bytes.
  EXPECT_LT(total, 150 * 1024);
  const QByteArray index = qvtest::readFile(app.filePath("index.html"));
  EXPECT_TRUE(index.contains(
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, viewport-fit=cover\">"));
}

}  // namespace
