// Text layout: fonts per character, wrapping, right-to-left runs, and labels that shrink to fit.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "engine/render/screen_rect.h"
#include "engine/render/software_backend.h"
#include "engine/render/texture_cache.h"
#include "engine/ui/font_library.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "ui_test_scene.h"

using namespace eng;
using namespace uitest;

namespace {

const std::string kFonts =
    (std::filesystem::path(__FILE__).parent_path() / "data" / "fonts").string();

const std::string kGameFonts = (std::filesystem::path(__FILE__).parent_path().parent_path()
                                    .parent_path() / "content" / "fonts")
                                       .string();

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override { fonts.SetFiles(FontLibrary::InFolder(kFonts)); }
  // Ink per column, top to bottom: where letters stand left to right, whatever their height.
  static std::vector<int> Columns(SDL_Surface* s) {
    std::vector<int> ink(s->w, 0);
    for (int y = 0; y < s->h; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < s->w; ++x) ink[x] += row[x] >> 24;
    }
    return ink;
  }
  SDL_Surface* Draw(const std::string& text) {
    SDL_Surface* s = fonts.Render(text, 32, false, 0, HorizontalAlign::Left);
    EXPECT_NE(s, nullptr) << text;
    surfaces.push_back(s);
    return s;
  }
  // Whether PART's columns are those at the left (or right) edge of WHOLE.
  static bool AtEdge(SDL_Surface* whole, SDL_Surface* part, bool left) {
    const std::vector<int> w = Columns(whole), p = Columns(part);
    if (p.size() > w.size()) return false;
    const std::size_t offset = left ? 0 : w.size() - p.size();
    long diff = 0, total = 0;
    for (std::size_t x = 0; x < p.size(); ++x) {
      diff += std::abs(w[offset + x] - p[x]);
      total += p[x];
    }
    return total > 0 && diff * 20 < total;  // the same within 5 %
  }
  void TearDown() override {
    for (SDL_Surface* s : surfaces) SDL_FreeSurface(s);
    fonts.SetFiles(FontLibrary::InFolder(kFonts));
  }
  FontLibrary& fonts = FontLibrary::Get();
  std::vector<SDL_Surface*> surfaces;
};

TEST_F(FontTest, EachScriptComesFromItsFontAndLongTextWraps) {
  TTF_Font* latin = fonts.FontFor('A', false, 24);
  ASSERT_NE(latin, nullptr);
  TTF_Font* cjk = fonts.FontFor(U'高', false, 24);
  TTF_Font* arabic = fonts.FontFor(U'م', false, 24);
  ASSERT_TRUE(cjk && arabic);
  EXPECT_NE(latin, cjk);
  EXPECT_NE(latin, arabic) << "Arabic letters come from the Arabic font, not the main one";
  EXPECT_NE(arabic, cjk);
  EXPECT_EQ(fonts.FontFor(U'é', false, 24), latin);
  EXPECT_EQ(fonts.FontFor(U'Ж', false, 24), latin);
  EXPECT_EQ(fonts.FontFor(U'한', false, 24), cjk) << "Korean has real glyphs";
  EXPECT_NE(fonts.FontFor(U'高', true, 24), cjk) << "bold CJK has a bold font";

  SDL_Surface* one = fonts.Render("one two three four", 24, false, 0, HorizontalAlign::Left);
  SDL_Surface* wrapped =
      fonts.Render("one two three four", 24, false, one->w / 2, HorizontalAlign::Left);
  ASSERT_TRUE(one && wrapped);
  EXPECT_LE(wrapped->w, one->w / 2);
  EXPECT_GE(wrapped->h, 2 * one->h);
  const FontLibrary::Extent e = fonts.Measure("one two three four", 24, false, one->w / 2);
  EXPECT_EQ(e.w, wrapped->w) << "measuring gives the size drawing does";
  EXPECT_EQ(e.h, wrapped->h);
  SDL_FreeSurface(one);
  SDL_FreeSurface(wrapped);
  SDL_Surface* cjkLine = fonts.Render("等级等级等级等级", 24, false, 60, HorizontalAlign::Left);
  ASSERT_TRUE(cjkLine);
  EXPECT_GT(cjkLine->h, 24 * 2) << "text without spaces breaks between characters";
  SDL_FreeSurface(cjkLine);
  // ... but never so that a line begins with closing punctuation or a prolonged sound mark:
  // those stay with the character before them.
  const int two = fonts.Measure("等等", 24, false, 0).w + 1;
  for (const char* mark : {"、", "。", "ー", "）"}) {
    const std::string text = std::string("等等") + mark + "等";
    EXPECT_EQ(fonts.Measure(text, 24, false, two).h,
              fonts.Measure(std::string("等\n等") + mark + "\n等", 24, false, 0).h)
        << text;
  }
  EXPECT_EQ(fonts.Render("", 24, false, 0, HorizontalAlign::Left), nullptr);
  EXPECT_EQ(fonts.Measure("", 24, false, 0).w, 0);
}

TEST_F(FontTest, ArabicLettersJoinAndLinesReadRightToLeft) {
  // Joined, the letters take their narrow initial and medial forms.
  const int alone = fonts.Measure("ب", 32, false, 0).w;
  EXPECT_LT(fonts.Measure("ببب", 32, false, 0).w, 3 * alone * 0.8);

  // Arabic and CJK lines stand about as tall as Latin ones (their fonts' line heights are far
  // larger than their letters), so best fit does not shrink them for nothing.
  const int latin = fonts.Measure("Hello", 32, false, 0).h;
  EXPECT_LE(fonts.Measure("مرحبا بالعالم", 32, false, 0).h, latin * 5 / 4);
  EXPECT_LE(fonts.Measure("天空の鳥 한국어", 32, false, 0).h, latin * 5 / 4);

  // A line that starts in Arabic reads from the right: its first word stands at the right
  // edge, and a number after it at the left edge, its digits still left to right.
  EXPECT_TRUE(AtEdge(Draw("مرحبا بالعالم"), Draw("مرحبا"), /*left=*/false));
  EXPECT_TRUE(AtEdge(Draw("مرحبا بالعالم"), Draw("بالعالم"), /*left=*/true));
  EXPECT_TRUE(AtEdge(Draw("مرحبا 42"), Draw("42"), /*left=*/true));
  EXPECT_FALSE(AtEdge(Draw("مرحبا 42"), Draw("24"), /*left=*/true));
  // A line that starts in Latin reads from the left, with an Arabic word inside it.
  EXPECT_TRUE(AtEdge(Draw("ab مرحبا"), Draw("ab"), /*left=*/true));
  EXPECT_TRUE(AtEdge(Draw("ab مرحبا"), Draw("مرحبا"), /*left=*/false));
  EXPECT_TRUE(AtEdge(Draw("ab 42"), Draw("42"), /*left=*/false));
}

TEST_F(FontTest, EachLineOfATwoLineTextKeepsAllTheInkItHasAlone) {
  // The lines of the Arabic font's pictures reach far above and below its letters: drawing the
  // second line may not wipe the lower part of the first.
  fonts.SetFiles(FontLibrary::InFolder(kGameFonts));
  struct Case {
    const char* line;
    bool bold;
  };
  for (const Case& c : {Case{"رقم قياسي جديد", true}, Case{"اضغط مع الاستمرار", false},
                        Case{"NEUER REKORD", true}, Case{"新記録です", false}}) {
    SCOPED_TRACE(c.line);
    const std::string one = c.line;
    SDL_Surface* alone = fonts.Render(one, 32, c.bold, 0, HorizontalAlign::Left);
    SDL_Surface* two = fonts.Render(one + "\n" + one, 32, c.bold, 0, HorizontalAlign::Left);
    ASSERT_TRUE(alone && two);
    surfaces.push_back(alone);
    surfaces.push_back(two);
    ASSERT_EQ(two->w, alone->w);
    const int skip = TTF_FontLineSkip(fonts.FontFor('A', c.bold, 32));
    ASSERT_EQ(two->h, alone->h + skip);
    auto alpha = [](SDL_Surface* s, int x, int y) {
      return static_cast<const std::uint32_t*>(s->pixels)[y * s->pitch / 4 + x] >> 24;
    };
    // Every well-inked pixel of the line alone is inked in both lines of the pair.
    int inked = 0, lost[2] = {0, 0};
    for (int y = 0; y < alone->h; ++y)
      for (int x = 0; x < alone->w; ++x) {
        if (alpha(alone, x, y) < 128) continue;
        ++inked;
        for (int line = 0; line < 2; ++line)
          if (alpha(two, x, y + line * skip) < 128) ++lost[line];
      }
    EXPECT_GT(inked, 100);
    EXPECT_EQ(lost[0], 0) << "of " << inked << " inked pixels, the first line lost some";
    EXPECT_EQ(lost[1], 0) << "of " << inked << " inked pixels, the second line lost some";
  }
}

TEST_F(FontTest, AMissingFontFileIsLoggedOnceAndDrawsNothing) {
  fonts.SetFiles({"/no/such/font.ttf", "/no/such/font.ttf", {"/no/such/fallback.ttf"}, {}});
  Log::Clear();
  EXPECT_EQ(fonts.Render("hello", 20, false, 0, HorizontalAlign::Left), nullptr);
  EXPECT_EQ(fonts.Render("hello", 20, false, 0, HorizontalAlign::Left), nullptr);
  EXPECT_EQ(Log::Lines().size(), 1u);
  fonts.SetFiles(FontLibrary::InFolder(kFonts));
  SDL_Surface* s = fonts.Render("hello", 20, false, 0, HorizontalAlign::Left);
  EXPECT_NE(s, nullptr);
  SDL_FreeSurface(s);
}

// --- Best fit ----------------------------------------------------------------------------------

// White labels on black in a 1280 x 720 picture of a 1920 x 1080 canvas.
class BestFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FontLibrary::Get().SetFiles(FontLibrary::InFolder(kFonts));
    world.EnsureSubsystem<UiSystem>();
  }
  // A box of w x h canvas units at the canvas centre.
  Text* Label(const std::string& text, float w, float h, int fontSize) {
    auto* t =
        AddRect(world, "Label", root, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {w, h}})
            ->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = TextAlignment::MiddleCenter;
    box = {{640 - w / 3, 360 - h / 3}, {640 + w / 3, 360 + h / 3}};
    return t;
  }
  struct Ink {
    int inside = 0, outside = 0;
  };
  Ink Draw() {
    auto& rs = world.EnsureSubsystem<RenderSystem>();
    SoftwareBackend* b = rs.pictureBackend();
    rs.DrawPicture(*b);
    b->Present();
    Ink ink;
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x) {
        if ((b->PixelAt(x, y) & 0xff) < 128) continue;
        // A pixel of slack for the box's edges falling between pixels.
        const bool in =
            x >= box.min.x - 1 && x <= box.max.x + 1 && y >= box.min.y - 1 && y <= box.max.y + 1;
        ++(in ? ink.inside : ink.outside);
      }
    return ink;
  }
  World world;
  Object* root = &AddCanvas(world)->object();
  ScreenRect box;
};

TEST_F(BestFitTest, TextTooBigForItsBoxShrinksUntilItFits) {
  struct Case {
    const char* what;
    const char* text;
    float w, h;
    bool wrap;
  };
  const Case cases[] = {
      {"one long word", "Geschwindigkeitsbegrenzung", 450, 120, true},
      {"wrapped words too tall for the box", "Продолжить игру за просмотр рекламы", 450, 120, true},
      {"one line too wide", "NOUVEAU RECORD PERSONNEL", 450, 120, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Text* t = Label(c.text, c.w, c.h, 90);
    t->wrap = c.wrap;
    EXPECT_GT(Draw().outside, 50) << "without best fit the text overflows";
    t->bestFit = true;
    const Ink fitted = Draw();
    EXPECT_EQ(fitted.outside, 0);
    EXPECT_GT(fitted.inside, 400) << "and is still drawn";
    world.DestroyImmediate(&t->object());
  }
}

TEST_F(BestFitTest, TextThatFitsAndTheFloorStayAsTheyWere) {
  Text* t = Label("OK", 450, 120, 60);
  const Ink plain = Draw();
  t->bestFit = true;
  const Ink fitted = Draw();
  EXPECT_EQ(fitted.inside, plain.inside) << "text that fits keeps its size";
  EXPECT_EQ(fitted.outside, 0);

  // It never goes below the smallest size, even when that still overflows.
  t->bestFit = false;
  t->text = "Geschwindigkeitsbegrenzung";
  t->fontSize = 90;
  t->wrap = true;
  const Ink big = Draw();
  t->bestFit = true;
  t->minFontSize = 90;
  const Ink floor = Draw();
  EXPECT_EQ(floor.inside, big.inside);
  EXPECT_EQ(floor.outside, big.outside);
  t->minFontSize = 10;
  EXPECT_EQ(Draw().outside, 0) << "a new floor is taken at once";
}

// What a player is given to read: the labels shown, each at the letter size it is drawn at.
TEST_F(BestFitTest, ShownTextsAreTheLabelsDrawnAtTheSizeTheyAreDrawn) {
  Text* plain = Label("READ ME", 450, 120, 60);
  Text* fitted = Label("Geschwindigkeitsbegrenzung", 450, 120, 90);
  fitted->bestFit = true;
  Label("faded", 450, 120, 60)->color.a = 0;
  Label("hidden", 450, 120, 60)->object().SetActive(false);
  Label("", 450, 120, 60);
  Text* parked = Label("waiting to slide in", 450, 120, 60);
  parked->object().GetComponent<UiRect>()->anchoredPosition = {-1300, 0};
  const auto shown = world.EnsureSubsystem<UiSystem>().ShownTexts();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, plain);
  EXPECT_NEAR(shown[0].letterPixels, 40, 0.01f) << "60 canvas units at 2/3 of a game pixel";
  EXPECT_EQ(shown[1].text, fitted);
  EXPECT_LT(shown[1].letterPixels, 60) << "drawn smaller than its 90 units to fit";
  EXPECT_GT(shown[1].letterPixels, 10);
}

// Two labels of the same text and size in boxes of different width wrap each at its own
// width: the texture of one is not the other's.
TEST_F(BestFitTest, TheSameTextInANarrowerBoxWrapsAtItsOwnWidth) {
  const std::string words = "Продолжить игру за просмотр рекламы";
  Text* wide = Label(words, 1800, 600, 60);
  const Ink oneLine = Draw();
  EXPECT_EQ(oneLine.outside, 0);
  wide->object().SetActive(false);
  Text* narrow = Label(words, 500, 600, 60);
  const Ink wrapped = Draw();
  EXPECT_EQ(wrapped.outside, 0) << "the narrow label drew the wide one's single line";
  EXPECT_GT(wrapped.inside, oneLine.inside / 2) << "and it is drawn";
  world.DestroyImmediate(&wide->object());
  world.DestroyImmediate(&narrow->object());
}

// A label that grows by a pixel each picture, as a count-down's "GO!" does, is drawn from a
// few textures rather than one per size; once it holds still it is drawn at its own size,
// exactly as a label that never moved. Labels that fit their text to their box (every
// translated one) included.
TEST_F(BestFitTest, AGrowingLabelUsesFewTexturesAndIsSharpOnceStill) {
  for (const bool fitted : {false, true}) {
    SCOPED_TRACE(fitted ? "best fit" : "plain");
    TextureCache& cache = world.EnsureSubsystem<RenderSystem>().pictureBackend()->textures();
    // Nothing is let go while it grows, however slowly the pictures come: every texture made
    // stays countable.
    TextureCache::Limits keepAll;
    keepAll.budgetBytes = std::size_t{1} << 30;
    keepAll.idleSeconds = keepAll.siblingIdleSeconds = 1e9;
    keepAll.largeBytes = std::size_t{1} << 30;
    cache.SetLimits(keepAll);
    Text* t = Label("GO!", 1200, 600, 40);
    t->wrap = false;  // as the count-down's labels
    t->bestFit = fitted;
    Draw();
    const std::size_t before = cache.size();
    // 40 to 200 canvas units: 27 to 133 pixels in a 1280 x 720 picture of a 1920 x 1080 canvas.
    for (int size = 41; size <= 200; ++size) {
      t->fontSize = size;
      Draw();
    }
    EXPECT_LE(cache.size() - before, 16u) << "a texture per step of the ladder, not per pixel";
    Ink still;
    for (int picture = 0; picture < 4; ++picture) still = Draw();
    t->object().SetActive(false);
    Text* reference = Label("GO!", 1200, 600, 200);
    reference->wrap = false;
    reference->bestFit = fitted;
    const Ink once = Draw();
    EXPECT_EQ(still.inside, once.inside);
    EXPECT_EQ(still.outside, once.outside);
    world.DestroyImmediate(&t->object());
    world.DestroyImmediate(&reference->object());
  }
}
// A count-down's digit pops in from 1.6 times its size: prepared ahead, its pictures at every
// size it passes are made before it shows, and none while it pops, plain or fitted to its box,
// hidden while they are made.
TEST_F(BestFitTest, APreparedLabelMakesNoPictureWhileItPopsIn) {
  for (const bool fitted : {false, true}) {
    SCOPED_TRACE(fitted ? "best fit" : "plain");
    TextureCache& cache = world.EnsureSubsystem<RenderSystem>().pictureBackend()->textures();
    TextureCache::Limits keepAll;
    keepAll.budgetBytes = std::size_t{1} << 30;
    keepAll.idleSeconds = keepAll.siblingIdleSeconds = 1e9;
    keepAll.largeBytes = std::size_t{1} << 30;
    cache.SetLimits(keepAll);
    Text* t = Label("3", 420, 300, 240);
    t->wrap = false;
    t->bestFit = fitted;
    Object& label = t->object();
    label.SetActive(false);
    for (const char* words : {"3", "2", "1", "LOS!"}) t->Prepare(words, 1, 1.6f);
    EXPECT_TRUE(t->preparing());
    // A few at a time, so no picture waits long for letters.
    int pictures = 0;
    for (std::size_t before = cache.size(); t->preparing() && pictures < 100; ++pictures) {
      Draw();
      EXPECT_LE(cache.size() - before, 2u);
      before = cache.size();
    }
    EXPECT_FALSE(t->preparing());
    EXPECT_GT(pictures, 2);
    const std::size_t prepared = cache.size();
    EXPECT_GE(prepared, 8u) << "each text at its ends and on the ladder between";
    label.SetActive(true);
    for (const char* words : {"3", "2", "1", "LOS!"}) {
      SCOPED_TRACE(words);
      t->text = words;
      // The count-down's pop: from 1.6 down to 1, easing out, in 0.25 s at 60 pictures a
      // second, then still.
      for (int picture = 0; picture <= 20; ++picture) {
        const float k = std::min(picture / 15.f, 1.f);
        const float scale = 1.6f - 0.6f * k * (2 - k);
        label.transform().setLocalScale({scale, scale, 1});
        Draw();
        ASSERT_EQ(cache.size(), prepared) << "picture " << picture << " at scale " << scale;
      }
    }
    world.DestroyImmediate(&label);
    cache.Clear();
  }
}
}  // namespace

// A fallback font that comes after a label needed it (the browser fetches those fonts last):
// until then the label is drawn without it; once retried, its letters come from that font, and
// the label's picture is drawn again rather than kept.
TEST_F(BestFitTest, ALabelDrawnBeforeItsFallbackFontCameIsDrawnAgainWithIt) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("skybird-late-font-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  FontLibrary& fonts = FontLibrary::Get();
  FontLibrary::Files files = FontLibrary::InFolder(kFonts);
  const std::string cjk = files.fallback.back();
  files.fallback.back() = (dir / fs::path(cjk).filename()).string();
  fonts.SetFiles(files);
  Log::Clear();
  Label("高高", 800, 300, 120);
  const Ink before = Draw();
  TTF_Font* latin = fonts.FontFor('A', false, 24);
  EXPECT_EQ(fonts.FontFor(U'高', false, 24), latin) << "not there yet: the main font stands in";
  EXPECT_FALSE(Log::Lines().empty()) << "the missing file is logged";

  fs::copy_file(cjk, files.fallback.back());
  EXPECT_EQ(fonts.FontFor(U'高', false, 24), latin) << "a file that failed is not tried each time";
  const unsigned generation = fonts.generation();
  EXPECT_TRUE(fonts.RetryMissing());
  EXPECT_NE(fonts.generation(), generation);
  TTF_Font* late = fonts.FontFor(U'高', false, 24);
  ASSERT_NE(late, nullptr);
  EXPECT_TRUE(TTF_GlyphIsProvided32(late, U'高'));
  const Ink after = Draw();
  EXPECT_GT(after.inside, 0);
  EXPECT_NE(after.inside, before.inside) << "the label still shows its picture from before";
  EXPECT_FALSE(fonts.RetryMissing()) << "nothing missing: nothing to draw again";
  fs::remove_all(dir);
  fonts.SetFiles(FontLibrary::InFolder(kFonts));
}
