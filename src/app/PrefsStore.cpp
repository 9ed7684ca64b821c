#include "app/PrefsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "app/Paths.h"
#include "app/SettingsTable.h"
#include "plist/Plist.h"

namespace {

std::function<void()>& prefsHTMLHook() {
  static std::function<void()> hook;
  return hook;
}

void callPrefsHTML() {
  if (prefsHTMLHook()) prefsHTMLHook()();
}

// The store's setter replaces a key that the file holds with another type (a hand edit),
// where the model's setter alone would refuse it and freeze the setting.
void put(plistDict& d, const Setting& s, const QVariant& value) {
  if (d.CheckType(s.key, s.plistType()) == 0) d.Remove(s.key);
  std::visit([&](const auto& m) {
    using T = std::remove_reference_t<decltype(modMain.*m.field)>;
    if constexpr (std::is_same_v<T, QString>) d.SetString(s.key, value.toString());
    else if constexpr (std::is_same_v<T, int>) d.SetInteger(s.key, value.toInt());
    else d.SetBoolean(s.key, value.toBool());
  }, s.members);
}

QVariant get(plistDict& d, const Setting& s) {
  switch (s.members.index()) {
    case 0: return d.GetString(s.key);
    case 1: return d.GetInteger(s.key);
    default: return d.GetBoolean(s.key);
  }
}

// The rows in the order SetPrefs writes them.
std::vector<const Setting*> inSaveOrder() {
  std::vector<const Setting*> rows;
  for (const Setting& s : settingsTable()) rows.push_back(&s);
  std::sort(rows.begin(), rows.end(),
            [](const Setting* a, const Setting* b) { return a->saveOrder < b->saveOrder; });
  return rows;
}

// Saves modMain.Prefs; a failure is logged as an error line, never reported as saved.
bool savePrefs() {
  plist& prefs = *modMain.Prefs;
  QDir().mkpath(QFileInfo(prefs.savePath).absolutePath());
  if (prefs.Save()) return true;
  Status("Error: could not save the preferences to " + prefs.savePath + " (" +
         prefs.errorMessage + ")");
  return false;
}

// Step 1 of SetPrefs: the document saved into is "Lanternfold.plist", read from that file,
// else from "Quaverly.plist" (so a save never drops the keys it does not set), else new
// and empty, and then saved at once.
void reopenForSaving() {
  const QString legacy = legacyPrefsFilePath();
  const QString current = prefsFilePath();
  const bool existed = QFileInfo::exists(legacy) || QFileInfo::exists(current);
  modMain.Prefs = std::make_shared<plist>(legacy, current);
  if (!existed) savePrefs();
}

void writeFirstRunValues(plistDict& d) {
  for (const Setting& s : settingsTable())
    if (s.firstRun) put(d, s, s.firstRun());
}

}  // namespace

QString prefsFilePath() { return paths::preferencesFolder() + "/" + kPrefsFileName; }

QString legacyPrefsFilePath() { return paths::preferencesFolder() + "/" + kLegacyPrefsFileName; }

void setSetPrefsHTMLHook(std::function<void()> hook) { prefsHTMLHook() = std::move(hook); }

bool GetPrefs() {
  const QString current = prefsFilePath();
  const QString legacy = legacyPrefsFilePath();

  // Migration: the old name becomes the new one; when a file of the new name is in the
  // way, the old file is read under its old name.
  QString use = current;
  if (QFileInfo::exists(legacy)) use = QFile::rename(legacy, current) ? current : legacy;

  if (QFileInfo::exists(use)) {
    modMain.Prefs = std::make_shared<plist>(use);
  } else {
    modMain.Prefs = std::make_shared<plist>(current);
    writeFirstRunValues(modMain.Prefs->root());
    savePrefs();
  }

  plistDict& d = modMain.Prefs->root();
  for (const Setting& s : settingsTable()) {
    QVariant value = get(d, s);
    const bool empty = s.members.index() == 1 ? value.toInt() == 0 : value.toString().isEmpty();
    if (s.whenEmpty && empty) value = s.whenEmpty();
    s.storeIn(modMain, value);
  }
  return false;
}

bool SetPrefs(const PrefsArgs& args) {
  reopenForSaving();
  plistDict& d = modMain.Prefs->root();
  for (const Setting* s : inSaveOrder()) put(d, *s, s->argIn(args));
  savePrefs();
  callPrefsHTML();
  return false;
}

PrefsArgs prefsArgsFrom(const ModMain& record) {
  PrefsArgs args;
  for (const Setting& s : settingsTable()) s.storeArg(args, s.valueIn(record));
  return args;
}

bool SetPrefs(const QString& listenIPAddress, int listenPort, bool fancyStyle, bool autoStart,
              bool plainStyle, bool textOnlyStyle, bool autoPlay, const QString& password,
              bool displayArt, bool simpleHTMLStyle, bool xmlStyle, const QString& iTunesFile,
              bool useDB, bool autoLoadDB, bool pageResults, int resultsPerPage, bool pdaStyle,
              bool autoIPUpdate, bool hideIT, bool hideQV, bool autoLoadPL, bool noQVSR,
              bool polling, const QString& browseMode) {
  // The settings this older form does not name keep their values.
  PrefsArgs args = prefsArgsFrom(modMain);
  args.listenIPAddress = listenIPAddress;
  args.listenPort = listenPort;
  args.fancyStyle = fancyStyle;
  args.autoStart = autoStart;
  args.plainStyle = plainStyle;
  args.textOnlyStyle = textOnlyStyle;
  args.autoPlay = autoPlay;
  args.password = password;
  args.displayArt = displayArt;
  args.simpleHTMLStyle = simpleHTMLStyle;
  args.xmlStyle = xmlStyle;
  args.iTunesFile = iTunesFile;
  args.useDB = useDB;
  args.autoLoadDB = autoLoadDB;
  args.pageResults = pageResults;
  args.resultsPerPage = resultsPerPage;
  args.pdaStyle = pdaStyle;
  args.autoIPUpdate = autoIPUpdate;
  args.hideIT = hideIT;
  args.hideQV = hideQV;
  args.autoLoadPL = autoLoadPL;
  args.noQVSR = noQVSR;
  args.polling = polling;
  args.browseMode = browseMode;
  return SetPrefs(args);
}

bool UpdateIP() {
  if (!QFileInfo(paths::preferencesFolder()).isDir()) return false;
  const QString legacy = legacyPrefsFilePath();
  if (!QFileInfo::exists(legacy)) return true;  // the address lives in modMain for this run
  if (!QFileInfo(legacy).isFile()) return false;
  modMain.Prefs = std::make_shared<plist>(legacy);
  put(modMain.Prefs->root(), *findSetting("ListenIPAddress"), modMain.ipaddress);
  savePrefs();  // a failed save is logged; it still counts as an update
  return true;
}

bool WebSetPrefs() {
  reopenForSaving();
  plistDict& d = modMain.Prefs->root();
  for (const Setting& s : settingsTable())
    if (s.web) put(d, s, s.valueIn(modMain));
  const bool saved = savePrefs();
  callPrefsHTML();
  return saved;
}
