#pragma once
// What a search asks for, read from a query string or a command's body, and the tracks
// it finds: from the track database when it is loaded, else from the player.
#include <QString>
#include <optional>
#include <variant>

#include "api/ApiResponse.h"
#include "db/SearchIndex.h"

namespace api {

struct SearchTerms {
  QString q;
  QString type = QStringLiteral("all");  // "all", "song", "artist", "album" or "genre"

  db::SearchField field() const;
  // The search form's type word the player takes.
  QString playerField() const;
};

// The terms, or the 400 that refuses them.
std::variant<SearchTerms, ApiResponse> readSearchTerms(const std::optional<QString>& q,
                                                      const std::optional<QString>& type);

}  // namespace api
