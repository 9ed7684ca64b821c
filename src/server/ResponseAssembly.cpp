/*
 * Renders the reply text of a finished route and turns it into the bytes' source: a response with
 * header lines, a page body and, for HTML, a Content-Length. renderNowPlaying reshapes now-playing
 * replies, bodyText chooses what goes inside the page, and assembleResponse wraps that body for
 * the configured style. The style flags of modMain are tested one after another, so when more than
 * one is set, the last matching test decides. assembleResponse runs renderNowPlaying itself, so
 * callers must not run it again.
 */
#include "server/ResponseAssembly.h"

#include <QStringList>

#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "app/ServerWindowState.h"
#include "app/TextCodec.h"
#include "pages/FancyFrame.h"
#include "pages/Handheld.h"
#include "pages/NowPlaying.h"
#include "pages/PageWrappers.h"

namespace {

// Command words whose reply is a now-playing record; "poll" is missing from this list, so a poll
// reply keeps its own shaping.
const QStringList kNowPlayingWords = {"show", "next", "prev", "playplaylist", "playresults"};

QString artCell(const QStringList& fields, const QString& timeStamp) {
  QString cell = QStringLiteral("&nbsp;");
  if (!modMain.blDisplayArt) return cell;
  // The ninth field names the art file; a reply with fewer fields gives an empty name and no
  // picture.
  const QString artFile = fields.value(8);
  for (const char* name : {"wbfittemp.jpg", "wbfittemp.png"})  // the second wins
    if (artFile.contains(QLatin1String(name), Qt::CaseInsensitive))
      cell = "<img height=170 width=170 src=\"/" + QString(name) + "?ts=" + timeStamp + "\">";
  return cell;
}

QString greeting(const RequestContext& ctx) {
  return "Hello music fan from " + ctx.clientAddress + ", it's " + logTimeText(ctx.greetingTime) +
         "<BR><BR>";
}

QString bodyText(const RequestContext& ctx) {
  QString body = greeting(ctx);
  // "nothing" means no route ran: the page then gets only the greeting or a hint, plus the control
  // bar.
  if (ctx.commandWord != QLatin1String("nothing")) {
    // (Joined in one go: the reply may be megabytes.)
    if (modMain.blPlain) body = QStringList{greeting(ctx), ctx.replyText, "<br><br>", ctx.controlBar}.join(QString());
    // Later tests overwrite earlier ones: with PDA set, the reply plus the control bar replaces
    // whatever plain or fancy built.
    if (modMain.blfancy || modMain.blSimpleHTML || modMain.blTextOnly || modMain.blXML ||
        ctx.commandWord == QLatin1String("poll"))
      body = ctx.replyText;
    if (modMain.blPDA) body = ctx.replyText + ctx.controlBar;
    return body;
  }
  if (modMain.blfancy)
    body = "Hello music fan from address " + ctx.clientAddress + ", it's " +
           logTimeText(ctx.greetingTime) + "<br><br>Use the buttons below to control iTunes.";
  if (modMain.blPlain || modMain.blPDA) body += ctx.controlBar;
  if (modMain.blSimpleHTML) body = QStringLiteral("<p>Use the show command<p>");
  return body;
}

// Server and content type, then the extra line (if any) and the tail.
QList<QByteArray> headerLines(const QString& contentType, const QString& extraHeader, const QString& tail = {}) {
  QStringList lines = {"Server: Quaverly", "Content-Type: " + contentType};
  if (!extraHeader.isEmpty()) lines << extraHeader;
  if (!tail.isEmpty()) lines << tail;
  QList<QByteArray> out;
  for (const QString& line : lines) out << text::toPageEncoding(line);
  return out;
}

}  // namespace

void renderNowPlaying(RequestContext& ctx) {
  if (!kNowPlayingWords.contains(ctx.commandWord)) return;
  if (ctx.replyText.isEmpty()) {
    ctx.replyText = modMain.blTextOnly ? QStringLiteral("Sorry, please try again!")
                                       : QStringLiteral("<font color=red>Sorry, please try again!</font>");
    return;
  }
  // A reply without "%@" separators is a plain message and passes through unrendered.
  if (!ctx.replyText.contains(QLatin1String("%@"))) return;  // a message from the player
  const QStringList fields = ctx.replyText.split(QStringLiteral("%@"));
  const QString attributes = modMain.blfancy ? QStringLiteral(" width=\"100%\"") : QStringLiteral(" ");
  if (modMain.blPlain || modMain.blfancy)
    ctx.replyText = SetNormal(fields, attributes, artCell(fields, ctx.timeStamp));
  if (modMain.blPDA) ctx.replyText = SetPDA(fields);
  if (modMain.blSimpleHTML) ctx.replyText = SetSimpleHTML(fields);
  if (modMain.blTextOnly) ctx.replyText = setJustText(fields);
  if (modMain.blXML) ctx.replyText = setXML(fields);
}

http::Response htmlResponse(const QString& page, const QString& extraHeader) {
  http::Response out;
  out.body = text::toPageEncoding(page);
  // The length is taken from the encoded bytes, so it counts bytes, not characters.
  out.headers = headerLines("text/html", extraHeader, "Content-Length:" + QString::number(out.body.size()));
  return out;
}

http::Response assembleResponse(RequestContext& ctx, const QString& extraHeader) {
  renderNowPlaying(ctx);
  // The page wrappers read the browser of the page they wrap: this one's, for this
  // synchronous stretch.
  window1.isIE5 = ctx.isIE5;
  const QString body = bodyText(ctx);
  if (modMain.blfancy) {
    pages::setFancyPictureTags();
    return htmlResponse(pages::fancyPage(body), extraHeader);
  }
  if (modMain.blXML) {
    http::Response out;
    // The XML answer carries no Content-Length, and its body is UTF-8 rather than page encoding.
    out.headers = headerLines("text/xml", extraHeader);
    out.body = XMLResponse(body).toUtf8();
    return out;
  }
  // With no style flag set and no poll, the page stays empty.
  QString page;
  if (modMain.blPDA) page = PDAResponse(body);
  if (modMain.blPlain) page = PlainResponse(body);
  if (modMain.blSimpleHTML) page = SimpleHTMLResponse(body);
  if (modMain.blTextOnly) page = body;
  // A poll answers with its shaped reply alone, with no greeting and no wrapper.
  if (ctx.commandWord == QLatin1String("poll")) page = ctx.replyText;
  return htmlResponse(page, extraHeader);
}
