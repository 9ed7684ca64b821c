/*
 * Serves the preferences form. readForm copies the submitted choices into modMain, WebSetPrefs
 * stores them, applySettings acts on them, and the reply text reports the save result and any
 * database change.
 */
#include "server/SettingsRoute.h"

#include "app/ModMain.h"
#include "app/PrefsStore.h"
#include "db/DatabaseOperations.h"
#include "pages/LoginAndControlBar.h"
#include "server/SettingsChange.h"

namespace {

const int kPageChoices[] = {10, 20, 50, 100, 250, 500, 1000};

void readForm(const RequestContext& ctx) {
  // A flag is set only when its field=value pair is present; an unchecked box sends nothing, so
  // its setting turns off.
  modMain.blfancy = ctx.contains("webinterface=fancy");
  modMain.blPlain = ctx.contains("webinterface=normal");
  modMain.blPDA = ctx.contains("webinterface=pda");
  // Any value other than artist, or no value at all, gives genre.
  modMain.browseMode = ctx.contains("browsemode=artist") ? QStringLiteral("artist") : QStringLiteral("genre");
  modMain.blDisplayArt = ctx.contains("displayart=displayart");
  modMain.blUseDB = ctx.contains("usedb=usedb");
  modMain.blPageResults = ctx.contains("pageresults=pageresults");
  // Tested in order, the last found winning: "pages=100" also contains "pages=10".
  for (const int choice : kPageChoices)
    if (ctx.contains("pages=" + QString::number(choice))) modMain.intResultsPerPage = choice;
}

QString databaseLine(const SettingsOutcome& outcome) {
  if (outcome.opened)
    return *outcome.opened ? QStringLiteral("<br><font color=green>Database opened</font>")
                           : QStringLiteral("<br><font color=red>Could not open database</font>");
  if (outcome.closed)
    return *outcome.closed ? QStringLiteral("<br><font color=green>Database closed</font>")
                           : QStringLiteral("<br><font color=red>Could not close database</font>");
  return {};
}

}  // namespace

void routeSetPrefs(RequestContext& ctx) {
  ctx.commandWord = QStringLiteral("setprefs");
  readForm(ctx);
  // The settings are stored before the database is touched, so a failed open still leaves them
  // saved.
  const bool saved = WebSetPrefs();
  ctx.replyText = QStringLiteral("<br>Preferences have been saved");
  if (!saved) ctx.replyText = QStringLiteral("<br><font color=red>Preferences could not be saved</font>");
  // nullptr leaves the watchdog's polling untouched from this route.
  ctx.replyText += databaseLine(applySettings(nullptr, true));
  if (ctx.contains("reloaddbnow=reloaddbnow")) {
    // Reloads the database even if it was just opened or closed above.
    modMain.loadcomplete = false;
    DBClose();
    DBLoad();
    return;  // the control bar stays as it was built before the change
  }
  if (ctx.contains("reloadplnow=reloadplnow")) {
    modMain.loadcomplete = false;
    DBPLReload();
  }
  ctx.controlBar = ControlBar();
}
