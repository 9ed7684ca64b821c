#pragma once
// The calls of the API, each answering one request that passed the gate and the checks.
#include <QJsonObject>

#include "api/ApiRequest.h"
#include "api/ApiResponse.h"

namespace api {

// Reads: the request's path id (decoded) and query.
ApiResponse getState(const ApiRequest& request, const QString& id);
ApiResponse getPlaylists(const ApiRequest& request, const QString& id);
ApiResponse getPlaylist(const ApiRequest& request, const QString& id);
ApiResponse getSearch(const ApiRequest& request, const QString& id);
ApiResponse getGenres(const ApiRequest& request, const QString& id);
ApiResponse getArtists(const ApiRequest& request, const QString& id);
ApiResponse getArtist(const ApiRequest& request, const QString& id);

// Commands: the JSON object of the body. Each answers the state after it.
ApiResponse postPlayPause(const QJsonObject& body);
ApiResponse postNext(const QJsonObject& body);
ApiResponse postPrevious(const QJsonObject& body);
ApiResponse postVolume(const QJsonObject& body);
ApiResponse postMute(const QJsonObject& body);
ApiResponse postShuffle(const QJsonObject& body);
ApiResponse postRepeat(const QJsonObject& body);
ApiResponse postPlay(const QJsonObject& body);
ApiResponse postPlayResults(const QJsonObject& body);

}  // namespace api
