/*
 * Builds the preferences dialog's six tab pages, fills their controls from the shared modMain
 * settings when the dialog opens, and writes them back when Save is pressed. bindings() pairs each
 * simple setting key with one control, and both Open and bbSave_Action walk that list through
 * findSetting, so a new setting needs its control and one binding. The output style, browse mode
 * and player choices are handled beside that list. open_ records whether the controls hold edits:
 * showDialog refills them only while it is false, and closeDialog, reached by Save, Cancel and
 * reject, clears it.
 */
#include "ui/winprefs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QSignalBlocker>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "app/Paths.h"
#include "app/PrefsStore.h"
#include "app/SettingsTable.h"
#include "db/DatabaseOperations.h"
#include "player/PlayerFolder.h"
#include "server/SettingsChange.h"
#include "ui/DesktopPlayers.h"
#include "server/Watchdog.h"
#include "ui/MessageBox.h"

namespace {

// The data cbPlayer holds for the MPRIS player; cbPlayer_Changed shows gpMPRIS only while the
// current entry's data equals it.
constexpr char kMprisPlayer[] = "mpris";

// The entries of the results-per-page box; cbPages_TextChanged replaces any other text, except
// "0", with "0".
const QStringList kPageChoices = {"10", "20", "50", "100", "250", "500", "1000"};

// A typed number: its value truncated toward zero; anything that is not a number is 0.
int numericValue(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  // NaN and infinity parse as doubles but have no int value, so they give 0 as well.
  if (!ok || !std::isfinite(value)) return 0;
  const double truncated = std::trunc(value);
  // Out-of-range values clamp instead of overflowing the cast: "1e20" gives the largest int.
  if (truncated > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (truncated < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return int(truncated);
}

// Names the widget and hands it back, so each member is created and named in one assignment.
template <typename W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

QCheckBox* checkBox(const char* name, const QString& caption) {
  return named(new QCheckBox(caption), name);
}

QRadioButton* radioButton(const char* name, const QString& caption) {
  return named(new QRadioButton(caption), name);
}

// The bold heading starts from the label's own font, so it keeps the platform's size and family.
QLabel* groupLabel(const QString& text) {
  auto* label = new QLabel(text);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  return label;
}

// A page whose controls stack from the top, tightly enough for the dialog's small size.
QVBoxLayout* pageColumn(QWidget* page) {
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(12, 8, 12, 8);
  column->setSpacing(4);
  return column;
}

// Indents a check box that only matters when the one above it is checked.
QWidget* indented(QWidget* widget) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  // The 20-pixel left inset matches the dependent rows on the Database and Player pages.
  layout->setContentsMargins(20, 0, 0, 0);
  layout->addWidget(widget);
  return row;
}

}  // namespace

winprefs::winprefs(Watchdog& watchdog, QWidget* parent)
    : QDialog(parent), watchdog_(watchdog) {
  setObjectName(QStringLiteral("winprefs"));
  setWindowTitle(QStringLiteral("Preferences"));
  // The size is fixed, so every page's layout has to fit inside 440 by 310; a page with more rows
  // needs a larger size here.
  setFixedSize(440, 310);

  // The tab order is the page order, and Open returns to index 0, the General page, each time it
  // fills the dialog.
  TabPanel1 = named(new QTabWidget, "TabPanel1");
  TabPanel1->addTab(buildGeneralPage(), QStringLiteral("General"));
  TabPanel1->addTab(buildOutputPage(), QStringLiteral("Output"));
  TabPanel1->addTab(buildRuntimePage(), QStringLiteral("Runtime"));
  TabPanel1->addTab(buildDatabasePage(), QStringLiteral("Database"));
  TabPanel1->addTab(buildOtherPage(), QStringLiteral("Other"));
  TabPanel1->addTab(buildPlayerPage(), QStringLiteral("Player"));

  stVersion = named(new QLabel, "stVersion");
  bbSave = named(new QPushButton(QStringLiteral("Save")), "bbSave");
  bbCancel = named(new QPushButton(QStringLiteral("Cancel")), "bbCancel");
  // As the default button, Save is pressed by Enter in a line edit; Escape goes through reject
  // instead.
  bbSave->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(stVersion);
  buttons->addStretch();
  buttons->addWidget(bbCancel);
  buttons->addWidget(bbSave);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(8);
  layout->addWidget(TabPanel1);
  layout->addLayout(buttons);

  // These connections must come after the page builders, because PushButton3, cbAutoLoadDB and the
  // other senders are created there and are still unset before.
  connect(bbSave, &QPushButton::clicked, this, &winprefs::bbSave_Action);
  connect(bbCancel, &QPushButton::clicked, this, &winprefs::bbCancel_Action);
  connect(PushButton3, &QToolButton::clicked, this, &winprefs::PushButton3_Action);
  connect(cbAutoLoadDB, &QCheckBox::toggled, this, &winprefs::cbAutoLoadDB_Action);
  connect(cbAutoLoadPL, &QCheckBox::toggled, this, &winprefs::cbAutoLoadPL_Action);
  // editTextChanged fires on every keystroke and on setEditText, so Open's fill also goes through
  // the check.
  connect(cbPages, &QComboBox::editTextChanged, this, &winprefs::cbPages_TextChanged);
  // The slot takes no index; it reads cbPlayer's current data itself, so loadPlayer can call it
  // directly.
  connect(cbPlayer, &QComboBox::currentIndexChanged, this, &winprefs::cbPlayer_Changed);
  connect(bbPlayerFolder, &QToolButton::clicked, this, &winprefs::bbPlayerFolder_Action);
}

QWidget* winprefs::buildGeneralPage() {
  auto* page = new QWidget;
  efIP = named(new QLineEdit, "efIP");
  cbAutoIP = checkBox("cbAutoIP", QStringLiteral("Auto Detect and Update IP"));
  efPort = named(new QLineEdit, "efPort");
  efPwd = named(new QLineEdit, "efPwd");
  // The typed characters show only while the field is being edited and are masked otherwise.
  efPwd->setEchoMode(QLineEdit::PasswordEchoOnEdit);
  efAllowedHosts = named(new QLineEdit, "efAllowedHosts");
  efAllowedHosts->setPlaceholderText(QStringLiteral("names separated by commas"));
  efAllowedHosts->setToolTip(QStringLiteral("Host names besides this computer's own under which the web remote answers"));
  // A plain-text box rather than a line edit, so a long library path wraps over two visible lines.
  efLibFilePath = named(new QPlainTextEdit, "efLibFilePath");
  efLibFilePath->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // A path has few spaces, so it must be able to break anywhere, even inside a folder name.
  efLibFilePath->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  efLibFilePath->setTabChangesFocus(true);
  // Two lines show; a longer path scrolls.
  efLibFilePath->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  const int lineHeight = QFontMetrics(efLibFilePath->font()).lineSpacing();
  // The frame and the document margin count at both top and bottom, hence the factor of 2.
  const int margins = 2 * (efLibFilePath->frameWidth() + int(efLibFilePath->document()->documentMargin()));
  // With a line spacing of 16, a 1-pixel frame and a margin of 4, the height is 2*16 + 2*(1+4) + 4
  // = 46 pixels.
  efLibFilePath->setFixedHeight(2 * lineHeight + margins + 4);
  PushButton3 = named(new QToolButton, "PushButton3");
  PushButton3->setToolButtonStyle(Qt::ToolButtonIconOnly);
  PushButton3->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  // The tooltip is the same text PushButton3_Action uses as the chooser's title.
  PushButton3->setToolTip(QLatin1String(kChooseLibraryMessage));

  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(12, 10, 12, 10);
  grid->setVerticalSpacing(6);
  grid->addWidget(new QLabel(QStringLiteral("Listening IP Address:")), 0, 0);
  grid->addWidget(efIP, 0, 1);
  grid->addWidget(cbAutoIP, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Listening Port:")), 2, 0);
  grid->addWidget(efPort, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Password:")), 3, 0);
  grid->addWidget(efPwd, 3, 1);
  // AlignTop keeps the label level with the first line of the two-line path box.
  grid->addWidget(new QLabel(QStringLiteral("iTunes Library File:")), 4, 0, Qt::AlignTop);
  auto* pathRow = new QHBoxLayout;
  pathRow->setSpacing(4);
  pathRow->addWidget(efLibFilePath);
  pathRow->addWidget(PushButton3, 0, Qt::AlignTop);
  grid->addLayout(pathRow, 4, 1);
  grid->addWidget(new QLabel(QStringLiteral("Allowed hosts:")), 5, 0);
  grid->addWidget(efAllowedHosts, 5, 1);
  // The empty row 6 takes the spare height, so rows 0 to 5 stay at the top of the page.
  grid->setRowStretch(6, 1);
  return page;
}

QWidget* winprefs::buildOutputPage() {
  auto* page = new QWidget;
  rbPlain = radioButton("rbPlain", QStringLiteral("Normal"));
  rbPDA = radioButton("rbPDA", QStringLiteral("PDA"));
  rbFancy = radioButton("rbFancy", QStringLiteral("Fancy (Experimental)"));
  rbTextOnly = radioButton("rbTextOnly", QStringLiteral("Text Only"));
  rbXML = radioButton("rbXML", QStringLiteral("XML"));
  rbSimpleHTML = radioButton("rbSimpleHTML", QStringLiteral("Simple HTML"));
  cbDisplayArt = checkBox("cbDisplayArt", QStringLiteral("Display Album Art"));

  // One group for all six: exactly one output style is chosen.
  styleGroup_ = new QButtonGroup(this);
  // The group is owned by the dialog and keeps the six buttons exclusive even though they sit in
  // two separate columns.
  for (QRadioButton* button : {rbPlain, rbPDA, rbFancy, rbTextOnly, rbXML, rbSimpleHTML})
    styleGroup_->addButton(button);

  auto* web = new QVBoxLayout;
  web->setSpacing(4);
  web->addWidget(groupLabel(QStringLiteral("Web Interface:")));
  web->addWidget(rbPlain);
  web->addWidget(rbPDA);
  web->addWidget(rbFancy);
  web->addStretch();
  auto* text = new QVBoxLayout;
  text->setSpacing(4);
  text->addWidget(groupLabel(QStringLiteral("Text Display:")));
  text->addWidget(rbTextOnly);
  text->addWidget(rbXML);
  text->addWidget(rbSimpleHTML);
  text->addStretch();
  auto* groups = new QHBoxLayout;
  groups->addLayout(web);
  groups->addSpacing(16);
  groups->addLayout(text);

  QVBoxLayout* column = pageColumn(page);
  column->addLayout(groups);
  column->addSpacing(8);
  column->addWidget(cbDisplayArt);
  column->addStretch();
  return page;
}

QWidget* winprefs::buildRuntimePage() {
  auto* page = new QWidget;
  cbAutoPlay = checkBox("cbAutoPlay", QStringLiteral("Auto-Start iTunes Player"));
  cbHideIT = checkBox("cbHideIT", QStringLiteral("Hide iTunes"));
  cbAuto = checkBox("cbAuto", QStringLiteral("Auto-Start Server on Run"));
  cbHideQV = checkBox("cbHideQV", QStringLiteral("Hide Quaverly"));
  cbPolling = checkBox("cbPolling", QStringLiteral("Server self-polling/restart"));

  QVBoxLayout* column = pageColumn(page);
  column->addWidget(groupLabel(QStringLiteral("Startup options:")));
  column->addWidget(cbAutoPlay);
  // The indent is only visual; nothing here enables or disables cbHideIT with cbAutoPlay.
  column->addWidget(indented(cbHideIT));
  column->addWidget(cbAuto);
  column->addWidget(cbHideQV);
  column->addSpacing(8);
  column->addWidget(groupLabel(QStringLiteral("Recovery options:")));
  column->addWidget(cbPolling);
  column->addStretch();
  return page;
}

QWidget* winprefs::buildDatabasePage() {
  auto* page = new QWidget;
  cbUseDB = checkBox("cbUseDB", QStringLiteral("Use SQL Database"));
  // cbAutoLoadDB and cbAutoLoadPL are kept mutually exclusive by their slots, not by a button
  // group.
  cbAutoLoadDB = checkBox("cbAutoLoadDB", QStringLiteral("Reload database on Run"));
  cbAutoLoadPL = checkBox("cbAutoLoadPL", QStringLiteral("Reload playlists on Run"));
  cbPageResults = checkBox("cbPageResults", QStringLiteral("Page query results"));
  cbPages = named(new QComboBox, "cbPages");
  // Editable so a count can be typed; cbPages_TextChanged then keeps the text to one of
  // kPageChoices or "0".
  cbPages->setEditable(true);
  cbPages->addItems(kPageChoices);
  // Only the seven entries are kept: typing never adds one or completes to one.
  cbPages->setInsertPolicy(QComboBox::NoInsert);
  // Without a completer, a typed "1" is not expanded to "10" before the check sees it.
  cbPages->setCompleter(nullptr);
  // Wide enough for five characters, one more than the longest choice, "1000".
  cbPages->setMinimumContentsLength(5);
  cbNoQVSR = checkBox("cbNoQVSR",
                      QStringLiteral("Don't create \"Quaverly Search Results\"\nplaylist"));

  auto* pagesRow = new QHBoxLayout;
  pagesRow->setContentsMargins(20, 0, 0, 0);
  pagesRow->addWidget(cbPages);
  pagesRow->addWidget(new QLabel(QStringLiteral("results per page")));
  pagesRow->addStretch();

  QVBoxLayout* column = pageColumn(page);
  column->addWidget(groupLabel(QStringLiteral("Database options:")));
  column->addWidget(cbUseDB);
  column->addWidget(cbAutoLoadDB);
  column->addWidget(cbAutoLoadPL);
  column->addWidget(cbPageResults);
  column->addLayout(pagesRow);
  column->addWidget(cbNoQVSR);
  column->addStretch();
  return page;
}

QWidget* winprefs::buildOtherPage() {
  auto* page = new QWidget;
  rbBrowseGenre = radioButton("rbBrowseGenre", QStringLiteral("Genre"));
  rbBrowseArtist = radioButton("rbBrowseArtist", QStringLiteral("Artist"));
  // A second exclusive group, so the browse choice does not interact with the output-style group.
  browseGroup_ = new QButtonGroup(this);
  browseGroup_->addButton(rbBrowseGenre);
  browseGroup_->addButton(rbBrowseArtist);

  cbNoDNSSD = checkBox("cbNoDNSSD", QStringLiteral("Don't announce Quaverly on the local network (DNS-SD)"));
  cbNoDNSSD->setToolTip(QStringLiteral("Phones and computers on the network find Quaverly by its name"));
  efTrustedProxies = named(new QLineEdit, "efTrustedProxies");
  efTrustedProxies->setPlaceholderText(QStringLiteral("addresses or networks, e.g. 192.168.1.2"));
  efTrustedProxies->setToolTip(
      QStringLiteral("Reverse proxies whose word on the client's address, host and scheme is believed"));
  efCertificateFile = named(new QLineEdit, "efCertificateFile");
  efCertificateFile->setPlaceholderText(QStringLiteral("none: plain HTTP"));
  efCertificateFile->setToolTip(QStringLiteral("The server's certificate (PEM), then any intermediate ones"));
  efKeyFile = named(new QLineEdit, "efKeyFile");
  efKeyFile->setPlaceholderText(QStringLiteral("none: plain HTTP"));
  efKeyFile->setToolTip(QStringLiteral("The certificate's private key (PEM, without a passphrase)"));
  // The network's settings in one grid: the page has room for no more rows.
  auto* networkGrid = new QGridLayout;
  networkGrid->setVerticalSpacing(4);
  // Label and field in row order; the labels are plain ASCII, read as Latin-1.
  const std::pair<const char*, QLineEdit*> rows[] = {
      {"Trusted proxies:", efTrustedProxies}, {"Certificate file:", efCertificateFile}, {"Key file:", efKeyFile}};
  // Three rows, one for each entry of rows.
  for (int row = 0; row < 3; ++row) {
    networkGrid->addWidget(new QLabel(QString::fromLatin1(rows[row].first)), row, 0);
    networkGrid->addWidget(rows[row].second, row, 1);
  }
  auto* browseRow = new QHBoxLayout;
  browseRow->addWidget(rbBrowseGenre);
  browseRow->addWidget(rbBrowseArtist);
  browseRow->addStretch();

  QVBoxLayout* column = pageColumn(page);
  column->addWidget(groupLabel(QStringLiteral("Browse Mode:")));
  column->addLayout(browseRow);
  column->addSpacing(8);
  column->addWidget(groupLabel(QStringLiteral("Local network:")));
  column->addWidget(cbNoDNSSD);
  column->addLayout(networkGrid);
  column->addStretch();
  return page;
}

QWidget* winprefs::buildPlayerPage() {
  auto* page = new QWidget;
  cbPlayer = named(new QComboBox, "cbPlayer");
  efPlayerFolder = named(new QLineEdit, "efPlayerFolder");
  bbPlayerFolder = named(new QToolButton, "bbPlayerFolder");
  bbPlayerFolder->setToolButtonStyle(Qt::ToolButtonIconOnly);
  bbPlayerFolder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  bbPlayerFolder->setToolTip(QLatin1String(kChoosePlayerFolderMessage));

  auto* folderRow = new QHBoxLayout;
  folderRow->setContentsMargins(20, 0, 0, 0);
  folderRow->setSpacing(4);
  folderRow->addWidget(efPlayerFolder);
  folderRow->addWidget(bbPlayerFolder);

  gpMPD = named(new QWidget, "gpMPD");
  efMPDHost = named(new QLineEdit, "efMPDHost");
  efMPDHost->setPlaceholderText(QStringLiteral("MPD's default"));
  efMPDHost->setToolTip(QStringLiteral("A host name, an address, or the path of MPD's local socket"));
  efMPDPort = named(new QLineEdit, "efMPDPort");
  efMPDPort->setPlaceholderText(QStringLiteral("6600"));
  efMPDPassword = named(new QLineEdit, "efMPDPassword");
  efMPDPassword->setEchoMode(QLineEdit::PasswordEchoOnEdit);
  auto* mpdGrid = new QGridLayout(gpMPD);
  mpdGrid->setContentsMargins(20, 0, 0, 0);
  mpdGrid->addWidget(new QLabel(QStringLiteral("MPD Host:")), 0, 0);
  mpdGrid->addWidget(efMPDHost, 0, 1);
  mpdGrid->addWidget(new QLabel(QStringLiteral("MPD Port:")), 1, 0);
  mpdGrid->addWidget(efMPDPort, 1, 1);
  mpdGrid->addWidget(new QLabel(QStringLiteral("MPD Password:")), 2, 0);
  mpdGrid->addWidget(efMPDPassword, 2, 1);

  gpMPRIS = named(new QWidget, "gpMPRIS");
  cbMPRISPlayer = named(new QComboBox, "cbMPRISPlayer");
  auto* mprisGrid = new QGridLayout(gpMPRIS);
  mprisGrid->setContentsMargins(20, 0, 0, 0);
  mprisGrid->addWidget(new QLabel(QStringLiteral("Desktop player:")), 0, 0);
  mprisGrid->addWidget(cbMPRISPlayer, 0, 1);

  QVBoxLayout* column = pageColumn(page);
  column->addWidget(groupLabel(QStringLiteral("Player:")));
  column->addWidget(cbPlayer);
  column->addLayout(folderRow);
  column->addWidget(gpMPD);
  column->addWidget(gpMPRIS);
  column->addStretch();
  return page;
}

void winprefs::showDialog() {
  if (!open_) {
    Open();
    open_ = true;
  }
  show();
  raise();
  activateWindow();
}

void winprefs::closeDialog() {
  hide();
  open_ = false;
}

std::vector<winprefs::Binding> winprefs::bindings() const {
  // Each key must be one findSetting knows, since Open and Save use its result without a check. A
  // control's class decides how it is read and written; the radio buttons listed here are read by
  // Save, but Open sets them separately.
  return {{"ListenIPAddress", efIP},     {"ListenPort", efPort},       {"AutoIPUpdate", cbAutoIP},
          {"Password", efPwd},           {"iTunesFile", efLibFilePath}, {"AllowedHosts", efAllowedHosts}, {"TrustedProxies", efTrustedProxies}, {"FancyStyle", rbFancy},
          {"PlainStyle", rbPlain},       {"TextOnlyStyle", rbTextOnly}, {"SimpleHTMLStyle", rbSimpleHTML},
          {"PDAStyle", rbPDA},           {"XMLStyle", rbXML},           {"DisplayArt", cbDisplayArt},
          {"AutoStart", cbAuto},         {"AutoPlay", cbAutoPlay},      {"HideIT", cbHideIT},
          {"HideQV", cbHideQV},          {"Polling", cbPolling},        {"UseDB", cbUseDB},
          {"AutoLoadDB", cbAutoLoadDB},  {"AutoLoadPL", cbAutoLoadPL},  {"PageResults", cbPageResults},
          {"ResultsPerPage", cbPages},   {"NoQVSR", cbNoQVSR},         {"MPDHost", efMPDHost},
          {"MPDPort", efMPDPort},        {"MPDPassword", efMPDPassword}, {"NoDNSSD", cbNoDNSSD},
          {"CertificateFile", efCertificateFile}, {"KeyFile", efKeyFile}};
}

void winprefs::Open() {
  // Stays true while the dialog holds edits; Save and Cancel reset it.
  modMain.PrefsVisible = true;
  // With none of Fancy, Text Only or XML set, Normal is forced on before the radio buttons are
  // set.
  if (!modMain.blfancy && !modMain.blTextOnly && !modMain.blXML) modMain.blPlain = true;
  // Radio buttons match none of the four casts below, so this loop leaves them to the styles list.
  for (const auto& [key, control] : bindings()) {
    // valueIn reads this key's member out of modMain as a QVariant.
    const QVariant value = findSetting(key)->valueIn(modMain);
    // A combo box is set through setEditText, so a stored count outside the choices appears as "0"
    // once cbPages_TextChanged runs.
    if (auto* box = qobject_cast<QCheckBox*>(control)) box->setChecked(value.toBool());
    else if (auto* line = qobject_cast<QLineEdit*>(control)) line->setText(value.toString());
    else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) text->setPlainText(value.toString());
    else if (auto* combo = qobject_cast<QComboBox*>(control)) combo->setEditText(value.toString());
  }
  // Selected in this order, so a later true flag wins over the forced Normal.
  const std::pair<QRadioButton*, bool> styles[] = {
      {rbPlain, modMain.blPlain}, {rbSimpleHTML, modMain.blSimpleHTML},
      {rbFancy, modMain.blfancy}, {rbTextOnly, modMain.blTextOnly},
      {rbXML, modMain.blXML},     {rbPDA, modMain.blPDA}};
  // Each true flag checks its button and the group unchecks the previous one: with blPlain forced
  // and blPDA true, PDA is checked last and stays selected.
  for (const auto& [button, on] : styles)
    if (on) button->setChecked(true);
  // Any case of "genre" selects Genre; every other value, empty included, selects Artist.
  const bool genre = modMain.browseMode.compare(QLatin1String("genre"), Qt::CaseInsensitive) == 0;
  (genre ? rbBrowseGenre : rbBrowseArtist)->setChecked(true);
  // No port set is MPD's default, shown as the placeholder rather than as 0.
  if (modMain.mpdPort == 0) efMPDPort->clear();
  // Rebuilds the player list and selects the stored player, which also sets the folder box and the
  // MPD and MPRIS groups.
  loadPlayer(modMain.player);
  loadMPRISPlayer(modMain.mprisPlayer);
  // The caption comes from the header's constant, not from the settings.
  stVersion->setText(QLatin1String(kVersionCaption));
  TabPanel1->setCurrentIndex(0);
}

void winprefs::bbSave_Action() {
  // The address and the port change only after the restart check below.
  ModMain edited = modMain;
  // Every control is read into the copy before anything in modMain changes.
  for (const auto& [key, control] : bindings()) {
    const Setting& setting = *findSetting(key);
    QVariant value;
    // QAbstractButton covers both check boxes and radio buttons, so the style flags take the radio
    // buttons' checked states.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) value = button->isChecked();
    else if (auto* line = qobject_cast<QLineEdit*>(control)) value = line->text();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) value = text->toPlainText();
    else if (auto* combo = qobject_cast<QComboBox*>(control)) value = combo->currentText();
    // Settings stored as int get the text through numericValue: an empty port box stores 0 and
    // "80.5" stores 80.
    if (std::holds_alternative<SettingMembers<int>>(setting.members))
      value = numericValue(value.toString());
    // storeIn writes the converted value into edited's member for this key.
    setting.storeIn(edited, value);
  }
  // Any state other than Artist checked stores "genre".
  edited.browseMode = rbBrowseArtist->isChecked() ? QStringLiteral("artist") : QStringLiteral("genre");
  edited.player = chosenPlayer();
  // The empty data of "The one playing" stores an empty name.
  edited.mprisPlayer = cbMPRISPlayer->currentData().toString();

  // Taken before the address and port are put back below, so the arguments carry the newly typed
  // values.
  const PrefsArgs args = prefsArgsFrom(edited);
  // The listener reads the HTTPS files when it starts.
  const bool httpsChanged = edited.certificateFile != modMain.certificateFile || edited.keyFile != modMain.keyFile;
  // The current address and port go back into the copy, so the copy into modMain below keeps them;
  // the new ones travel only in args for now.
  edited.ipaddress = modMain.ipaddress;
  edited.listenport = modMain.listenport;
  // Every setting in the table, not only the bound ones, is copied from edited into modMain.
  for (const Setting& setting : settingsTable()) setting.storeIn(modMain, setting.valueIn(edited));

  SetPrefs(args);

  // Compared with modMain, which still holds the old address and port: a port saved as 8081
  // instead of 8080, a new address or a changed HTTPS file each give true.
  const bool restartNeeded =
      args.listenIPAddress != modMain.ipaddress || args.listenPort != modMain.listenport || httpsChanged;
  // Only now does modMain take the new address and port, after the comparison above has used the
  // old ones.
  modMain.ipaddress = args.listenIPAddress;
  modMain.listenport = args.listenPort;
  Status("Preferences saved");
  applySettings(&watchdog_, true);

  // Cleared before saved is emitted, so receivers already see the dialog as not visible.
  modMain.PrefsVisible = false;
  closeDialog();
  emit saved();
  // Shown over the parent, because the dialog itself is hidden by now.
  if (restartNeeded) showMessage(parentWidget(), QLatin1String(kRestartMessage));
}

void winprefs::bbCancel_Action() {
  modMain.PrefsVisible = false;
  closeDialog();
}

// Opens a file chooser beside the dialog; chosen gets the absolute path of what the user
// picks, and nothing happens when the user cancels.
void winprefs::openChooser(const char* name, const char* message, const QString& start,
                           QFileDialog::FileMode mode, const std::function<void(const QString&)>& chosen) {
  // open() below shows the chooser window-modal and returns at once; the choice arrives later
  // through fileSelected.
  auto* chooser = new QFileDialog(this, QLatin1String(message), start);
  chooser->setObjectName(QLatin1String(name));
  chooser->setFileMode(mode);
  chooser->setAcceptMode(QFileDialog::AcceptOpen);
  // Deleted when it closes, so no chooser outlives its one use.
  chooser->setAttribute(Qt::WA_DeleteOnClose);
  // chosen is captured by value, because the caller's function object is gone by the time the user
  // picks.
  connect(chooser, &QFileDialog::fileSelected, this, [chosen](const QString& path) {
    // An empty selection does nothing; a relative path is made absolute before chosen sees it.
    if (!path.isEmpty()) chosen(QFileInfo(path).absoluteFilePath());
  });
  chooser->open();
}

void winprefs::PushButton3_Action() {
  // Starts in Music/iTunes under the home folder.
  openChooser("libraryFileChooser", kChooseLibraryMessage, paths::homeFolder() + "/Music/iTunes",
              QFileDialog::ExistingFile, [this](const QString& file) { efLibFilePath->setPlainText(file); });
}

// The list is read afresh at each opening, so a player installed meanwhile shows. A
// setting naming a player that is not installed stays selectable, so Save keeps it.
void winprefs::loadPlayer(const QString& setting) {
  // Signals stay blocked while the list is rebuilt, so cbPlayer_Changed does not run for each
  // clear and addItem; it runs once at the end.
  const QSignalBlocker quiet(cbPlayer);
  cbPlayer->clear();
  for (const InstalledPlayer& player : installedPlayers()) cbPlayer->addItem(player.displayName, player.name);
  // An empty or blank setting means the built-in player.
  const QString name = setting.trimmed().isEmpty() ? QString(kBuiltinPlayer) : setting.trimmed();
  // An absolute path is a scripts folder, not a player's name.
  const bool folder = QDir::isAbsolutePath(name);
  // A name that no installed player has, say "foo", is added as an item showing "foo" with data
  // "foo", so Save keeps it.
  if (!folder && cbPlayer->findData(name) < 0) cbPlayer->addItem(name, name);
  cbPlayer->addItem(QString::fromUtf8(kScriptsFolderChoice));  // no data: the folder below
  // A folder selects the last entry, the scripts choice; otherwise the entry with that name, which
  // the line above makes sure exists.
  cbPlayer->setCurrentIndex(folder ? cbPlayer->count() - 1 : cbPlayer->findData(name));
  // The folder box is cleared for a named player, so a stale path is not saved.
  efPlayerFolder->setText(folder ? name : QString());
  // Needed because the blocker kept the index change from calling it.
  cbPlayer_Changed();
}

// Read afresh at each opening, like the installed players; a chosen player that is not
// running now stays selectable by its bus name, so Save keeps it.
void winprefs::loadMPRISPlayer(const QString& setting) {
  cbMPRISPlayer->clear();
  // The first entry has empty data, so an empty setting selects it.
  cbMPRISPlayer->addItem(QString::fromUtf8(kPlayingDesktopPlayerChoice), QString());
  for (const DesktopPlayer& player : desktopPlayers()) cbMPRISPlayer->addItem(player.identity, player.name);
  const QString name = setting.trimmed();
  // A stored name not on the bus now is kept as its own entry, the same way loadPlayer keeps an
  // uninstalled player.
  if (cbMPRISPlayer->findData(name) < 0) cbMPRISPlayer->addItem(name, name);
  cbMPRISPlayer->setCurrentIndex(cbMPRISPlayer->findData(name));
}

QString winprefs::chosenPlayer() const {
  const QVariant name = cbPlayer->currentData();
  // Entries with data give their name; the scripts entry has none and gives the trimmed folder
  // text, which may be empty.
  return name.isValid() ? name.toString() : efPlayerFolder->text().trimmed();
}

void winprefs::cbPlayer_Changed() {
  // Only the scripts entry has no data, so the folder controls are enabled for it alone.
  const bool folder = !cbPlayer->currentData().isValid();
  efPlayerFolder->setEnabled(folder);
  bbPlayerFolder->setEnabled(folder);
  // At most one of the two groups shows, as an entry's data can match only one of the two names.
  gpMPD->setVisible(cbPlayer->currentData().toString() == QLatin1String(kMpdPlayer));
  gpMPRIS->setVisible(cbPlayer->currentData().toString() == QLatin1String(kMprisPlayer));
}

void winprefs::bbPlayerFolder_Action() {
  openChooser("playerFolderChooser", kChoosePlayerFolderMessage, efPlayerFolder->text(), QFileDialog::Directory,
              [this](const QString& folder) { efPlayerFolder->setText(folder); });
}

void winprefs::cbAutoLoadDB_Action() {
  // Only one reload can be on: checking this box unchecks the playlist box, whose slot then finds
  // the condition false, so the two slots do not loop.
  if (cbAutoLoadDB->isChecked() && cbAutoLoadPL->isChecked()) cbAutoLoadPL->setChecked(false);
}

void winprefs::cbAutoLoadPL_Action() {
  // The mirror of cbAutoLoadDB_Action: checking this box unchecks the database box.
  if (cbAutoLoadDB->isChecked() && cbAutoLoadPL->isChecked()) cbAutoLoadDB->setChecked(false);
}

void winprefs::cbPages_TextChanged(const QString& text) {
  // Runs on every edit, so a partial choice such as "2" already becomes "0", and "300" does too;
  // the text "0" set here raises the signal again and passes.
  if (!kPageChoices.contains(text) && text != QLatin1String("0")) cbPages->setEditText(QStringLiteral("0"));
}

// The window's close box and Escape discard the edits, as Cancel does.
void winprefs::reject() { bbCancel_Action(); }
