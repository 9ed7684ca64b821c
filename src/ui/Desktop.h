#pragma once
// The desktop side of process start, in its order: the application object with its menu
// bar, then the server window with the server it shows and its DNS-SD announcer.
#include "app/ServerCore.h"
#include "server/DnsSd.h"
#include "ui/App.h"
#include "ui/Window1.h"

struct Desktop {
  Desktop() { app.attach(window1); }

  App app;
  ServerCore core;
  DnsSd dnssd{core.server};
  Window1 window1{core, dnssd};
};
