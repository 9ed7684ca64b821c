// Process start: the command line decides what runs. The desktop: the application object
// with its menu bar, then the server window, whose first showing runs the start-up
// sequence; then the event loop. Headless and --qr need no display and get an application
// object without one.
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "app/ActivityLog.h"
#include "ui/CommandLine.h"
#include "ui/Desktop.h"
#include "ui/Quit.h"
#include "ui/Terminal.h"

namespace {

// Without a display (a server, a container, a test run) the window still opens: on the
// offscreen platform, with its log followed on standard output.
void useOffscreenWithoutDisplay() {
  const auto unset = [](const char* name) { return qEnvironmentVariableIsEmpty(name); };
  if (unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

int runDesktop(int argc, char** argv, const ServerCore::RunOptions& options) {
  useOffscreenWithoutDisplay();
  QApplication application(argc, argv);
  QApplication::setDesktopFileName(QStringLiteral("quaverly"));
  // The server window's close box only hides it; Quit ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  // The platform's registration of the "text" file type has no Linux counterpart.
  Desktop desktop;
  desktop.core.runOptions = options;
  QuitSignals quitSignals;
  QObject::connect(&quitSignals, &QuitSignals::received, &desktop.window1, [&](const QString& name) {
    Status("Quitting on " + name);
    desktop.window1.bbQuit_Action();
  });
  desktop.window1.show();
  return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(QStringLiteral("Quaverly"));
  QCoreApplication::setApplicationVersion(QStringLiteral(QUAVERLY_VERSION));
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const CommandLine line(arguments);

  switch (line.mode()) {
    case CommandLine::Mode::Desktop:
      return runDesktop(argc, argv, line.runOptions());
    case CommandLine::Mode::Headless: {
      QCoreApplication application(argc, argv);
      return runHeadless(line.runOptions());
    }
    case CommandLine::Mode::Qr: {
      QCoreApplication application(argc, argv);
      return printPhoneCode(line.runOptions());
    }
    case CommandLine::Mode::Error: {
      QCoreApplication application(argc, argv);
      std::fputs(line.text().toLocal8Bit().constData(), stderr);
      return 2;
    }
    default: {  // Help, Version
      QCoreApplication application(argc, argv);
      std::fputs(line.text().toLocal8Bit().constData(), stdout);
      return 0;
    }
  }
}
