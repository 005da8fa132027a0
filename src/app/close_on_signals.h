// Closes the window when the session ends: SIGTERM, SIGINT and SIGHUP close
// it as if the player had, so its Unload runs and the status registry is not
// left saying that the client runs.
#ifndef KORVAN_APP_CLOSE_ON_SIGNALS_H_
#define KORVAN_APP_CLOSE_ON_SIGNALS_H_

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace app {

// The signal handlers only write a byte to a pipe (a self-pipe); the window
// is closed from the event loop, or from the pending events that Load and
// the registry's wait process. One object per process.
class CloseOnSignals final : public QObject {
 public:
  // Installs the handlers. `window` must outlive this object.
  explicit CloseOnSignals(QWidget* window);
  // Restores the default handlers.
  ~CloseOnSignals() override;
  CloseOnSignals(const CloseOnSignals&) = delete;
  CloseOnSignals& operator=(const CloseOnSignals&) = delete;

 private:
  void Drain();

  QWidget* window_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace app

#endif  // KORVAN_APP_CLOSE_ON_SIGNALS_H_
