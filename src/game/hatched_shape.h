// A rectangle shape with a thin border and upward diagonal hatching on a
// transparent ground, as drawn behind the move buttons.
#ifndef KORVAN_GAME_HATCHED_SHAPE_H_
#define KORVAN_GAME_HATCHED_SHAPE_H_

#include <QWidget>

namespace game {

class HatchedShape final : public QWidget {
  Q_OBJECT

 public:
  explicit HatchedShape(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace game

#endif  // KORVAN_GAME_HATCHED_SHAPE_H_
