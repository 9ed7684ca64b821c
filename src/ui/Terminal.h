#pragma once
// The runs without a window, for a terminal or a service manager: a headless server, and
// the phone app's address as a QR code. Both need a QCoreApplication and no display.
#include "app/ServerCore.h"

// Serves until SIGTERM or SIGINT, listening whatever the automatic start setting says;
// the activity log goes to standard output. Returns the exit code.
int runHeadless(const ServerCore::RunOptions& options);

// Prints the phone app's address as a QR code and then as text on standard output; a
// warning goes to standard error when phones cannot reach that address. Returns the exit
// code.
int printPhoneCode(const ServerCore::RunOptions& options);
