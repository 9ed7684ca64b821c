#pragma once
// The route table: the first route whose path begins the request's target decides the
// command, carries it out through the player and shapes its reply.
#include "app/Async.h"
#include "server/RequestContext.h"

// Routes the request and shapes the reply text; the response assembly takes it from
// there. Only the request line is read. Fails with RequestFailure when the request
// cannot be served.
async::Task<void> routeRequest(RequestContext& ctx);

// The reply shaping of the playlist list, a playlist page, shuffle, repeat, the poll
// and the preferences page (the database lists are shaped by their own routes).
void shapeReply(RequestContext& ctx);
