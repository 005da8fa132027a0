// The self-pipe that turns session-end signals into a window close.
#include "app/close_on_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace app {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The self-pipe: [0] is read by the event loop, [1] written by the handler.
int self_pipe[2] = {-1, -1};

extern "C" void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a wake-up; nothing more is needed.
  ssize_t ignored = ::write(self_pipe[1], &byte, 1);
  (void)ignored;
  errno = saved;
}

void SetHandler(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

}  // namespace

CloseOnSignals::CloseOnSignals(QWidget* window) : window_(window) {
  if (::pipe2(self_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error("cannot create the signal pipe");
  }
  notifier_ = new QSocketNotifier(self_pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &CloseOnSignals::Drain);
  SetHandler(OnSignal);
}

CloseOnSignals::~CloseOnSignals() {
  SetHandler(SIG_DFL);
  delete notifier_;
  ::close(self_pipe[0]);
  ::close(self_pipe[1]);
  self_pipe[0] = self_pipe[1] = -1;
}

void CloseOnSignals::Drain() {
  char bytes[64];
  while (::read(self_pipe[0], bytes, sizeof bytes) > 0) {
  }
  window_->close();
}

}  // namespace app
