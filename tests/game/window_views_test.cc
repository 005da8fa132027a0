// The window's events each look at the databanks once: a redraw shows one
// version of the player's databank even when another program rewrites it
// while the redraw is under way, and the next redraw shows the new one.
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <functional>

#include "game_fixture.h"
#include "platform/platform_wrapper.h"
#include "text/text.h"

namespace game_test {
namespace {

// Runs `at_player_picture` once, at the status call of the player's picture,
// which a redraw makes when it draws the player's cell: halfway through the
// map.
class RewritingPlatform final : public platform::PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;
  platform::FileStatus Stat(const std::string& path) override {
    if (at_player_picture && text::EndsWith(text::UpperCase(path), "\\I.BMP")) {
      std::function<void()> act = std::move(at_player_picture);
      at_player_picture = nullptr;
      act();
    }
    return PlatformWrapper::Stat(path);
  }
  std::function<void()> at_player_picture;
};

class WindowViewsTest : public GameTest {
 protected:
  // Another program's rewrite: the new content in a file beside, renamed
  // over the player's databank.
  void RewritePlayer(const std::string& row) {
    const std::string host = HostFile(kPlayer);
    {
      std::ofstream out(host + ".new", std::ios::binary);
      out << "World=C:\\Korvan\\Small.wld\r\nSide=Human\r\nWorld X=" << row
          << "\r\nWorld Y=3\r\nFood=12\r\nTravelBy=Horse\r\nMoved=1\r\n";
    }
    std::filesystem::rename(host + ".new", host);
  }

  static void Refresh(game::Window& window) {
    window.findChild<QPushButton*>(QStringLiteral("Refresh"))->click();
  }

  // The images that show the player.
  std::vector<int> PlayerCells(game::Window& window) {
    std::vector<int> cells;
    for (int k = 0; k < game::kViewCells; ++k) {
      if (window.Tag(k).starts_with("Ann the human")) cells.push_back(k);
    }
    return cells;
  }
};

TEST_F(WindowViewsTest, ARedrawShowsOneVersionOfThePlayerDatabank) {
  WriteFixture();
  RewritingPlatform rewriting(platform());
  databank::Store store(rewriting);
  game::Window window(rewriting, store, hooks_);
  window.Load();
  // Ann at row 2, column 3: image 26.
  ASSERT_EQ(PlayerCells(window), std::vector<int>{26});

  // Moved two rows down, to image 50, which the redraw reaches after the
  // player's cell.
  rewriting.at_player_picture = [&] { RewritePlayer("4"); };
  Refresh(window);
  ASSERT_EQ(rewriting.at_player_picture, nullptr) << "no rewrite took place";
  EXPECT_EQ(PlayerCells(window), std::vector<int>{26});

  // The next redraw shows the new version, again once.
  Refresh(window);
  EXPECT_EQ(PlayerCells(window), std::vector<int>{50});
  EXPECT_EQ(window.Tag(26), "Grass");
  EXPECT_TRUE(interaction_.messages.empty());
}

}  // namespace
}  // namespace game_test
