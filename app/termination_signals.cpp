/*
 * Passes a signal's number from the handler through a socket pair to a notifier in the event loop,
 * where ordinary code may run.
 */
#include "app/termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace tolvane {
namespace {

int wakeFds[2] = {-1, -1};
int received = 0;

void OnSignal(int signo) {
  // The interrupted code may be about to read errno, which write can change.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signo);
  [[maybe_unused]] const ssize_t n = ::write(wakeFds[0], &byte, 1);
  errno = saved;
}

}  // namespace

void EndOnTerminationSignals(QObject* parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wakeFds) != 0) return;
  auto* notifier = new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, parent);
  QObject::connect(notifier, &QSocketNotifier::activated, parent, [] {
    unsigned char signo = 0;
    if (::read(wakeFds[1], &signo, 1) != 1) return;
    received = signo;
    // SIGTERM, 15, gives exit status 143.
    QCoreApplication::exit(128 + signo);
  });
  // Installed last, so the handler finds the sockets open; if making them failed, the signals keep
  // their earlier handling.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signo : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signo, &action, nullptr);
}

int TerminationSignal() { return received; }

}  // namespace tolvane
