// A progress bar with floating-point Min, Max and Value, drawn by a
// QProgressBar whose whole-number range is fine enough to show every step.
#ifndef KORVAN_GAME_FLOAT_PROGRESS_BAR_H_
#define KORVAN_GAME_FLOAT_PROGRESS_BAR_H_

#include <QElapsedTimer>
#include <QProgressBar>

namespace game {

class FloatProgressBar final : public QProgressBar {
  Q_OBJECT

 public:
  // Whole-number steps between Min and Max on the bar.
  static constexpr int kResolution = 1 << 20;
  // A change is painted at once when the bar was last painted at least this
  // long ago, else at the next paint (milliseconds).
  static constexpr int kPaintEvery = 40;

  explicit FloatProgressBar(QWidget* parent = nullptr);

  double Min() const { return min_; }
  double Max() const { return max_; }
  double Value() const { return value_; }
  void SetMin(double min);
  void SetMax(double max);
  // Values outside Min to Max are shown at the nearer end.
  void SetValue(double value);
  // The whole-number step the bar shows for the value.
  int ShownValue() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Show();

  double min_ = 0;
  double max_ = 100;
  double value_ = 0;
  QElapsedTimer since_painted_;
};

}  // namespace game

#endif  // KORVAN_GAME_FLOAT_PROGRESS_BAR_H_
