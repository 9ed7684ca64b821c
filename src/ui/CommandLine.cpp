/*
 * Parses the arguments once, in the constructor, into a mode and run settings; text gives what the
 * Help, Version and Error modes print. The first failed check sets the error: parsing, then a
 * stray positional argument, then the port, then the listen address. Help, version, QR and
 * headless are then tried in that order, so asking for two picks the earlier one.
 */
#include "ui/CommandLine.h"

#include <QCoreApplication>
#include <QHostAddress>

namespace {

const QCommandLineOption kHeadless(
    QStringLiteral("headless"),
    QStringLiteral("Run without a window and without a display, listening at once whatever the automatic "
                   "start setting says; the activity log goes to standard output."));
const QCommandLineOption kPort(QStringLiteral("port"),
                               QStringLiteral("Listen on port <N> for this run instead of the configured port."),
                               QStringLiteral("N"));
const QCommandLineOption kListen(
    QStringLiteral("listen"),
    QStringLiteral("Listen on <address> for this run instead of the configured address (0.0.0.0: every IPv4 "
                   "address)."),
    QStringLiteral("address"));
const QCommandLineOption kQr(QStringLiteral("qr"),
                             QStringLiteral("Print the phone app's address as a QR code and as text, then exit."));

}  // namespace

CommandLine::CommandLine(const QStringList& arguments) {
  parser_.setApplicationDescription(
      QStringLiteral("Quaverly serves web pages, a JSON API and a phone app that control the music player."));
  const QCommandLineOption help = parser_.addHelpOption();
  const QCommandLineOption version = parser_.addVersionOption();
  parser_.addOptions({kHeadless, kPort, kListen, kQr});

  if (!parser_.parse(arguments)) {
    error_ = parser_.errorText();
  } else if (!parser_.positionalArguments().isEmpty()) {
    error_ = "Unexpected argument '" + parser_.positionalArguments().constFirst() + "'.";
  } else if (parser_.isSet(kPort)) {
    bool ok = false;
    run_.port = parser_.value(kPort).toInt(&ok);
    // Rejects text that is not a number and values outside the range, so --port 0 and --port 65536
    // both fail.
    if (!ok || run_.port < 1 || run_.port > 65535) error_ = "--port takes a number from 1 to 65535.";
  }
  // Checked only when no error has been found yet, so the message names the first problem.
  if (error_.isEmpty() && parser_.isSet(kListen)) {
    run_.address = parser_.value(kListen).trimmed();
    // QHostAddress parses a literal address without resolving names, so --listen localhost fails
    // here.
    if (QHostAddress(run_.address).isNull()) error_ = "--listen takes an IP address, such as 192.168.1.20.";
  }
  if (!error_.isEmpty())
    mode_ = Mode::Error;
  else if (parser_.isSet(help) || parser_.isSet(QStringLiteral("help-all")))
    mode_ = Mode::Help;
  else if (parser_.isSet(version))
    mode_ = Mode::Version;
  else if (parser_.isSet(kQr))
    mode_ = Mode::Qr;
  else if (parser_.isSet(kHeadless))
    mode_ = Mode::Headless;
  // Only headless mode listens at once; every other mode leaves run_.listen false.
  run_.listen = mode_ == Mode::Headless;
}

QString CommandLine::text() const {
  switch (mode_) {
    case Mode::Help:
      return parser_.helpText();
    case Mode::Version:
      return QCoreApplication::applicationName() + " " + QCoreApplication::applicationVersion() + "\n";
    case Mode::Error:
      return error_ + "\nTry 'quaverly --help' for more information.\n";
    // Qr, Headless and the default mode print nothing from here.
    default:
      return {};
  }
}
