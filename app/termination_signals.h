#pragma once

#include <QObject>

namespace tolvane {

// Makes SIGTERM, SIGINT and SIGHUP end the program in an orderly way: the signal only wakes the
// event loop (through a pipe that the handler writes one byte to), so a command that is
// writing its files finishes first, and every event loop then ends, open dialogs included,
// with the exit status 128 + the signal's number.
void EndOnTerminationSignals(QObject* parent);
// The signal that asked the program to end, or 0. An event loop that a signal ended before the
// main loop began (a message box of the start-up load) leaves the main loop to be skipped.
int TerminationSignal();

}  // namespace tolvane
