// What the window lends the host platform: real modal message boxes and Qt's
// event processing.
#ifndef KORVAN_APP_QT_INTERACTION_H_
#define KORVAN_APP_QT_INTERACTION_H_

#include <string>

#include "platform/host_platform.h"

class QWidget;

namespace app {

class QtInteraction final : public platform::Interaction {
 public:
  // On a platform without a screen (offscreen) no one could press OK, so
  // messages go to standard error instead of a modal box.
  QtInteraction();

  // The window the message boxes belong to; nullptr for none.
  void SetOwner(QWidget* owner) { owner_ = owner; }

  void MessageBox(const std::string& title, const std::string& text) override;
  void ProcessPendingEvents() override;
  // While a databank is locked by another program: the events that may end
  // the program (the session-end signals' pipe, the window manager's close),
  // not the player's input; false once the window has closed.
  bool WhileWaiting() override;
  // The window has closed: every wait from now on is given up.
  void WindowClosed() { window_closed_ = true; }

 private:
  bool headless_;
  QWidget* owner_ = nullptr;
  bool window_closed_ = false;
};

}  // namespace app

#endif  // KORVAN_APP_QT_INTERACTION_H_
