// The databank keys and fixed file names of the game.
#ifndef KORVAN_GAME_GAME_KEYS_H_
#define KORVAN_GAME_GAME_KEYS_H_

namespace game {

// Locator databank.
inline constexpr char kDatabanksAtKey[] = "Korvan databanks at";
// "No" (any case, blanks around) keeps the window from following changes
// made by other programs; anything else, or nothing, lets it follow them.
inline constexpr char kFollowChangesKey[] = "Korvan follow changes";
inline constexpr char kFollowChangesOff[] = "NO";
// "No" (any case, blanks around) keeps the map from drawing the other
// players of the world; anything else, or nothing, draws them.
inline constexpr char kShowOthersKey[] = "Korvan show other players";
inline constexpr char kShowOthersOff[] = "NO";
// The databank DatabankRoot + "\People".
inline constexpr char kPeopleDatabank[] = "People";
inline constexpr char kPlayerKey[] = "I";
// The databank of a world's players, in the world databank's folder: one
// entry a player, its name and its player databank ("Bob=S:\Korvan\Bob.plr").
inline constexpr char kPlayersDatabank[] = "Players";
// Player databank.
inline constexpr char kWorldKey[] = "World";
inline constexpr char kSideKey[] = "Side";
inline constexpr char kRowKey[] = "World X";
inline constexpr char kColumnKey[] = "World Y";
inline constexpr char kMovedKey[] = "Moved";
inline constexpr char kFoodKey[] = "Food";
inline constexpr char kTravelByKey[] = "TravelBy";
// World databank; a cell's key is its number followed by kLandKeySuffix.
inline constexpr char kWidthKey[] = "World width";
inline constexpr char kHeightKey[] = "World height";
inline constexpr char kLandKeySuffix[] = "Land";
// Land type and means of travel databanks.
inline constexpr char kLandExtension[] = ".lnd";
inline constexpr char kPictureKey[] = "Picture";
inline constexpr char kTravelExtension[] = ".trv";
inline constexpr char kMoveKey[] = "Move";
// Pictures in DatabankRoot.
inline constexpr char kBlankPicture[] = "Blank.bmp";
inline constexpr char kPlayerPicture[] = "I.bmp";
// The other players of the world; where the root has none, the map draws a
// marker over the land instead.
inline constexpr char kOtherPlayerPicture[] = "Other.bmp";

}  // namespace game

#endif  // KORVAN_GAME_GAME_KEYS_H_
