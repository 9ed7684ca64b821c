/*
 * Checks a search request and maps its type to the two searchers. q is trimmed and refused when
 * empty or longer than db::kMaxSearchTermLength. type defaults to "all" and must be one of five
 * words. field() sends "song", "all" and any unknown word to the name search, and playerField()
 * turns "all" into the player's "song".
 */
#include "api/SearchTerms.h"

#include <QStringList>

namespace api {

db::SearchField SearchTerms::field() const {
  if (type == QLatin1String("artist")) return db::SearchField::Artist;
  if (type == QLatin1String("album")) return db::SearchField::Album;
  if (type == QLatin1String("genre")) return db::SearchField::Genre;
  return db::SearchField::Name;
}

QString SearchTerms::playerField() const { return type == QLatin1String("all") ? QStringLiteral("song") : type; }

std::variant<SearchTerms, ApiResponse> readSearchTerms(const std::optional<QString>& q,
                                                      const std::optional<QString>& type) {
  SearchTerms terms;
  terms.q = q.value_or(QString()).trimmed();
  if (terms.q.isEmpty()) return error(400, QStringLiteral("Empty search term."));
  // The length is checked after trimming, so surrounding spaces do not count toward the limit.
  if (terms.q.size() > db::kMaxSearchTermLength) return error(400, QString::fromLatin1(db::kSearchTermTooLong));
  // A type parameter that is present replaces the default even when empty, and an empty one then
  // fails the check below.
  if (type) terms.type = *type;
  if (!QStringList{"all", "song", "artist", "album", "genre"}.contains(terms.type))
    return error(400, QStringLiteral("type must be \"all\", \"song\", \"artist\", \"album\" or \"genre\"."));
  return terms;
}

}  // namespace api
