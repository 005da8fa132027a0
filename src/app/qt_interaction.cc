// Message boxes and event processing that the window lends the host.
#include "app/qt_interaction.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <iostream>

#include "game/qt_text.h"

namespace app {

// The interaction counts as headless when Qt runs on the offscreen or minimal platform.
QtInteraction::QtInteraction()
    : headless_(QGuiApplication::platformName() ==
                    QStringLiteral("offscreen") ||
                QGuiApplication::platformName() == QStringLiteral("minimal")) {}

void QtInteraction::MessageBox(const std::string& title,
                               const std::string& text) {
  if (headless_) {
    // The text goes through the same conversion as the box, then back to a standard string for the
    // error stream.
    std::cerr << title << ": " << game::ToQt(text).toStdString() << "\n";
    return;
  }
  QMessageBox box(QMessageBox::Warning, game::ToQt(title), game::ToQt(text),
                  QMessageBox::Ok, owner_);
  box.exec();
}

void QtInteraction::ProcessPendingEvents() {
  QCoreApplication::processEvents();
}

bool QtInteraction::WhileWaiting() {
  if (!window_closed_) {
    // User input is left out, so the player cannot act during the wait; once the window has
    // closed, no events are processed and false comes back at once.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  return !window_closed_;
}

}  // namespace app
