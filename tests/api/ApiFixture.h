#pragma once
// The server on a free loopback port (the web remote's fixture) in front of the real
// built-in player, which plays the small library tests/fixtures/library/api_names.xml:
// names with quotes, backslashes, a tab, a control character and characters beyond the
// Basic Multilingual Plane.
#include <QJsonObject>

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
};

// The header block an answer with this status and body length has.
QByteArray apiHeader(int status, const QByteArray& body, const QByteArray& extraLines = {});

// JSON documents built from literals; compare whole documents.
QJsonObject object(const char* json);
