#pragma once
// The persisted settings, one row each: the preferences file, the first run, SetPrefs,
// the web settings route and the preferences dialog all walk this table, so a new
// setting is one new row. Rows are in the order a first run writes the keys; keys a
// first run does not write come last, newer ones after older ones.
#include <QString>
#include <QVariant>
#include <span>
#include <variant>

#include "app/ModMain.h"
#include "app/PrefsStore.h"

// The same setting as a field of modMain and as an argument of SetPrefs.
template <typename T>
struct SettingMembers {
  T ModMain::*field;
  T PrefsArgs::*arg;
};

struct Setting {
  const char* key;
  std::variant<SettingMembers<QString>, SettingMembers<int>, SettingMembers<bool>> members;
  // The value a first run writes; null when a first run leaves the key out.
  QVariant (*firstRun)();
  // The value GetPrefs puts in place of an empty text or a 0 read from the file; null
  // when the value read stands.
  QVariant (*whenEmpty)();
  // Position among the keys SetPrefs writes (its argument order is another matter).
  int saveOrder;
  // The web settings route writes it.
  bool web;

  // The value of the field in a record, and storing one into it.
  QVariant valueIn(const ModMain& record) const;
  void storeIn(ModMain& record, const QVariant& value) const;
  QVariant argIn(const PrefsArgs& args) const;
  void storeArg(PrefsArgs& args, const QVariant& value) const;
  // "string", "integer" or "boolean": the element the file holds it as.
  const char* plistType() const;
};

std::span<const Setting> settingsTable();

// The row of a key; null when there is none.
const Setting* findSetting(const QString& key);
