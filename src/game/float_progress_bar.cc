// Floating-point Min, Max and Value shown on QProgressBar's whole-number range.
#include "game/float_progress_bar.h"

#include <algorithm>
#include <cmath>

namespace game {

FloatProgressBar::FloatProgressBar(QWidget* parent) : QProgressBar(parent) {
  setRange(0, kResolution);
  setTextVisible(false);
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

void FloatProgressBar::Show() {
  double span = max_ - min_;
  double share = span > 0 ? (value_ - min_) / span : 0.0;
  share = std::clamp(std::isfinite(share) ? share : 0.0, 0.0, 1.0);
  setValue(static_cast<int>(std::lround(share * kResolution)));
}

}  // namespace game
