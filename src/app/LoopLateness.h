#pragma once
// How late the event loop runs a timer, for the benchmarks: when QUAVERLY_LATENESS_LOG
// names a file, a timer due every 10 ms measures how late each of its runs comes, and
// once a second the largest lateness of that second is appended to the file as
// "<ms since the epoch> <lateness in ms>". The server window shares the loop, so this is
// how late anything it draws or answers could be. Without the variable nothing runs.
class QObject;

// Starts the measuring once, when the variable is set.
void startLatenessLog(QObject* parent);
