// The picture cache: one decoding per file whatever the spelling of its
// path, refusals kept like pictures, and a bound on the pixels kept.
#include "game/picture_cache.h"

#include <sys/stat.h>

#include <filesystem>

#include "game_fixture.h"
#include "platform/error.h"

namespace game_test {
namespace {

class PictureCacheTest : public GameTest {
 protected:
  // The message of the error that loading `path` throws, or "" when none.
  static std::string Refusal(game::PictureCache& cache,
                             const std::string& path) {
    try {
      cache.Load(path);
    } catch (const platform::Error& error) {
      return error.what();
    }
    return "";
  }
};

TEST_F(PictureCacheTest, AFileIsKnownByItsIdentityNotByItsPath) {
  WritePicture("C:\\Art\\Grass.bmp", kGrassColour);
  game::PictureCache cache(platform());
  for (const char* path :
       {"C:\\Art\\Grass.bmp", "C:\\Art\\.\\Grass.bmp", "c:\\ART\\grass.BMP",
        "C:\\Art\\Sub\\..\\Grass.bmp", "C:/Art//Grass.bmp"}) {
    EXPECT_EQ(cache.Load(path).toImage().pixelColor(0, 0), kGrassColour)
        << path;
  }
  EXPECT_EQ(cache.reads(), 1u);
  EXPECT_EQ(cache.decodes(), 1u);
  // A file written anew is another file.
  WritePicture("C:\\Art\\Grass.bmp", kHillColour, 33);
  EXPECT_EQ(cache.Load("C:\\Art\\.\\Grass.bmp").toImage().pixelColor(0, 0),
            kHillColour);
  EXPECT_EQ(cache.decodes(), 2u);
}

// Within a look a file is looked at once: a change made during it shows at
// the next load outside it, or in the next look.
TEST_F(PictureCacheTest, WithinALookEachFileIsLookedAtOnce) {
  WritePicture("C:\\Art\\Grass.bmp", kGrassColour);
  game::PictureCache cache(platform());
  {
    game::PictureCache::Look look(cache);
    EXPECT_EQ(cache.Load("C:\\Art\\Grass.bmp").toImage().pixelColor(0, 0),
              kGrassColour);
    WritePicture("C:\\Art\\Grass.bmp", kHillColour, 33);
    EXPECT_EQ(cache.Load("C:\\Art\\Grass.bmp").toImage().pixelColor(0, 0),
              kGrassColour);
  }
  EXPECT_EQ(cache.Load("C:\\Art\\Grass.bmp").toImage().pixelColor(0, 0),
            kHillColour);
  EXPECT_EQ(cache.decodes(), 2u);
}

TEST_F(PictureCacheTest, OnlyARegularFileIsEverRead) {
  // A pipe would block the window's read; a folder is no picture either.
  const std::string pipe = platform().ToHostPath("C:\\Art\\Pipe.bmp");
  std::filesystem::create_directories(
      std::filesystem::path(pipe).parent_path());
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_directories(
      platform().ToHostPath("C:\\Art\\Folder.bmp"));
  game::PictureCache cache(platform());
  for (const char* path :
       {"C:\\Art\\Pipe.bmp", "C:\\Art\\Folder.bmp", "C:\\Art\\Missing.bmp"}) {
    EXPECT_NE(Refusal(cache, path).find("does not exist"), std::string::npos)
        << path;
  }
  EXPECT_EQ(cache.reads(), 0u);
}

TEST_F(PictureCacheTest, PicturesBeyondTheLargestSideAreRefusedByTheirSize) {
  const struct {
    int width;
    int height;
    bool refused;
  } cases[] = {{1024, 1024, false}, {1025, 1, true}, {1, 1025, true}};
  for (const auto& c : cases) {
    QImage image(c.width, c.height, QImage::Format_RGB32);
    image.fill(kGrassColour);
    ASSERT_TRUE(image.save(
        QString::fromStdString(drives_root() + "/c/Picture.png"), "PNG"));
    game::PictureCache cache(platform());
    std::string refusal = Refusal(cache, "C:\\Picture.png");
    EXPECT_EQ(!refusal.empty(), c.refused) << refusal;
    EXPECT_EQ(cache.decodes(), c.refused ? 0u : 1u);
    if (c.refused) {
      EXPECT_NE(refusal.find("C:\\Picture.png is " + std::to_string(c.width) +
                             " x " + std::to_string(c.height) + " pixels"),
                std::string::npos)
          << refusal;
      // Refused again, in the same words, without being read again.
      EXPECT_EQ(Refusal(cache, "C:\\.\\Picture.png"), refusal);
      EXPECT_EQ(cache.reads(), 1u);
    }
  }
}

TEST_F(PictureCacheTest, AFileThatHoldsNoPictureIsReadOnceUntilItChanges) {
  WriteFile("C:\\Art\\Grass.bmp", "not a picture");
  game::PictureCache cache(platform());
  std::string refusal = Refusal(cache, "C:\\Art\\Grass.bmp");
  EXPECT_EQ(refusal, "The picture file C:\\Art\\Grass.bmp holds no picture");
  EXPECT_EQ(Refusal(cache, "C:\\Art\\Grass.bmp"), refusal);
  EXPECT_EQ(cache.reads(), 1u);
  WritePicture("C:\\Art\\Grass.bmp", kGrassColour);
  EXPECT_EQ(Refusal(cache, "C:\\Art\\Grass.bmp"), "");
  EXPECT_EQ(cache.reads(), 2u);
  // A missing file is no refusal: it is looked for again each time.
  EXPECT_NE(Refusal(cache, "C:\\Art\\None.bmp").find("does not exist"),
            std::string::npos);
}

TEST_F(PictureCacheTest, TheDecodedPixelsKeptAreBounded) {
  constexpr std::int64_t kPicture = 32 * 32 * 4;
  game::PictureCache cache(platform(), 3 * kPicture);
  const QColor colours[] = {kGrassColour, kForestColour, kHillColour,
                            kBlankColour, kPlayerColour};
  for (int n = 0; n < 5; ++n) {
    std::string path = "C:\\Art\\" + std::to_string(n) + ".bmp";
    WritePicture(path, colours[n]);
    cache.Load(path);
    EXPECT_LE(cache.bytes(), 3 * kPicture);
  }
  EXPECT_EQ(cache.bytes(), 3 * kPicture);
  // The least recently used went first: 0 and 1 are decoded again, 4 is not.
  cache.Load("C:\\Art\\4.bmp");
  EXPECT_EQ(cache.decodes(), 5u);
  cache.Load("C:\\Art\\0.bmp");
  EXPECT_EQ(cache.decodes(), 6u);
  // 2 was the least recently used and made room for 0; 3 and 4 stay.
  cache.Load("C:\\Art\\3.bmp");
  cache.Load("C:\\Art\\4.bmp");
  EXPECT_EQ(cache.decodes(), 6u);
  cache.Load("C:\\Art\\2.bmp");
  EXPECT_EQ(cache.decodes(), 7u);
}

}  // namespace
}  // namespace game_test
