// The window's captions and the texts it shows the player, each written once.
#ifndef KORVAN_GAME_CAPTIONS_H_
#define KORVAN_GAME_CAPTIONS_H_

namespace game {

inline constexpr char kWindowCaption[] = "Korvan game -- World traveler";

inline constexpr char kNameCaption[] = "Name:";
inline constexpr char kTravelingByCaption[] = "Traveling by:";
inline constexpr char kFoodReserveCaption[] = "Food reserve:";
inline constexpr char kMovesLeftCaption[] = "Moves left this turn:";
inline constexpr char kMoveCaption[] = "Move:";
inline constexpr char kOnThisLocationCaption[] = "On this location:";
inline constexpr char kAttackCaption[] = "Attack!!";
inline constexpr char kUpCaption[] = "Up";
inline constexpr char kDownCaption[] = "Down";
inline constexpr char kLeftCaption[] = "Left";
inline constexpr char kRightCaption[] = "Right";
// What lFood, lMoves and a moves-left count that cannot be worked out show.
inline constexpr char kUnknown[] = "?";

// Joins the name box text and the land type in a player cell's tag.
inline constexpr char kPlayerTagJoin[] = " in a/the ";
// Joins the player's name and side in the name box.
inline constexpr char kNameBoxJoin[] = " the ";

}  // namespace game

#endif  // KORVAN_GAME_CAPTIONS_H_
