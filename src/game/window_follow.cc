// The window follows what other programs change: it waits on the watch of
// what it shows and redraws, as Refresh does, once a burst of changes is
// over.
#include <QEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <exception>

#include "game/game_keys.h"
#include "game/window.h"
#include "game/world_loader.h"

namespace game {

void Window::StartFollowing() {
  if (watch_ != nullptr) return;
  watch_ = std::make_unique<WorldWatch>(store_);
  settle_ = new QTimer(this);
  settle_->setSingleShot(true);
  settle_->setInterval(kSettle);
  connect(settle_, &QTimer::timeout, this, &Window::Follow);
  pulse_ = new QTimer(this);
  pulse_->setSingleShot(true);
  connect(pulse_, &QTimer::timeout, this, &Window::LookOncePerPulse);
  // What the first redraw reads is watched before it reads it.
  WatchShown();
}

void Window::StopFollowing() {
  // The window may close from within a redraw that one of these started:
  // they stop now and go once it has returned. The notifier stops before
  // the descriptor it waits on is closed.
  for (QTimer* timer : {settle_, pulse_}) {
    if (timer == nullptr) continue;
    timer->stop();
    timer->deleteLater();
  }
  settle_ = nullptr;
  pulse_ = nullptr;
  if (heard_ != nullptr) {
    heard_->setEnabled(false);
    heard_->deleteLater();
    heard_ = nullptr;
  }
  watch_.reset();
  pending_ = {};
  owed_ = false;
}

void Window::WatchShown() {
  if (watch_ == nullptr) return;
  MapView view(store_, state_);
  ShownFiles shown =
      view.ShownDatabanks(HScroll_->value(), VScroll_->value(), travel_shown_);
  shown.pictures.push_back(state_.DatabankRoot + "\\" + kBlankPicture);
  for (const std::string& picture : pictures_wanted_) {
    if (!picture.empty()) shown.pictures.push_back(picture);
  }
  if (state_.ShowOthers) shown.players = others_.files();
  std::sort(shown.pictures.begin(), shown.pictures.end());
  shown.pictures.erase(
      std::unique(shown.pictures.begin(), shown.pictures.end()),
      shown.pictures.end());
  // Within the redraw's view: what it saw costs no further status call.
  watch_->Watch(shown, [this](const std::string& path) {
    const platform::FileStatus* status = store_.SeenInView(path);
    if (status == nullptr) status = pictures_.Looked(path);
    return status != nullptr ? status : others_.SeenList(path);
  });
  // Once set, the descriptor stays the same for the life of the watch; the
  // event loop waits on it, so an idle window makes no calls of its own.
  if (heard_ == nullptr && watch_->descriptor() >= 0) {
    heard_ =
        new QSocketNotifier(watch_->descriptor(), QSocketNotifier::Read, this);
    connect(heard_, &QSocketNotifier::activated, this, &Window::Heard);
  }
  ArmPulse();
}

void Window::TakeChangesBeforeRedraw() {
  if (watch_ == nullptr) return;
  // Files not heard are looked at once a pulse, never before a redraw: the
  // redraw's own view of them is the next look's baseline (WatchShown).
  pending_ |= watch_->TakeHeard();
  pending_.panel = false;  // this redraw reads the panel's databanks
  // ... and the other players, when they changed.
  if (pending_.players) others_due_ = true;
  pending_.players = false;
  if (!pending_.any()) {
    settle_->stop();
    owed_ = false;
  }
}

void Window::Heard() {
  if (watch_ == nullptr) return;
  pending_ |= watch_->TakeHeard();
  if (pending_.any()) Settle();
}

void Window::LookOncePerPulse() {
  if (watch_ == nullptr) return;
  if (busy_ == 0) {
    pending_ |= watch_->Look();
    // A pulse is long enough for a burst to be over: no settling.
    if (pending_.any()) Follow();
  }
  if (pulse_ != nullptr && !pulse_->isActive()) ArmPulse();
}

void Window::Settle() {
  if (settle_ != nullptr && !settle_->isActive()) settle_->start();
}

void Window::Follow() {
  if (watch_ == nullptr || unloaded_) return;
  if (busy_ > 0 || !OnScreen()) {
    owed_ = true;
    return;
  }
  Busy busy(*this);
  const ShownChanges changes = pending_;
  pending_ = {};
  if (changes.world) Guarded("loading the world", [this] { ReloadWorld(); });
  // An image whose tag equals its land type is left alone by a redraw; a
  // land type's picture has changed, so every image is drawn again.
  if (changes.lands) tags_.fill(std::string());
  // The other players are read again within the redraw's view.
  if (changes.players) others_due_ = true;
  xMapScroll();
}

void Window::ReloadWorld() {
  WorldLoader loader(store_, state_);
  const WorldSize size = loader.ReloadGrid();
  // The redraw comes next, once; new limits must not start one of their own.
  const QSignalBlocker h_blocker(HScroll_);
  const QSignalBlocker v_blocker(VScroll_);
  HScroll_->setRange(0, std::max(0, size.width - kViewColumns));
  VScroll_->setRange(0, std::max(0, size.height - kViewRows));
}

bool Window::OnScreen() const { return isVisible() && !isMinimized(); }

std::chrono::milliseconds Window::PulseInterval() {
  if (!pulse_interval_) {
    std::chrono::milliseconds pulse{1000};
    try {
      pulse = hooks_.Pulse();
    } catch (const std::exception&) {
      // The STATUS databank cannot be read: the platform's default pulse.
    }
    pulse_interval_ = std::clamp(pulse, kShortestPulse, kLongestPulse);
  }
  return *pulse_interval_;
}

void Window::ArmPulse() {
  if (pulse_ == nullptr) return;
  if (!watch_->looks() || !OnScreen()) {
    pulse_->stop();
    return;
  }
  pulse_->start(PulseInterval());
}

void Window::BusyEnded() {
  if (owed_) {
    owed_ = false;
    Settle();
  }
}

void Window::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ArmPulse();
  if (busy_ == 0) BusyEnded();
}

void Window::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (pulse_ != nullptr) pulse_->stop();
}

void Window::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  ArmPulse();
  if (OnScreen() && busy_ == 0) BusyEnded();
}

}  // namespace game
