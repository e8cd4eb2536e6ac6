// A picture as a list of drawing commands in output pixels, so it can be compared with the last
// one and drawn again whole or in part.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace eng {

/// One drawing call of a picture, with the clip rectangle it was made under. Everything is in
/// output pixels and holds what the call needs, so the same command draws the same pixels
/// whenever it runs.
struct DrawCommand {
  enum class Kind : std::uint8_t {
    Clear,     ///< the whole output black, then `dst` (the view; may be empty) in `color`
    Fill,      ///< `dst` in `color`, blended
    Copy,      ///< `src` of `texture` to `dst`, mirrored by `flip`, tinted by `color`
    Geometry,  ///< two triangles through `vertices`, textured by `texture` when it is set
  };
  Kind kind = Kind::Fill;
  SDL_Rect clip{0, 0, 0, 0};
  SDL_Color color{0, 0, 0, 0};
  SDL_Texture* texture = nullptr;
  SDL_Rect src{0, 0, 0, 0};
  SDL_FRect dst{0, 0, 0, 0};
  int flip = SDL_FLIP_NONE;
  /// A copy of a fully opaque texture at full alpha: drawn without blending (the same pixels,
  /// for less work), and it hides what was drawn under it.
  bool opaque = false;
  std::array<SDL_Vertex, 4> vertices{};

  bool operator==(const DrawCommand& o) const;
  /// The output pixels the command may change, in an output of `output` pixels.
  SDL_Rect Bounds(SDL_Point output) const;
};

using DrawList = std::vector<DrawCommand>;

/// Output pixels that differ between two pictures, as a few rectangles; `whole` when the
/// pictures have too little in common to tell (their commands do not pair up one to one).
struct PictureChange {
  bool whole = false;
  std::vector<SDL_Rect> parts;
  bool none() const { return !whole && parts.empty(); }
  /// Pixels covered by the parts (where they overlap, counted once per part).
  long long area() const;
};

/// What changed from `before` to `after`, both drawn into an output of `output` pixels: the
/// union, over every command that differs, of where it drew before and where it draws now.
/// Rectangles that overlap or touch are merged; past `maxParts` they are merged into one.
PictureChange ChangeBetween(const DrawList& before, const DrawList& after, SDL_Point output,
                            std::size_t maxParts = 8);

/// Leaves out what a later opaque copy covers whole (a backdrop filled under a sky): the
/// picture stays the same, with fewer pixels to fill.
void DropHidden(DrawList& list, SDL_Point output);

/// Runs commands on a renderer. With `within`, every command is cut to that rectangle, which
/// on a renderer whose clipping leaves the pixels inside untouched (a GPU's scissor) draws
/// exactly what the whole picture has there.
class DrawRunner {
 public:
  explicit DrawRunner(SDL_Renderer* renderer, std::optional<SDL_Rect> within = std::nullopt);
  ~DrawRunner();
  DrawRunner(const DrawRunner&) = delete;
  DrawRunner& operator=(const DrawRunner&) = delete;
  void Run(const DrawCommand& command);
  void Run(const DrawList& list) {
    for (const DrawCommand& c : list) Run(c);
  }

 private:
  /// Sets the clip for a command; false when nothing of it can show.
  bool Clip(const SDL_Rect& clip);
  SDL_Renderer* renderer_;
  std::optional<SDL_Rect> within_;
  std::optional<SDL_Rect> clip_;  // the one set last
};

}  // namespace eng
