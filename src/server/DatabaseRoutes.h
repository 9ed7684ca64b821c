#pragma once
// The search and browse routes, the playlist routes while the track database is
// loaded, and the shaping of their replies into lines with page-by-page links.
#include <QString>

#include "app/Async.h"
#include "server/RequestContext.h"

// "/search.qv": the database search, or the player's own without the database.
async::Task<void> routeSearch(RequestContext& ctx);
// "/browsegenre.qv": the artists of a genre.
void routeBrowseGenre(RequestContext& ctx);
// "/browseartist.qv": an artist's tracks, by genre unless bygenre=false.
void routeBrowseArtist(RequestContext& ctx);
// "/artistbrowse.qv": all artists.
void routeArtistBrowse(RequestContext& ctx);
// "/dobrowse": all genres.
void routeDoBrowse(RequestContext& ctx);

// "/listpl" with the database: the player's audio-CD playlists, then the database's.
async::Task<QString> listPlaylistsFromDatabase();
// "/showplaylist.qv" with the database: ctx.playlistId's tracks, the playing one marked.
async::Task<void> showPlaylistFromDatabase(RequestContext& ctx);

// Each field of a reply but the last, followed by "<br>": the lines of a listing.
QString listedFields(const QString& reply);

// After routing, for the command words search, dobrowse, browsegenre, browseartist and
// artistbrowse: the reply as lines, and the paging links.
void shapeDatabaseReply(RequestContext& ctx);
