// Floating-point Min, Max and Value shown on QProgressBar's whole-number range.
#include "game/float_progress_bar.h"

#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <algorithm>
#include <cmath>

namespace game {

FloatProgressBar::FloatProgressBar(QWidget* parent) : QProgressBar(parent) {
  setRange(0, kResolution);
  setTextVisible(false);
  since_painted_.start();
  Show();
}

void FloatProgressBar::SetMin(double min) {
  min_ = min;
  Show();
}

void FloatProgressBar::SetMax(double max) {
  max_ = max;
  Show();
}

void FloatProgressBar::SetValue(double value) {
  value_ = value;
  Show();
}

int FloatProgressBar::ShownValue() const {
  double span = max_ - min_;
  double share = span > 0 ? (value_ - min_) / span : 0.0;
  share = std::clamp(std::isfinite(share) ? share : 0.0, 0.0, 1.0);
  return static_cast<int>(std::lround(share * kResolution));
}

// QProgressBar paints at once whenever its value changes. A redraw of the
// map sets the value 120 times within a millisecond or two, and those paints
// would cost more than the redraw itself; nobody can see them either. So the
// bar is told at once only when it was last painted long enough ago (a slow
// redraw still shows its progress as it goes), and otherwise it paints the
// latest value at its next paint.
void FloatProgressBar::Show() {
  const int shown = ShownValue();
  if (shown == value()) return;
  if (since_painted_.elapsed() >= kPaintEvery) {
    setValue(shown);
    since_painted_.restart();
  } else {
    update();
  }
}

void FloatProgressBar::paintEvent(QPaintEvent* /*event*/) {
  QStylePainter painter(this);
  QStyleOptionProgressBar option;
  initStyleOption(&option);
  option.progress = ShownValue();
  painter.drawControl(QStyle::CE_ProgressBar, option);
  since_painted_.restart();
}

}  // namespace game
