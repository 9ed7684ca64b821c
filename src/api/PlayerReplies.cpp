/*
 * Reads the player's text replies by splitting them on the "%@" separator and taking fields by
 * position. Now-playing replies and listings are recognised by the separator alone, so a plain
 * message yields nothing. The state reply is accepted only when its first four fields are ones the
 * contract allows. Playlist entries and listing lines have their ids percent-decoded and their
 * names passed through htmlUnescape. htmlUnescape rewrites only the five named entities and
 * numeric references that are in range.
 */
#include "api/PlayerReplies.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include "app/TextCodec.h"

namespace api {
namespace {

QStringList fieldsOf(const QString& reply) { return reply.split(QLatin1String(kReplySeparator)); }

// Seconds of "m:ss" or "h:mm:ss".
std::optional<int> seconds(const QString& text) {
  // The hours group is optional and the seconds must be two digits: "4:05" gives 245, "1:02:03"
  // gives 3723, and "4:5" gives nothing.
  static const QRegularExpression time(QStringLiteral(R"(^(?:(\d+):)?(\d+):(\d\d)$)"));
  const QRegularExpressionMatch m = time.match(text.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  // When there are no hours, capture 1 is empty and its toInt gives 0.
  return m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt();
}

std::optional<bool> trueOrFalse(const QString& text) {
  if (text == QLatin1String("true")) return true;
  if (text == QLatin1String("false")) return false;
  return std::nullopt;
}

}  // namespace

std::optional<NowPlaying> parseNowPlaying(const QString& reply) {
  // Without the separator the reply is the player's message, not a track.
  if (!reply.contains(QLatin1String(kReplySeparator))) return std::nullopt;
  // A reply with fewer fields reads the missing ones as empty.
  const QStringList f = fieldsOf(reply);
  return NowPlaying{f.value(0), f.value(1), f.value(2), f.value(3), f.value(4),
                    f.value(5), f.value(6), f.value(7), f.value(8)};
}

PlayTime parsePlayTime(const QString& time) {
  const qsizetype slash = time.indexOf('/');
  // Text without a slash is read as elapsed only, with no duration. For "3:10 / 4:00", the
  // trimming inside seconds() absorbs the spaces, giving 190 and 240.
  if (slash < 0) return {seconds(time), std::nullopt};
  return {seconds(time.left(slash)), seconds(time.mid(slash + 1))};
}

std::optional<PlayerStateReply> parseStateReply(const QString& reply) {
  const QStringList f = fieldsOf(reply);
  if (f.size() < 5) return std::nullopt;  // four fields, each followed by the separator
  PlayerStateReply state;
  state.transport = f[0];
  bool volumeOk = false;
  state.volume = f[1].toInt(&volumeOk);
  const std::optional<bool> shuffle = trueOrFalse(f[2]);
  state.repeat = f[3];
  // Any field outside the contract rejects the whole reply. The volume must parse and lie from 0
  // to 100.
  if (!QStringList{"playing", "paused", "stopped"}.contains(state.transport) || !volumeOk || state.volume < 0 ||
      state.volume > 100 || !shuffle || !QStringList{"off", "all", "one"}.contains(state.repeat))
    return std::nullopt;
  state.shuffle = *shuffle;
  // A fifth field that is missing or is not "true" or "false" leaves muted unset.
  state.muted = trueOrFalse(f.value(4));  // the optional fifth field
  return state;
}

QList<PlaylistEntry> parsePlaylistEntries(const QString& reply) {
  QList<PlaylistEntry> entries;
  for (const QString& entry : fieldsOf(reply)) {
    // An entry is the encoded id, then the three characters "\>, then the escaped name; hence the
    // name starts at separator + 3.
    const qsizetype separator = entry.indexOf(QLatin1String("\"\\>"));
    // Pieces without the marker are skipped, and so are pieces where it comes first (an empty id).
    // This includes the trailing piece after the last separator.
    if (separator <= 0) continue;
    entries.append({text::percentDecode(entry.left(separator)), htmlUnescape(entry.mid(separator + 3))});
  }
  return entries;
}

std::optional<Listing> parseListing(const QString& reply) {
  if (!reply.contains(QLatin1String(kReplySeparator))) return std::nullopt;
  static const QRegularExpression line(QStringLiteral(R"re(href="/playsong\.qv\?plid=([^&"]*)&tid=([^"]*)">(.*)</a>)re"),
                                       QRegularExpression::DotMatchesEverythingOption);
  const QStringList fields = fieldsOf(reply);
  Listing listing;
  // The last field is kept whatever it holds. The loop's i + 1 < size keeps it out of the track
  // lines.
  listing.last = fields.last();
  for (qsizetype i = 0; i + 1 < fields.size(); ++i) {
    const QRegularExpressionMatch m = line.match(fields[i]);
    if (!m.hasMatch()) continue;
    const QString label = m.captured(3);
    // The label is split at the first " - ", so "A - B - C" gives artist "A" and title "B - C".
    // Without a dash the whole label is the title and the artist is empty.
    const qsizetype dash = label.indexOf(QLatin1String(" - "));
    listing.tracks.append({text::percentDecode(m.captured(1)), text::percentDecode(m.captured(2)),
                           htmlUnescape(dash < 0 ? QString() : label.left(dash)),
                           htmlUnescape(dash < 0 ? label : label.mid(dash + 3))});
  }
  return listing;
}

QString htmlUnescape(const QString& text) {
  static const QRegularExpression reference(QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|amp|lt|gt|quot|apos);"));
  QString out;
  qsizetype from = 0;
  // Text between matches is copied unchanged, so an ampersand that starts no recognised reference
  // passes through as it is.
  for (auto it = reference.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += text.mid(from, m.capturedStart() - from);
    const QString name = m.captured(1);
    if (name.startsWith('#')) {
      bool ok = false;
      const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                 : name.mid(1).toUInt(&ok, 10);
      const char32_t c = code;
      // A numeric reference that is zero, above 0x10FFFF, or too large for uint keeps its original
      // text; "&#0;" stays as written.
      out += ok && code > 0 && code <= 0x10FFFF ? QString::fromUcs4(&c, 1) : m.captured(0);
    } else {
      static const QHash<QString, QString> named{
          {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
      // The regular expression admits only these five names, so the lookup always finds one.
      out += named.value(name);
    }
    from = m.capturedEnd();
  }
  return out + text.mid(from);
}

}  // namespace api
