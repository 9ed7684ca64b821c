#pragma once
// The calls of the API, each answering one request that passed the gate and the checks.
// Each returns at once; the task finishes when the player calls it needs are answered.
#include <QJsonObject>

#include "api/ApiResponse.h"
#include "app/Async.h"
#include "app/HttpMessage.h"

namespace api {

using Answer = async::Task<ApiResponse>;

// Reads: the request's path id (decoded) and query.
Answer getState(const http::Request& request, const QString& id);
Answer getPlaylists(const http::Request& request, const QString& id);
Answer getPlaylist(const http::Request& request, const QString& id);
Answer getSearch(const http::Request& request, const QString& id);
Answer getGenres(const http::Request& request, const QString& id);
Answer getArtists(const http::Request& request, const QString& id);
Answer getArtist(const http::Request& request, const QString& id);
Answer getQueue(const http::Request& request, const QString& id);
Answer getAlbums(const http::Request& request, const QString& id);
Answer getAlbum(const http::Request& request, const QString& id);
// Pictures rather than JSON, but JSON errors.
Answer getTrackArt(const http::Request& request, const QString& id);
Answer getAlbumArt(const http::Request& request, const QString& id);

// Commands: the JSON object of the body. Each answers the state after it, or 503 with
// the message while the player is not answering.
Answer postPlayPause(const QJsonObject& body);
Answer postNext(const QJsonObject& body);
Answer postPrevious(const QJsonObject& body);
Answer postVolume(const QJsonObject& body);
Answer postMute(const QJsonObject& body);
Answer postShuffle(const QJsonObject& body);
Answer postRepeat(const QJsonObject& body);
Answer postPlay(const QJsonObject& body);
Answer postPlayResults(const QJsonObject& body);
Answer postSeek(const QJsonObject& body);
Answer postQueueAdd(const QJsonObject& body);
Answer postQueueMove(const QJsonObject& body);
Answer postQueueDelete(const QJsonObject& body);
Answer postQueueClear(const QJsonObject& body);
Answer postQueuePlay(const QJsonObject& body);

}  // namespace api
