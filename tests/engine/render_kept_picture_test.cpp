// A window keeps the picture it shows: a frame redraws only what changed, pixel for pixel the
// picture a whole drawing makes, and a frame that changes nothing presents nothing.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/draw_list.h"
#include "engine/render/kept_picture.h"
#include "engine/render/painter.h"
#include "engine/render/render_layer.h"
#include "engine/render/render_system.h"
#include "engine/render/software_backend.h"

using namespace eng;

namespace {

// Checks that a kept picture, redrawn only where its draw commands changed, holds the same pixels
// as the same commands drawn whole. Lists of commands are compared first without any renderer,
// using fills built by hand. Then a GL renderer and SDL's software renderer run series of frames
// through one KeptPicture, each frame building on what the one before left, and the window is read
// back and compared with a separate reference texture. The last test goes through the render
// system and counts presents against held frames.
DrawCommand FillAt(float x, float y, float w, float h, SDL_Color color = {255, 0, 0, 255}) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::Fill;
  c.clip = {0, 0, 1280, 720};
  c.color = color;
  c.dst = {x, y, w, h};
  return c;
}

// SDL_Rect is a plain C struct with no == of its own, so the four fields are compared here.
bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Needs no renderer: the two lists are compared as data. Lists of equal length give parts around
// the commands that differ, while a list of another length gives a whole redraw and no parts.
TEST(PictureChange, IsWhereTheCommandsThatDifferDrewAndDraw) {
  const SDL_Point out{1280, 720};
  const DrawList base = {FillAt(0, 0, 1280, 720), FillAt(100, 100, 50, 50),
                         FillAt(600, 300, 20, 20)};
  // `change` edits a copy of the base list in place. `parts` are output pixels as x, y, width,
  // height.
  struct Case {
    const char* what;
    std::function<void(DrawList&)> change;
    bool whole;
    std::vector<SDL_Rect> parts;  // in any order
  };
  // In the quarter-pixel move the square covers x 100 to 150 before and 100.25 to 150.25 after.
  // Rounded outwards that is 100 to 151, and a pixel more each way gives 99 to 152, so the width
  // is 53. The height has no fraction: 99 to 151, so 52.
  const Case cases[] = {
      {"the same picture", [](DrawList&) {}, false, {}},
      {"a square moved by a fraction of a pixel: where it was and is, a pixel wider each way",
       [](DrawList& l) { l[1].dst.x += 0.25f; },
       false,
       {{99, 99, 53, 52}}},
      {"moved far: two parts",
       [](DrawList& l) { l[1].dst.x = 400; },
       false,
       {{99, 99, 52, 52}, {399, 99, 52, 52}}},
      {"a colour changed", [](DrawList& l) { l[2].color.a = 128; }, false, {{599, 299, 22, 22}}},
      {"under a clip, only the clip",
       [](DrawList& l) {
         // The fill drew 600 to 620 before and now shows only inside 605 to 610. The new area lies
         // within the old one, so one part, the old square with its margin, covers both.
         l[2].clip = {605, 305, 5, 5};
         l[2].dst.y = 301;
       },
       false,
       {{599, 299, 22, 22}}},
      {"partly off the output: cut to it",
       [](DrawList& l) { l[2].dst = {1270, 710, 40, 40}; },
       false,
       {{599, 299, 22, 22}, {1269, 709, 11, 11}}},
      {"a command more", [](DrawList& l) { l.push_back(FillAt(0, 0, 1, 1)); }, true, {}},
      {"a command fewer", [](DrawList& l) { l.pop_back(); }, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so no edit carries over into the next.
    DrawList after = base;
    c.change(after);
    const PictureChange ch = ChangeBetween(base, after, out);
    EXPECT_EQ(ch.whole, c.whole);
    // With the counts equal and the wanted rectangles distinct, finding each wanted one below also
    // proves that there are no extra parts.
    ASSERT_EQ(ch.parts.size(), c.parts.size());
    for (const SDL_Rect& want : c.parts) {
      bool found = false;
      for (const SDL_Rect& got : ch.parts) found = found || SameRect(got, want);
      EXPECT_TRUE(found) << want.x << "," << want.y << " " << want.w << "x" << want.h;
    }
  }
}

// Twenty squares each move down a pixel and lie 50 pixels apart, so they would give twenty
// separate parts.
TEST(PictureChange, ManyPartsBecomeOne) {
  DrawList before, after;
  for (int i = 0; i < 20; ++i) {
    before.push_back(FillAt(static_cast<float>(i * 60), 10, 10, 10));
    after.push_back(FillAt(static_cast<float>(i * 60), 11, 10, 10));
  }
  // The last argument, 8, is the limit that twenty parts exceed, so one rectangle round them all
  // comes back. The last square starts at 19 x 60 = 1140 and ends at 1150, or 1151 with the
  // margin. The rows run from 10 - 1 = 9 to 21 + 1 = 22, which is 13 high.
  const PictureChange ch = ChangeBetween(before, after, {1280, 720}, 8);
  ASSERT_EQ(ch.parts.size(), 1u);
  // From the first square (cut at the output's edge) to the last, both rows.
  EXPECT_TRUE(SameRect(ch.parts[0], {0, 9, 1151, 13}))
      << ch.parts[0].x << "," << ch.parts[0].y << " " << ch.parts[0].w << "x" << ch.parts[0].h;
}

// A GL renderer on SDL's offscreen video driver: the renderer a window draws with.
class KeptPictureOnGl : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be set before the backend is created, since SDL picks its video driver when video
    // starts. TearDown unsets it again, so later tests in this process don't inherit it.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // An output that is not 16:9 and not the game's size: bars, and fractional edges.
    backend = CreateWindowBackend({"test", 1000, 600, false, false, ""});
    // A skip here leaves `reference` null. The test body is not run then, but TearDown still is.
    if (!backend) GTEST_SKIP() << "no offscreen video driver";
    r = backend->renderer();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    // The sanitizer runs draw their windows in software (SDL_RENDER_DRIVER): the software
    // case below covers them.
    if (std::string(info.name) == "software") GTEST_SKIP() << "the window draws in software";
    // The size comes from the renderer, and the reference texture takes the same one, so pixel i
    // of one picture matches pixel i of the other.
    SDL_GetRendererOutputSize(r, &out.x, &out.y);
    reference = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, out.x,
                                  out.y);
    ASSERT_NE(reference, nullptr) << SDL_GetError();
    // The tests dereference keptPicture() without a check of their own, so a null one has to stop
    // them here.
    ASSERT_NE(backend->keptPicture(), nullptr);
    // A picture with hard and soft edges and every alpha, seeded.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 96, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    unsigned seed = 7;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        // A fixed linear congruential sequence gives the same noise on every run. The low 8 bits
        // are shifted out below because they repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        // Alpha rises from 0 at the left to 255 at the right. In the last 4 of every 16 rows only
        // its low six bits stay, which makes the hard edges: column 24 has 24 x 255 / 95 = 64 in
        // most rows but 64 & 0x3f = 0 in those.
        const Uint32 alpha = (x * 255 / (s->w - 1)) & ((y % 16 < 12) ? 0xff : 0x3f);
        // The pitch is in bytes and the pixels are 32 bits wide, hence the division by 4.
        static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
            (alpha << 24) | ((seed >> 8) & 0xffffff);
      }
    texture = backend->textures().Put("pattern", s)->texture;
    SDL_FreeSurface(s);
  }
  void TearDown() override {
    // The texture goes before the backend: destroying the renderer frees its textures too, and the
    // pointer would then be stale.
    if (reference) SDL_DestroyTexture(reference);
    backend.reset();
    unsetenv("SDL_VIDEODRIVER");
  }

  // The picture of one state: a sky stretched past the view from a small texture, a panel,
  // a sprite at `sprite` (game pixels), a turned quad, and a list of entries cut by a clip;
  // everything shifted by `pan`.
  DrawList Picture(Vec2 sprite, float pan = 0) {
    // The painter records into this list, so the same commands can go through the kept picture and
    // through a whole drawing.
    DrawList list;
    Painter p(*backend, &list);
    auto quad = [&](float x, float y, float w, float h) {
      return Quad{Vec2{x + pan, y + h}, Vec2{x + pan + w, y + h}, Vec2{x + pan + w, y},
                  Vec2{x + pan, y}};
    };
    // The whole picture starts from a clear, so nothing left in the reference texture by the frame
    // before shows through.
    p.Clear({0.4f, 0.7f, 0.9f, 1});
    p.DrawTexture(texture, quad(-13, -7, 1306, 734), {}, {1, 1, 1, 1});
    p.FillQuad(quad(40, 100, 360, 600), {0.1f, 0.2f, 0.6f, 0.6f});
    p.DrawTexture(texture, quad(sprite.x, sprite.y, 166.3f, 139.7f), {}, {1, 0.9f, 0.8f, 0.95f});
    p.DrawTexture(texture, quad(sprite.x + 80, sprite.y + 40, 60, 60), {1, 0, 0, 1},
                  {1, 1, 1, 0.7f});  // mirrored
    // Four corners on a circle of radius 90, a quarter turn (1.5708) apart. Starting at 0.5
    // radians keeps the edges off the pixel axes.
    const Vec2 c{900 + pan, 500};
    Quad turned;
    for (int i = 0; i < 4; ++i) {
      const float a = 0.5f + static_cast<float>(i) * 1.5708f;
      turned[i] = c + Vec2{std::cos(a), std::sin(a)} * 90.0f;
    }
    p.DrawTexture(texture, turned, {}, {1, 1, 1, 1});
    // The first entry starts at y 183, above the clip's 190, and without a pan the entries start
    // at x 53, left of its 60, so both edges cut through textures. The clip takes no pan, so a pan
    // slides the entries under it.
    p.PushClip({{60, 190}, {330, 660}});
    for (int i = 0; i < 7; ++i)
      p.DrawTexture(texture, quad(53, 183 + 85.3f * static_cast<float>(i), 267, 75), {},
                    {1, 1, 1, 1});
    p.PopClip();
    return list;
  }

  // Null reads the window's own buffer, and any other target its texture. The target is set back
  // to the window afterwards, as the next Draw expects to find it.
  std::vector<Uint32> Read(SDL_Texture* target) {
    std::vector<Uint32> px(static_cast<std::size_t>(out.x) * out.y);
    SDL_SetRenderTarget(r, target);
    EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), out.x * 4),
              0)
        << SDL_GetError();
    SDL_SetRenderTarget(r, nullptr);
    // The window's own buffer may have no alpha: colours are compared.
    for (Uint32& p : px) p &= 0xffffff;
    return px;
  }

  // The picture drawn whole, somewhere else than the window.
  std::vector<Uint32> Whole(const DrawList& list) {
    // Bypasses KeptPicture entirely, so nothing remembered from earlier frames can reach the
    // picture used as the measure.
    SDL_SetRenderTarget(r, reference);
    DrawRunner(r).Run(list);
    SDL_SetRenderTarget(r, nullptr);
    return Read(reference);
  }

  // Owns the renderer `r` and, through its texture store, `texture`. Of the pointers below, only
  // `reference` is the fixture's own to destroy.
  std::unique_ptr<RenderBackend> backend;
  SDL_Renderer* r = nullptr;
  SDL_Point out{0, 0};
  SDL_Texture* reference = nullptr;
  SDL_Texture* texture = nullptr;
};

// The frames depend on their order, since each outcome follows from what the earlier ones left
// behind. Pixels are compared after every frame, including the unchanged ones, so a wrong partial
// redraw shows up at once and not only at the end.
TEST_F(KeptPictureOnGl, EveryFrameShowsWhatAWholeDrawingShows) {
  using O = KeptPicture::Outcome;
  KeptPicture& kept = *backend->keptPicture();
  struct Frame {
    const char* what;
    Vec2 sprite;
    float pan;
    // Calls Forget() before drawing, which forces a whole drawing even where the list is the same
    // as before.
    bool forget;
    O outcome;
  };
  const Frame frames[] = {
      {"the first picture", {500, 260}, 0, false, O::Whole},
      {"the sprite moves a fraction of a pixel", {500.3f, 260.45f}, 0, false, O::Parts},
      {"and on", {501.1f, 262.9f}, 0, false, O::Parts},
      {"nothing moves", {501.1f, 262.9f}, 0, false, O::Unchanged},
      {"into the clipped list and the panel", {150.6f, 330.2f}, 0, false, O::Parts},
      {"everything pans", {150.6f, 330.2f}, 3.5f, false, O::Whole},
      {"and pans on: drawn straight out", {150.6f, 330.2f}, 7.25f, false, O::Whole},
      {"and on", {150.6f, 330.2f}, 11, false, O::Whole},
      {"it stops", {150.6f, 330.2f}, 11, false, O::Unchanged},
      {"a small move after the pan: drawn whole where parts can follow",
       {151, 330.2f},
       11,
       false,
       O::Whole},
      {"a small move again", {152, 331}, 11, false, O::Parts},
      {"the window lost its picture", {152, 331}, 11, true, O::Whole},
      {"a small move", {152.5f, 331}, 11, false, O::Parts},
  };
  std::vector<Uint32> shown;
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.what);
    DrawList list = Picture(f.sprite, f.pan);
    // Copied before Draw gets the list, so the reference is drawn from the commands exactly as
    // recorded.
    const DrawList copy = list;
    if (f.forget) kept.Forget();
    EXPECT_EQ(kept.Draw(list, out, backend->textures().freed()), f.outcome);
    const std::vector<Uint32> got = Read(nullptr);
    const std::vector<Uint32> want = Whole(copy);
    std::size_t differ = 0, first = 0;
    // differ++ runs only for a pixel that differs, and its old value is 0 only the first time, so
    // `first` keeps the earliest one while `differ` counts them all.
    for (std::size_t i = 0; i < want.size(); ++i)
      if (got[i] != want[i] && differ++ == 0) first = i;
    EXPECT_EQ(differ, 0u) << "first at " << first % out.x << "," << first / out.x;
  }
}

TEST_F(KeptPictureOnGl, AFreedTextureMakesTheNextPictureWhole) {
  KeptPicture& kept = *backend->keptPicture();
  DrawList list = Picture({500, 260});
  kept.Draw(list, out, backend->textures().freed());
  list = Picture({500, 260});
  // Shows that the same list counts as unchanged while nothing is freed, so the whole drawing
  // further down can only come from the freed texture.
  EXPECT_EQ(kept.Draw(list, out, backend->textures().freed()), KeptPicture::Outcome::Unchanged);
  // Its address may now be another picture's: the same list is not trusted to look the same.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
  backend->textures().Put("other", s);
  // The picture never draws "other": freeing a texture is enough, whichever one it was.
  backend->textures().Put("other", s);  // replaces, freeing the first
  SDL_FreeSurface(s);
  list = Picture({500, 260});
  EXPECT_EQ(kept.Draw(list, out, backend->textures().freed()), KeptPicture::Outcome::Whole);
}

TEST_F(KeptPictureOnGl, WhatAnOpaqueBackdropHidesIsLeftOutAndThePictureStaysTheSame) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 24, 14, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(s, nullptr);
  // Rows of 32-bit pixels need no padding, so one index can run over the whole surface. The
  // product wraps at 32 bits, and the shift by 8 clears its top byte, which leaves the alpha at
  // 0xff.
  for (int i = 0; i < s->w * s->h; ++i)
    static_cast<Uint32*>(s->pixels)[i] = 0xff000000u | static_cast<Uint32>(i * 2654435761u >> 8);
  SDL_Texture* backdrop = backend->textures().Put("backdrop", s)->texture;
  SDL_FreeSurface(s);
  ASSERT_TRUE(backend->textures().opaque(backdrop));
  ASSERT_FALSE(backend->textures().opaque(texture)) << "the pattern has every alpha";

  DrawList list;
  {
    Painter p(*backend, &list);
    auto quad = [](float x, float y, float w, float h) {
      return Quad{Vec2{x, y + h}, Vec2{x + w, y + h}, Vec2{x + w, y}, Vec2{x, y}};
    };
    p.Clear({0.4f, 0.7f, 0.9f, 1});
    p.FillQuad(quad(100, 100, 200, 200), {1, 0, 0, 1});                    // under the backdrop
    p.DrawTexture(texture, quad(700, 300, 100.5f, 80), {}, {1, 1, 1, 1});  // under it too
    // Reaches past the 1280 x 720 view on every side (x -13.3 to 1293.3, y -7.6 to 726.6), so it
    // hides everything drawn before it.
    p.DrawTexture(backdrop, quad(-13.3f, -7.6f, 1306.6f, 734.2f), {}, {1, 1, 1, 1});
    p.DrawTexture(backdrop, quad(200, 200, 300, 200), {}, {1, 1, 1, 0.5f});  // see-through
    p.DrawTexture(texture, quad(500.25f, 260.5f, 166, 139), {}, {1, 1, 1, 1});
    // Covers x 598.5 to 648.5 while the panel drawn next starts at 600. A strip 1.5 wide stays
    // visible, so this fill must not be dropped.
    p.FillQuad(quad(598.5f, 150, 50, 50), {0, 1, 0, 1});  // a pixel past the panel's left edge
    p.DrawTexture(backdrop, quad(600, 100, 300, 300), {}, {1, 1, 1, 1});
  }
  ASSERT_EQ(list.size(), 8u);
  DrawList blended = list;
  // With every opaque flag off and nothing left out, this list gives the picture that the
  // shortened one has to match.
  for (DrawCommand& c : blended) c.opaque = false;
  DrawList dropped = list;
  DropHidden(dropped, out);
  // Eight commands less the two hidden ones. The clear stays in the list, so the backdrop is now
  // at index 1 and its half-alpha copy at index 2.
  ASSERT_EQ(dropped.size(), 6u) << "the fill and the sprite under the backdrop are left out";
  EXPECT_EQ(dropped[0].kind, DrawCommand::Kind::Clear);
  EXPECT_EQ(dropped[0].dst.w, 0) << "the clear no longer fills the view";
  EXPECT_TRUE(dropped[1].opaque);
  EXPECT_FALSE(dropped[2].opaque) << "drawn at half alpha";
  const std::vector<Uint32> want = Whole(blended);
  const std::vector<Uint32> got = Whole(dropped);
  std::size_t differ = 0;
  for (std::size_t i = 0; i < want.size(); ++i) differ += got[i] != want[i];
  EXPECT_EQ(differ, 0u);
}

// SDL's software renderer cuts fills and unscaled copies exactly: with only those, a kept
// picture redrawn in parts there shows what a whole drawing shows too.
TEST(KeptPictureInSoftware, EveryFrameShowsWhatAWholeDrawingShows) {
  SoftwareBackend backend;
  ASSERT_TRUE(backend.ok());
  SDL_Renderer* r = backend.renderer();
  const SDL_Point out{1280, 720};
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(s, nullptr);
  // The 1200 pixels run through alpha 0 to 255 more than four times, so blending is tried at every
  // level.
  for (int i = 0; i < s->w * s->h; ++i)
    static_cast<Uint32*>(s->pixels)[i] =
        (static_cast<Uint32>(i % 256) << 24) | static_cast<Uint32>(i * 2654435761u >> 8);
  SDL_Texture* sprite = backend.textures().Put("sprite", s)->texture;
  SDL_FreeSurface(s);
  SDL_Texture* reference =
      SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, out.x, out.y);
  ASSERT_NE(reference, nullptr) << SDL_GetError();
  auto picture = [&](int x, int y, int pan) {
    DrawCommand clear;
    clear.kind = DrawCommand::Kind::Clear;
    clear.color = {100, 180, 230, 255};
    clear.dst = {0, 0, 1280, 720};
    DrawCommand copy;
    copy.kind = DrawCommand::Kind::Copy;
    copy.clip = {0, 0, 1280, 720};
    copy.color = {255, 255, 255, 255};
    copy.texture = sprite;
    // Source and target are both 40 x 30, and positions are whole pixels, which keeps each copy
    // unscaled.
    copy.src = {0, 0, 40, 30};
    // Both fills are see-through, so drawing one twice over the same pixels, or not clearing a
    // part first, would change the colours.
    DrawList list = {clear, FillAt(static_cast<float>(pan), 50, 1280, 600, {255, 255, 255, 40}),
                     FillAt(static_cast<float>(40 + pan), 100, 360, 500, {20, 40, 150, 150})};
    for (int i = 0; i < 6; ++i) {  // a list cut by a clip
      // Entries start at y 120, 205, 290, 375, 460 and 545, and the clip shows y 150 to 450. The
      // first ends exactly at 150 and the last two start below 450, so only the three between them
      // show.
      copy.dst = {static_cast<float>(60 + pan), static_cast<float>(120 + 85 * i), 40, 30};
      copy.clip = {50, 150, 300, 300};
      list.push_back(copy);
    }
    copy.clip = {0, 0, 1280, 720};
    copy.dst = {static_cast<float>(x + pan), static_cast<float>(y), 40, 30};
    list.push_back(copy);
    // The mirrored copy lies 20 pixels to the right and covers half of the first one. Both have
    // mixed alpha, so a part must redraw them in list order.
    copy.flip = SDL_FLIP_HORIZONTAL;
    copy.dst.x += 20;
    list.push_back(copy);
    return list;
  };
  auto read = [&](SDL_Texture* target) {
    std::vector<Uint32> px(static_cast<std::size_t>(out.x) * out.y);
    SDL_SetRenderTarget(r, target);
    EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), out.x * 4), 0);
    SDL_SetRenderTarget(r, nullptr);
    return px;
  };
  using O = KeptPicture::Outcome;
  struct Frame {
    const char* what;
    int x, y, pan;
    O outcome;
  };
  const Frame frames[] = {
      {"the first picture", 500, 260, 0, O::Whole},
      {"the sprite moves", 503, 261, 0, O::Parts},
      {"nothing moves", 503, 261, 0, O::Unchanged},
      {"into the panel and the clipped list", 90, 200, 0, O::Parts},
      {"everything pans", 90, 200, 7, O::Whole},
      {"and on", 90, 200, 15, O::Whole},
      {"a small move after the pan", 92, 200, 15, O::Whole},
      {"a small move again", 95, 204, 15, O::Parts},
  };
  // One object for all frames, as it carries the picture from one to the next. Being declared
  // after the backend, it is destroyed before the renderer it uses.
  KeptPicture kept(r, true);
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.what);
    DrawList list = picture(f.x, f.y, f.pan);
    const DrawList copy = list;
    EXPECT_EQ(kept.Draw(list, out, backend.textures().freed()), f.outcome);
    const std::vector<Uint32> got = read(nullptr);
    // The window is read before this point, and the target goes back to it afterwards, so the
    // reference drawing cannot disturb the kept picture.
    SDL_SetRenderTarget(r, reference);
    DrawRunner(r).Run(copy);
    SDL_SetRenderTarget(r, nullptr);
    const std::vector<Uint32> want = read(reference);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < want.size(); ++i)
      differ += (got[i] & 0xffffff) != (want[i] & 0xffffff);
    EXPECT_EQ(differ, 0u);
  }
  SDL_DestroyTexture(reference);
}

// Counts presents and held frames of a software backend that keeps its picture.
class KeepingBackend : public SoftwareBackend {
 public:
  // Switched on in the constructor, so the picture is kept from the first frame and keptPicture()
  // can be used by the test.
  KeepingBackend() { EnableKeptPicture(false); }
  void Present() override {
    ++presents;
    SoftwareBackend::Present();
  }
  // Only counted, without calling the base class.
  void HoldUnshownFrame() override { ++holds; }
  int presents = 0;
  int holds = 0;
};

class Square : public RenderLayer {
 public:
  // The square is 100 x 100 with its left edge at `x`, so changing `x` between frames is all it
  // takes to change the picture.
  void DrawLayer(Painter& p, const Camera*) override {
    p.FillQuad({Vec2{x, 100}, Vec2{x + 100, 100}, Vec2{x + 100, 0}, Vec2{x, 0}}, {1, 1, 1, 1});
  }
  float x = 0;
};

TEST(KeptPicture, AnUnchangedPictureIsHeldBackNotPresented) {
  World world;
  RenderSystem& render = world.EnsureSubsystem<RenderSystem>();
  auto owned = std::make_unique<KeepingBackend>();
  // The render system takes ownership just below. The object itself does not move, so this
  // reference stays good for reading the counters.
  KeepingBackend& b = *owned;
  render.SetBackend(std::move(owned));
  Square square;
  render.AddLayer(&square);
  struct Step {
    const char* what;
    std::function<void()> change;
    bool presented;
  };
  // Forgetting the picture leads to a present although the square has not moved, since the window
  // may no longer show it.
  const Step steps[] = {
      {"the first picture", [] {}, true},
      {"the same again", [] {}, false},
      {"and again", [] {}, false},
      {"the square moves", [&] { square.x = 10; }, true},
      {"it stays", [] {}, false},
      {"the window was uncovered", [&] { b.keptPicture()->Forget(); }, true},
  };
  int presents = 0, holds = 0;
  for (const Step& s : steps) {
    s.change();
    world.Frame(1.0 / 60);
    EXPECT_EQ(render.presentedLastFrame(), s.presented) << s.what;
    // Each frame adds one to exactly one of the two totals, so a frame that was both presented and
    // held, or neither, fails the checks below.
    presents += s.presented;
    holds += !s.presented;
    EXPECT_EQ(b.presents, presents) << s.what;
    EXPECT_EQ(b.holds, holds) << s.what;
  }
  // What the software renderer shows is still the square where it last was.
  EXPECT_EQ(b.PixelAt(105, 50) & 0xffffff, 0xffffffu);
  // The square last stood at x 10 to 110. The picture from before the move, 0 to 100, would have
  // these two pixels the other way round.
  EXPECT_EQ(b.PixelAt(5, 50) & 0xffffff, 0u);
  // The layer was added by address and `square` is destroyed before `world`, so it is taken out
  // while both still exist.
  render.RemoveLayer(&square);
}

}  // namespace
