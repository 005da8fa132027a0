// The arrow keys on the map.
#include "game/move_keys.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace game {

MoveKeys::MoveKeys(QWidget* map, QPushButton* up, QPushButton* down,
                   QPushButton* left, QPushButton* right)
    : QObject(map), up_(up), down_(down), left_(left), right_(right) {
  for (QPushButton* button : {up_, down_, left_, right_}) {
    button->setFocusPolicy(Qt::TabFocus);
  }
  // The filter sees each key press before the map does; returning true stops it there.
  map->installEventFilter(this);
}

bool MoveKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) {
    return QObject::eventFilter(watched, event);
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  // Presses with Ctrl, Alt or Meta go on to the map; Shift and the keypad flag are not tested, so
  // they still move the player.
  if (key->modifiers() &
      (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    return false;
  }
  QPushButton* button = nullptr;
  switch (key->key()) {
    case Qt::Key_Up:
      button = up_;
      break;
    case Qt::Key_Down:
      button = down_;
      break;
    case Qt::Key_Left:
      button = left_;
      break;
    case Qt::Key_Right:
      button = right_;
      break;
    default:
      // Any other key goes on to the map untouched.
      return false;
  }
  // click() does nothing on a disabled button, as a mouse click would.
  button->click();
  // The arrow is consumed so that the map does not act on it as well.
  return true;
}

}  // namespace game
