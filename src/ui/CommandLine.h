#pragma once
// Quaverly's command line: what to run (the window, a headless server, the phone's QR code,
// or only a text to print), and the address and port for this run.
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include "app/ServerCore.h"

class CommandLine {
 public:
  enum class Mode { Desktop, Headless, Qr, Help, Version, Error };

  // The arguments with the program's name first, as main receives them.
  explicit CommandLine(const QStringList& arguments);

  Mode mode() const { return mode_; }
  const ServerCore::RunOptions& runOptions() const { return run_; }
  // What Help, Version and Error print: the help, "Quaverly <version>", or what is
  // wrong followed by a hint.
  QString text() const;

 private:
  QCommandLineParser parser_;
  Mode mode_ = Mode::Desktop;
  ServerCore::RunOptions run_;
  QString error_;
};
