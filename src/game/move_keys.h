// The keyboard on the map: the arrow keys move the player as the four move
// buttons do.
#ifndef KORVAN_GAME_MOVE_KEYS_H_
#define KORVAN_GAME_MOVE_KEYS_H_

#include <QObject>

class QPushButton;
class QWidget;

namespace game {

// Watches the map's key presses: Up, Down, Left and Right (also from the
// keypad, without Ctrl, Alt or Meta) click the button of the same name,
// which does nothing while the buttons are disabled. The buttons then take
// the focus only from the Tab key, not from a click, so that the keys stay
// with the map after the player has clicked a button.
class MoveKeys final : public QObject {
 public:
  // Becomes a child of `map`; the buttons must live as long as the map.
  MoveKeys(QWidget* map, QPushButton* up, QPushButton* down, QPushButton* left,
           QPushButton* right);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPushButton* up_;
  QPushButton* down_;
  QPushButton* left_;
  QPushButton* right_;
};

}  // namespace game

#endif  // KORVAN_GAME_MOVE_KEYS_H_
