#pragma once
// The preferences dialog: edits every persisted setting. Opening it fills the controls
// from the settings; Save stores and applies them, Cancel discards the edits. Hiding it
// (the menu's toggle) keeps the edits; closing it means the next showing refills.
#include <QDialog>
#include <QFileDialog>
#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class Watchdog;

inline constexpr const char* kVersionCaption = "Quaverly v. 0.2.2 Beta";
inline constexpr const char* kRestartMessage =
    "You must stop and start the server for the settings to take effect";
inline constexpr const char* kChooseLibraryMessage = "Select iTunes Library XML file:";
inline constexpr const char* kScriptsFolderChoice = "Scripts in a folder\u2026";
inline constexpr const char* kPlayingDesktopPlayerChoice = "The one playing";
inline constexpr const char* kChoosePlayerFolderMessage = "Select the folder of the player scripts:";

class winprefs : public QDialog {
  Q_OBJECT
 public:
  // The watchdog is the server window's Timer1 and stCheck, which Save switches.
  explicit winprefs(Watchdog& watchdog, QWidget* parent = nullptr);

  // Shows the dialog, filling it first unless it is already open (only hidden).
  void showDialog();
  // Hides the dialog and closes it, so that the next showing refills it.
  void closeDialog();
  bool isOpen() const { return open_; }

  void Open();
  void bbSave_Action();
  void bbCancel_Action();
  void PushButton3_Action();
  void cbAutoLoadDB_Action();
  void cbAutoLoadPL_Action();
  void cbPages_TextChanged(const QString& text);
  void cbPlayer_Changed();
  void bbPlayerFolder_Action();

  QTabWidget* TabPanel1;
  // General
  QLineEdit* efIP;
  QCheckBox* cbAutoIP;
  QLineEdit* efPort;
  QLineEdit* efPwd;
  QLineEdit* efAllowedHosts;
  QLineEdit* efTrustedProxies;
  QPlainTextEdit* efLibFilePath;
  QToolButton* PushButton3;
  // Output
  QRadioButton* rbPlain;
  QRadioButton* rbPDA;
  QRadioButton* rbFancy;
  QRadioButton* rbTextOnly;
  QRadioButton* rbXML;
  QRadioButton* rbSimpleHTML;
  QCheckBox* cbDisplayArt;
  // Runtime
  QCheckBox* cbAutoPlay;
  QCheckBox* cbHideIT;
  QCheckBox* cbAuto;
  QCheckBox* cbHideQV;
  QCheckBox* cbPolling;
  // Database
  QCheckBox* cbUseDB;
  QCheckBox* cbAutoLoadDB;
  QCheckBox* cbAutoLoadPL;
  QCheckBox* cbPageResults;
  QComboBox* cbPages;
  QCheckBox* cbNoQVSR;
  // Other
  QRadioButton* rbBrowseGenre;
  QRadioButton* rbBrowseArtist;
  QCheckBox* cbNoDNSSD;
  QLineEdit* efCertificateFile;
  QLineEdit* efKeyFile;
  // Player: the installed players by display name, then "Scripts in a folder…".
  QComboBox* cbPlayer;
  QLineEdit* efPlayerFolder;
  QToolButton* bbPlayerFolder;
  // Where MPD is, shown while the MPD player is chosen.
  QWidget* gpMPD;
  QLineEdit* efMPDHost;
  QLineEdit* efMPDPort;
  QLineEdit* efMPDPassword;
  // Which desktop player, shown while the MPRIS player is chosen: the one playing, or
  // one of those on the session bus by its Identity.
  QWidget* gpMPRIS;
  QComboBox* cbMPRISPlayer;

  QLabel* stVersion;
  QPushButton* bbSave;
  QPushButton* bbCancel;

 signals:
  // Save has stored and applied the settings.
  void saved();

 protected:
  void reject() override;

 private:
  QWidget* buildGeneralPage();
  QWidget* buildOutputPage();
  QWidget* buildRuntimePage();
  QWidget* buildDatabasePage();
  QWidget* buildOtherPage();
  QWidget* buildPlayerPage();

  // The settings edited by one control each, by key; Open and Save walk them.
  struct Binding {
    const char* key;
    QWidget* control;
  };
  std::vector<Binding> bindings() const;
  void loadPlayer(const QString& setting);
  void loadMPRISPlayer(const QString& setting);
  void openChooser(const char* name, const char* message, const QString& start, QFileDialog::FileMode mode,
                   const std::function<void(const QString&)>& chosen);
  QString chosenPlayer() const;

  Watchdog& watchdog_;
  QButtonGroup* styleGroup_;
  QButtonGroup* browseGroup_;
  bool open_ = false;
};
