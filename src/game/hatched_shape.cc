// The hatched rectangle behind the move buttons.
#include "game/hatched_shape.h"

#include <QPainter>

namespace game {

HatchedShape::HatchedShape(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HatchedShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Qt's "backward" diagonal pattern runs from bottom left to top right.
  painter.setBrush(QBrush(Qt::black, Qt::BDiagPattern));
  painter.setPen(QPen(Qt::black, 1));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace game
