#pragma once
// The last stage of a request: renders a now-playing reply in the configured style, puts
// greeting and control bar around it, wraps the page and frames it for sending.
#include <QByteArray>
#include <QString>

#include "app/HttpMessage.h"
#include "server/RequestContext.h"

// The reply text after the style renderers for now-playing command words.
void renderNowPlaying(RequestContext& ctx);

// The page's response. extraHeader (a whole header line without line end, such as a
// Set-Cookie line) is added when not empty.
http::Response assembleResponse(RequestContext& ctx, const QString& extraHeader = {});

// An HTML page in page encoding.
http::Response htmlResponse(const QString& page, const QString& extraHeader = {});
