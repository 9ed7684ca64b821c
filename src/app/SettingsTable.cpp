#include "app/SettingsTable.h"

#include <algorithm>
#include <array>

#include "app/MachineAddress.h"
#include "app/Paths.h"

namespace {

template <typename T>
SettingMembers<T> both(T ModMain::*field, T PrefsArgs::*arg) {
  return {field, arg};
}

QVariant machineAddressOrLoopback() { return machineAddress().value_or("127.0.0.1"); }
QVariant defaultLibrary() { return paths::defaultLibraryPath(); }

// clang-format off
const std::array kSettings = {
  // key, fields, first-run value, read in place of empty, SetPrefs order, web route
  Setting{"ListenIPAddress", both(&ModMain::ipaddress, &PrefsArgs::listenIPAddress), machineAddressOrLoopback, nullptr, 1, false},
  Setting{"ListenPort", both(&ModMain::listenport, &PrefsArgs::listenPort), [] { return QVariant(8080); }, nullptr, 2, false},
  Setting{"FancyStyle", both(&ModMain::blfancy, &PrefsArgs::fancyStyle), [] { return QVariant(false); }, nullptr, 3, true},
  Setting{"PlainStyle", both(&ModMain::blPlain, &PrefsArgs::plainStyle), [] { return QVariant(true); }, nullptr, 5, true},
  Setting{"TextOnlyStyle", both(&ModMain::blTextOnly, &PrefsArgs::textOnlyStyle), [] { return QVariant(false); }, nullptr, 7, false},
  Setting{"SimpleHTMLStyle", both(&ModMain::blSimpleHTML, &PrefsArgs::simpleHTMLStyle), [] { return QVariant(false); }, nullptr, 8, false},
  Setting{"PDAStyle", both(&ModMain::blPDA, &PrefsArgs::pdaStyle), [] { return QVariant(false); }, nullptr, 6, true},
  Setting{"XMLStyle", both(&ModMain::blXML, &PrefsArgs::xmlStyle), [] { return QVariant(false); }, nullptr, 9, false},
  Setting{"AutoStart", both(&ModMain::autostart, &PrefsArgs::autoStart), [] { return QVariant(false); }, nullptr, 4, false},
  Setting{"AutoPlay", both(&ModMain::blautoplay, &PrefsArgs::autoPlay), [] { return QVariant(false); }, nullptr, 10, false},
  Setting{"Password", both(&ModMain::password, &PrefsArgs::password), [] { return QVariant(QString()); }, nullptr, 11, false},
  Setting{"DisplayArt", both(&ModMain::blDisplayArt, &PrefsArgs::displayArt), [] { return QVariant(false); }, nullptr, 12, true},
  Setting{"UseDB", both(&ModMain::blUseDB, &PrefsArgs::useDB), [] { return QVariant(true); }, nullptr, 16, true},
  Setting{"AutoLoadDB", both(&ModMain::blAutoLoadDB, &PrefsArgs::autoLoadDB), [] { return QVariant(false); }, nullptr, 14, false},
  Setting{"AutoLoadPL", both(&ModMain::blAutoLoadPL, &PrefsArgs::autoLoadPL), [] { return QVariant(false); }, nullptr, 15, false},
  Setting{"PageResults", both(&ModMain::blPageResults, &PrefsArgs::pageResults), [] { return QVariant(true); }, nullptr, 17, true},
  Setting{"ResultsPerPage", both(&ModMain::intResultsPerPage, &PrefsArgs::resultsPerPage), [] { return QVariant(20); }, [] { return QVariant(10); }, 18, true},
  Setting{"AutoIPUpdate", both(&ModMain::blAutoIPUpdate, &PrefsArgs::autoIPUpdate), [] { return QVariant(false); }, nullptr, 19, false},
  Setting{"NoQVSR", both(&ModMain::blNoQVSR, &PrefsArgs::noQVSR), [] { return QVariant(false); }, nullptr, 22, false},
  Setting{"Polling", both(&ModMain::blPolling, &PrefsArgs::polling), [] { return QVariant(false); }, nullptr, 23, false},
  Setting{"iTunesFile", both(&ModMain::itunesfile, &PrefsArgs::iTunesFile), defaultLibrary, defaultLibrary, 13, false},
  Setting{"BrowseMode", both(&ModMain::browseMode, &PrefsArgs::browseMode), [] { return QVariant(QStringLiteral("genre")); }, nullptr, 24, true},
  Setting{"HideIT", both(&ModMain::blHideIT, &PrefsArgs::hideIT), nullptr, nullptr, 21, false},
  Setting{"HideQV", both(&ModMain::blHideQV, &PrefsArgs::hideQV), nullptr, nullptr, 20, false},
  // Empty (absent in older files) means the built-in player.
  Setting{"Player", both(&ModMain::player, &PrefsArgs::player), nullptr, nullptr, 25, false},
  // Empty (absent in older files) leaves MPD's own defaults.
  Setting{"MPDHost", both(&ModMain::mpdHost, &PrefsArgs::mpdHost), nullptr, nullptr, 26, false},
  Setting{"MPDPort", both(&ModMain::mpdPort, &PrefsArgs::mpdPort), nullptr, nullptr, 27, false},
  Setting{"MPDPassword", both(&ModMain::mpdPassword, &PrefsArgs::mpdPassword), nullptr, nullptr, 28, false},
  // Host names besides addresses and this machine's own that requests may name; empty
  // (absent in older files) allows none. Not for the web: a page could allow itself.
  Setting{"AllowedHosts", both(&ModMain::AllowedHosts, &PrefsArgs::allowedHosts), nullptr, nullptr, 29, false},
  // Empty (absent in older files): the desktop player that is playing.
  Setting{"MPRISPlayer", both(&ModMain::mprisPlayer, &PrefsArgs::mprisPlayer), nullptr, nullptr, 30, false},
  // False (absent in older files): the web server is announced over DNS-SD.
  Setting{"NoDNSSD", both(&ModMain::blNoDNSSD, &PrefsArgs::noDNSSD), nullptr, nullptr, 31, false},
  // Empty (absent in older files) trusts no proxy. Not for the web, like AllowedHosts.
  Setting{"TrustedProxies", both(&ModMain::TrustedProxies, &PrefsArgs::trustedProxies), nullptr, nullptr, 32, false},
  // Empty (absent in older files): plain HTTP. Not for the web: a page could point the
  // listener at any file.
  Setting{"CertificateFile", both(&ModMain::certificateFile, &PrefsArgs::certificateFile), nullptr, nullptr, 33, false},
  Setting{"KeyFile", both(&ModMain::keyFile, &PrefsArgs::keyFile), nullptr, nullptr, 34, false},
};
// clang-format on

}  // namespace

namespace {

// The member a row names in a record: the field of modMain or the argument of SetPrefs.
template <typename Record, typename T>
auto memberOf(const SettingMembers<T>& m) {
  if constexpr (std::is_same_v<Record, ModMain>) return m.field;
  else return m.arg;
}

template <typename Record>
QVariant readFrom(const Setting& s, const Record& record) {
  return std::visit([&](const auto& m) { return QVariant::fromValue(record.*memberOf<Record>(m)); }, s.members);
}

template <typename Record>
void writeTo(const Setting& s, Record& record, const QVariant& value) {
  std::visit([&](const auto& m) {
    const auto member = memberOf<Record>(m);
    record.*member = value.value<std::remove_reference_t<decltype(record.*member)>>();
  }, s.members);
}

}  // namespace

QVariant Setting::valueIn(const ModMain& record) const { return readFrom(*this, record); }
void Setting::storeIn(ModMain& record, const QVariant& value) const { writeTo(*this, record, value); }
QVariant Setting::argIn(const PrefsArgs& args) const { return readFrom(*this, args); }
void Setting::storeArg(PrefsArgs& args, const QVariant& value) const { writeTo(*this, args, value); }

const char* Setting::plistType() const {
  static constexpr const char* kTypes[] = {"string", "integer", "boolean"};
  return kTypes[members.index()];
}

std::span<const Setting> settingsTable() { return kSettings; }

const Setting* findSetting(const QString& key) {
  const auto it = std::find_if(kSettings.begin(), kSettings.end(), [&](const Setting& s) {
    return key.compare(QLatin1String(s.key), Qt::CaseInsensitive) == 0;
  });
  return it == kSettings.end() ? nullptr : &*it;
}
