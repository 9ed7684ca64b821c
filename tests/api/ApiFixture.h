#pragma once
// The server on a free loopback port (the web remote's fixture) in front of the real
// built-in player, which plays the small library tests/fixtures/library/api_names.xml:
// names with quotes, backslashes, a tab, a control character and characters beyond the
// Basic Multilingual Plane.
#include <QJsonDocument>
#include <QJsonObject>
#include <ostream>

#include "server/WebRemoteFixture.h"

struct ApiReply {
  int status = 0;
  QByteArray header;  // the header block, its final empty line included
  QByteArray body;
  QJsonObject json() const;
};

class ApiFixture : public WebRemoteFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Imports the library into the track database and waits for it.
  void loadDatabase();

  ApiReply call(const QByteArray& raw);
  ApiReply get(const QString& target, const QByteArray& extraHeaders = {});
  // A command as the app sends it: our own Origin, a JSON body.
  ApiReply post(const QString& target, const QByteArray& jsonBody = "{}", const QByteArray& extraHeaders = {});
  // A POST with exactly these header lines (each ending in CR LF) and body.
  ApiReply postRaw(const QString& target, const QByteArray& headerLines, const QByteArray& body);

  // The built-in player answering as the pages' calls make it.
  QString playerSays(const QString& word);
  // The built-in player answering a structured word.
  QString playerAnswers(const QVariantList& words);
  // The track ids in the built-in player's own queue, in order.
  QStringList playersQueue();
  // The state with the version of the player's queue as it is now: a text of the
  // player's choosing.
  QJsonObject withQueueVersion(QJsonObject state);
};

// The header block an answer with this status and body length has.
QByteArray apiHeader(int status, const QByteArray& body, const QByteArray& extraLines = {});

// JSON documents built from literals; compare whole documents.
QJsonObject object(const char* json);
inline QJsonObject object(const QByteArray& json) { return object(json.constData()); }

// Failures show the documents as JSON.
inline void PrintTo(const QJsonObject& o, std::ostream* os) {
  *os << QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}
