/*
 * Brings running state in line with modMain's settings: the query limit, the watchdog's polling
 * and, on request, the database.
 */
#include "server/SettingsChange.h"

#include "app/ModMain.h"
#include "db/DatabaseOperations.h"
#include "server/Watchdog.h"

SettingsOutcome applySettings(Watchdog* watchdog, bool database) {
  modMain.dbLimit = modMain.blPageResults ? modMain.intResultsPerPage : 0;
  if (watchdog) {
    if (!modMain.blPolling) watchdog->clearCountdown();
    watchdog->setPolling(modMain.blPolling);
  }
  SettingsOutcome outcome;
  if (!database) return outcome;
  // Only a mismatch between blUseDB and loadcomplete acts; otherwise both outcome fields stay
  // empty.
  if (modMain.blUseDB && !modMain.loadcomplete)
    outcome.opened = DBOpen();
  else if (!modMain.blUseDB && modMain.loadcomplete)
    outcome.closed = DBClose();
  return outcome;
}
