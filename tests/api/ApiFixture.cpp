/*
 * Test helpers that drive the server with raw HTTP and talk to the built-in player directly. SetUp
 * links the built-in player from the build tree into the test's folder, deletes the data folder's
 * player-* files and points the library at the fixture. TearDown stops that player and drops the
 * query database before the base fixture tears down. Every request goes through call, which sends
 * raw bytes with request and splits the reply; get, post and postRaw only build those bytes, each
 * with a Host line naming the loopback port.
 */
#include "ApiFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include "app/ModMain.h"
#include "app/Paths.h"
#include "db/LibraryImport.h"
#include "db/DatabaseOperations.h"
#include "db/QueryConnection.h"
#include "player/Scripts.h"
#include "support/Settle.h"
#include "support/TestSupport.h"

QJsonObject ApiReply::json() const { return QJsonDocument::fromJson(body).object(); }

// A literal that fails to parse is a non-fatal failure that shows the text, and the empty object
// it returns then fails the comparison too.
QJsonObject object(const char* json) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
  return document.object();
}

void ApiFixture::SetUp() {
  WebRemoteFixture::SetUp();
  // The real player instead of the fake one, with its state and cache from scratch.
  const QString builtin = dir->path() + "/players/builtin";
  // QFile::link does not replace an existing entry, so anything left at this path is removed
  // first.
  QDir(builtin).removeRecursively();
  ASSERT_TRUE(QFile::link(QStringLiteral(QV_BUILD_DIR "/players/builtin"), builtin));
  for (const QString& name : QDir(paths::dataFolder()).entryList({"player-*"}, QDir::Files))
    QFile::remove(paths::dataFolder() + "/" + name);
  modMain.itunesfile = QStringLiteral(QV_SOURCE_DIR "/tests/fixtures/library/api_names.xml");
  stopServedPlayer();
}

void ApiFixture::TearDown() {
  stopServedPlayer();
  modMain.idb.reset();
  modMain.loadcomplete = false;
  WebRemoteFixture::TearDown();
}

// Deleting the file first makes DBLoad import from scratch, and loadcomplete must be set once the
// import ends. An ASSERT here returns only from this helper.
void ApiFixture::loadDatabase() {
  QFile::remove(db::databasePath());
  DBLoad();
  ASSERT_TRUE(qvtest::waitUntil([] { return !db::importRunning(); }, 60000));
  ASSERT_TRUE(modMain.loadcomplete);
}

ApiReply ApiFixture::call(const QByteArray& raw) {
  const QByteArray response = request(raw);
  ApiReply reply;
  // The header ends at the first blank line. For "HTTP/1.1 404 Not Found" the three characters
  // from offset 9 give 404, and an empty response gives 0.
  const qsizetype headerEnd = response.indexOf("\r\n\r\n");
  reply.header = response.left(headerEnd + 4);
  reply.body = response.mid(headerEnd + 4);
  reply.status = response.mid(9, 3).toInt();
  return reply;
}

ApiReply ApiFixture::get(const QString& target, const QByteArray& extraHeaders) {
  return call("GET " + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n" +
              extraHeaders + "\r\n");
}

ApiReply ApiFixture::post(const QString& target, const QByteArray& jsonBody, const QByteArray& extraHeaders) {
  return postRaw(target,
                 "Origin: http://127.0.0.1:" + QByteArray::number(port) + "\r\nContent-Type: application/json\r\n" +
                     extraHeaders,
                 jsonBody);
}

ApiReply ApiFixture::postRaw(const QString& target, const QByteArray& headerLines, const QByteArray& body) {
  return call("POST " + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n" +
              headerLines + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
}

QString ApiFixture::playerSays(const QString& word) { return qvtest::said(itunes({word, "x", "x", "itunes"})); }

QString ApiFixture::playerAnswers(const QVariantList& words) { return qvtest::said(itunes(words)); }

// The first reply line is skipped, and each further line gives its third tab-separated field, so
// "a\tb\t303" yields "303"; a shorter line yields an empty id.
QStringList ApiFixture::playersQueue() {
  QStringList ids;
  const QStringList lines = playerAnswers({"queue", 0, 1000}).split('\n');
  for (const QString& line : lines.mid(1)) ids << line.split('\t').value(2);
  return ids;
}

QJsonObject ApiFixture::withQueueVersion(QJsonObject state) {
  QJsonObject queue = state["queue"].toObject();
  queue["version"] = playerAnswers({"queue", 0, 0}).split('\t').value(1);
  state["queue"] = queue;
  return state;
}

// Comparisons with this header are byte-exact, so its line order must match the server's. A status
// missing from reasons gets an empty reason phrase.
QByteArray apiHeader(int status, const QByteArray& body, const QByteArray& extraLines) {
  static const QHash<int, QByteArray> reasons{{200, "OK"},         {400, "Bad Request"},
                                              {401, "Unauthorized"}, {403, "Forbidden"},
                                              {404, "Not Found"},    {405, "Method Not Allowed"},
                                              {409, "Conflict"},     {415, "Unsupported Media Type"},
                                              {429, "Too Many Requests"}};
  return "HTTP/1.1 " + QByteArray::number(status) + " " + reasons.value(status) +
         "\r\nServer: Quaverly\r\nConnection: keep-alive\r\nContent-Type: application/json; charset=utf-8\r\n"
         "Cache-Control: no-store\r\n" +
         extraLines + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
}
