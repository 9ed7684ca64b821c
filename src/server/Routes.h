#pragma once
// The route table: the first route whose path begins the request's target decides the
// command, carries it out through the player and shapes its reply.
#include "app/Async.h"
#include "server/RequestContext.h"

// Routes the request and shapes the reply text; the response assembly takes it from
// there. Only the request line is read. Fails with RequestFailure when the request
// cannot be served.
async::Task<void> routeRequest(RequestContext& ctx);

// Whether the request takes a route that changes something (a player command, a setting,
// a search's results playlist), rather than one that only shows.
bool routeChangesSomething(const http::Request& request);

// The reply shaping of the playlist list, a playlist page, shuffle, repeat, the poll
// and the preferences page (the database lists are shaped by their own routes).
void shapeReply(RequestContext& ctx);
