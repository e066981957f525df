// Asset resolution: path normalisation, real files over procedural ones, families, missing paths, sharing.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/assets.hpp"
#include "engine/render/png.hpp"
#include "support/test_support.hpp"

namespace {

using eng::AssetKind;
using eng::Assets;
using eng::Color;
using eng::Image;

// A path that passes comes back tidied: empty and "." segments drop out, so "a//b/./c.png" becomes
// "a/b/c.png". Absolute paths, "..", backslashes, colons, NUL bytes, overlong names and paths with
// nothing left come back as nullopt. "a/.." is refused too, although it does not climb above its
// start.
TEST(AssetPaths, NormalizeKeepsPackagedPathsAndRefusesEverythingElse) {
  struct Case {
    std::string raw;
    std::optional<std::string> want;
  };
  // The NUL row gives its length, 7, because a std::string built from the bare literal would end
  // at the NUL and test plain "a".
  const Case cases[] = {
      {"cloud2.png", "cloud2.png"},
      {"dovvin/idle/idle0001.png", "dovvin/idle/idle0001.png"},
      {"a//b/./c.png", "a/b/c.png"},
      {"./x.png", "x.png"},
      {"", std::nullopt},
      {".", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"../secret.png", std::nullopt},
      {"a/../../b.png", std::nullopt},
      {"a/..", std::nullopt},
      {"sounds\\pop.wav", std::nullopt},
      {"res://cloud2.png", std::nullopt},
      {"file:cloud2.png", std::nullopt},
      {"http://example.invalid/x.png", std::nullopt},
      {"C:x.png", std::nullopt},
      {std::string("a\0b.png", 7), std::nullopt},
      {std::string(2000, 'a'), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(Assets::normalize(c.raw), c.want);
  }
}

// Members are built in order and destroyed in reverse, so the folder exists before `assets` is
// given its path and is still there when `assets` goes away.
struct AssetsTest : ::testing::Test {
  testsupport::TempDir dir{"vorble-assets"};
  Assets assets{dir.path(), false};
  int generated = 0;

  // A failed ASSERT here returns from this helper alone; the calling test carries on.
  void write_png(const std::string& rel, int w, int h, Color c) {
    std::filesystem::create_directories((dir.path() / rel).parent_path());
    ASSERT_TRUE(eng::save_png(Image(w, h, c), dir.path() / rel));
  }
  // The generator counts its runs in `generated`, which lets a test tell a fresh build from a
  // shared one. It captures `this`, so it may be called only while the fixture lives.
  eng::ProceduralCatalog::ImageFn blue_square(int size) {
    return [this, size](std::string_view) {
      ++generated;
      return Image(size, size, {0, 0, 1, 1});
    };
  }
};

// The file is 2x3 and the generator would give 4x4, so the size alone tells which source answered;
// the zero count shows the generator did not even run.
TEST_F(AssetsTest, ARealFileBeatsTheProceduralOne) {
  write_png("cloud2.png", 2, 3, {1, 0, 0, 1});
  assets.catalog().add_image("cloud2.png", blue_square(4));
  auto t = assets.texture("cloud2.png");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 2);
  EXPECT_EQ(t->height(), 3);
  EXPECT_EQ(t->image().get(0, 0), Color(1, 0, 0, 1));
  EXPECT_EQ(t->path(), "cloud2.png");
  EXPECT_EQ(generated, 0);
}

// The family is registered first and its pattern also matches "icons/special.png", so 16 rather
// than 8 shows that an exact entry wins whatever the order of registration.
TEST_F(AssetsTest, ProceduralPathsResolveByExactPathThenFamily) {
  assets.catalog().add_image_family(R"(icons/.*\.png)", blue_square(8));
  assets.catalog().add_image("icons/special.png", blue_square(16));
  EXPECT_EQ(assets.texture("icons/pick.png")->width(), 8);
  EXPECT_EQ(assets.texture("icons/special.png")->width(), 16);
  EXPECT_EQ(assets.image("icons//pick.png")->width(), 8);
  EXPECT_EQ(assets.kind_of("icons/any.png"), AssetKind::Texture);
  // The family's ".*" would match this text as it stands, so the null result comes from refusing
  // ".." before the catalog is consulted.
  EXPECT_EQ(assets.texture("icons/sub/../pick.png"), nullptr);
}

TEST_F(AssetsTest, UnknownPathsAndWrongKindsAreMissing) {
  assets.catalog().add_sound("pop.wav", [](std::string_view) {
    eng::AudioStream s;
    // The length follows from the sample count and the stream's default rate: 2205 samples make
    // the 0.1 s checked below.
    s.pcm.assign(2205, 100);
    return s;
  });
  write_png("real.png", 1, 1, {1, 1, 1, 1});
  EXPECT_EQ(assets.texture("nothing.png"), nullptr);
  EXPECT_EQ(assets.kind_of("nothing.png"), AssetKind::None);
  EXPECT_EQ(assets.texture("pop.wav"), nullptr);  // a sound asked for as a picture
  EXPECT_EQ(assets.sound("real.png"), nullptr);   // a picture asked for as a sound
  EXPECT_EQ(assets.font("nothing.ttf"), nullptr);
  // The same path was just refused as a texture; that miss must not stick and hide the sound.
  auto s = assets.sound("pop.wav");
  ASSERT_TRUE(s);
  EXPECT_NEAR(s->length_sec(), 0.1, 1e-12);
  EXPECT_EQ(assets.kind_of("pop.wav"), AssetKind::Sound);
  EXPECT_EQ(assets.kind_of("real.png"), AssetKind::Texture);
}

// The cache shares a resource without keeping it alive: while a caller holds it, a second request
// gets the same object, and after the last holder lets go the next request builds it again.
TEST_F(AssetsTest, LiveResourcesAreSharedAndRebuiltOnceReleased) {
  assets.catalog().add_image("sky.png", blue_square(4));
  auto a = assets.texture("sky.png");
  // The differently spelled path must reach the same entry, so sharing goes by the normalised
  // path.
  auto b = assets.texture("./sky.png");
  EXPECT_EQ(a, b);
  EXPECT_EQ(generated, 1);
  // Both handles have to go; either one left alone would keep the texture alive and the count at
  // 1.
  a.reset();
  b.reset();
  EXPECT_TRUE(assets.texture("sky.png"));
  EXPECT_EQ(generated, 2);
}

// "leak.png" is a harmless name that passes normalisation, so the refusal has to come from where
// the link leads.
TEST_F(AssetsTest, ALinkOutOfTheAssetsFolderIsNotFollowed) {
  testsupport::TempDir outside{"vorble-outside"};
  ASSERT_TRUE(eng::save_png(Image(1, 1, {1, 1, 1, 1}), outside.path() / "secret.png"));
  std::error_code ec;
  // With an error code passed in, a platform that forbids links reports it in `ec` instead of
  // throwing, and the test is skipped.
  std::filesystem::create_symlink(outside.path() / "secret.png", dir.path() / "leak.png", ec);
  if (ec) GTEST_SKIP() << "no symbolic links here";
  EXPECT_EQ(assets.texture("leak.png"), nullptr);
}

TEST_F(AssetsTest, FontsResolveToFilesAliasesOrNothing) {
  { std::ofstream(dir.path() / "Real.ttf") << "not really a font"; }
  assets.catalog().add_font_alias("Shag-Lounge.otf");
  auto real = assets.font("Real.ttf");  // headless: metric stand-in named after the file
  ASSERT_TRUE(real);
  EXPECT_EQ(real->name(), "Real.ttf");
  auto alias = assets.font("Shag-Lounge.otf");
  // An alias yields the default font object itself, hence the pointer comparison.
  EXPECT_EQ(alias, assets.default_font());
  EXPECT_EQ(assets.kind_of("Shag-Lounge.otf"), AssetKind::Font);
}

// Family names match file names with the spaces removed, "Liberation Sans" finding
// "LiberationSans-Regular.ttf" two folders down. The regular face is taken although a bold one
// lies beside it, and "Arial.txt" does not count as Arial, so the first row moves on to its second
// family.
TEST_F(AssetsTest, SystemFamiliesResolveInTheOrderAskedToInstalledFilesElseTheDefault) {
  testsupport::TempDir fonts{"vorble-fonts"};
  std::filesystem::create_directories(fonts.path() / "truetype" / "liberation");
  { std::ofstream(fonts.path() / "truetype" / "liberation" / "LiberationSans-Regular.ttf") << "x"; }
  { std::ofstream(fonts.path() / "truetype" / "liberation" / "LiberationSans-Bold.ttf") << "x"; }
  { std::ofstream(fonts.path() / "NotoSans-Regular.otf") << "x"; }
  { std::ofstream(fonts.path() / "Arial.txt") << "not a font file"; }
  struct Case {
    std::vector<std::string_view> families;
    std::string want;  // the file found; empty: the default font
  } cases[] = {
      {{"Arial", "Liberation Sans", "Noto Sans"}, "LiberationSans-Regular.ttf"},
      {{"Noto Sans", "Liberation Sans"}, "NotoSans-Regular.otf"},
      {{"Arial", "Arial Unicode MS"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    const std::shared_ptr<eng::Font> f = assets.system_font(c.families, fonts.path());
    ASSERT_TRUE(f);
    if (c.want.empty())
      EXPECT_EQ(f, assets.default_font());
    else
      EXPECT_EQ(f->name(), c.want);
  }
  // No such folder: the default font.
  EXPECT_EQ(assets.system_font({"Arial"}, fonts.path() / "none"), assets.default_font());
}

TEST_F(AssetsTest, OtherResourceTypesComeFromTheGenericRegistry) {
  struct Frames {
    std::string from;
  };
  // The pattern must cover the path and is case-sensitive, so "chars/Dovvin" finds nothing. The
  // entry is tied to the type `Frames` as well as to the path.
  assets.catalog().add_resource_family<Frames>(
      "chars/[a-z]+", [](Assets&, std::string_view p) { return std::make_shared<Frames>(Frames{std::string(p)}); });
  auto f = assets.resource<Frames>("chars/dovvin");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->from, "chars/dovvin");
  // `f` is still held, so the second request returns the same object instead of calling the
  // factory again.
  EXPECT_EQ(assets.resource<Frames>("chars/dovvin"), f);
  EXPECT_EQ(assets.resource<Frames>("chars/Dovvin"), nullptr);
  EXPECT_EQ(assets.resource<int>("chars/dovvin"), nullptr);  // registered for another type
  EXPECT_EQ(assets.kind_of("chars/dovvin"), AssetKind::Resource);
}

}  // namespace
