#pragma once
// What a change of the settings sets going, wherever it was made: at start-up, in the
// preferences dialog and through the web settings route. One function, so that the
// three never differ in what a setting does.
#include <optional>

class Watchdog;

struct SettingsOutcome {
  // The database was opened (true) or could not be (false); nothing when untouched.
  std::optional<bool> opened;
  // The database was closed (true) or could not be (false); nothing when untouched.
  std::optional<bool> closed;
};

// Derives the page size from the paging settings, switches the watchdog's polling when
// one is given (clearing its countdown when polling goes off), and with database opens
// or closes the track database to match the database setting.
SettingsOutcome applySettings(Watchdog* watchdog, bool database);
