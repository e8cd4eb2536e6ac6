// Sprite asset: an SVG (or PNG) picture with its size in world units.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math.h"

struct SDL_Surface;

namespace eng {

/// A picture as loaded from content/sprites. Vector pictures keep their source and are
/// rasterised on demand at the size they are drawn at; bitmaps are used at their own size.
/// A placeholder stands in for a missing or broken file and draws as a magenta block.
class Sprite {
 public:
  static constexpr float kDefaultPixelsPerUnit = 100;

  /// How much of an SVG file loading looks at.
  enum class SvgCheck {
    Picture,   ///< rasterised once (a thumbnail where the size is declared) to prove it parses
    SizeOnly,  ///< a declared size is taken as it stands and nothing is rasterised: a headless
               ///< replay that never draws needs the sizes alone (an undeclared size is still
               ///< worked out by rasterising, so every size stays the same)
  };
  /// From SVG text; nullptr with `error` set when it does not parse or has no size.
  static std::shared_ptr<Sprite> FromSvg(std::string name, std::string svg, float pixelsPerUnit,
                                         std::string& error, SvgCheck check = SvgCheck::Picture);
  /// From PNG (or any bitmap SDL_image reads) bytes; nullptr with `error` set when unreadable.
  static std::shared_ptr<Sprite> FromBitmap(std::string name, std::string bytes,
                                            float pixelsPerUnit, std::string& error);
  /// A magenta stand-in, one world unit square.
  static std::shared_ptr<Sprite> Placeholder(std::string name);

  const std::string& name() const { return name_; }
  /// Unique per loaded sprite, for texture cache keys.
  std::uint64_t id() const { return id_; }
  bool placeholder() const { return placeholder_; }
  bool vector() const { return vector_; }
  /// Size of the picture in its own pixels (SVG user units).
  Vec2 pixelSize() const { return pixelSize_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  /// Size in world units: pixel size / pixels per unit.
  Vec2 worldSize() const { return pixelSize_ / pixelsPerUnit_; }
  /// Pivot as a fraction of the size from the bottom-left; the centre unless a sidecar says.
  Vec2 pivot() const { return pivot_; }
  void setPivot(Vec2 p) { pivot_ = p; }

  /// A new surface with the picture at about `width` x `height` pixels (a vector picture keeps
  /// its aspect inside that box; a bitmap comes at its own size). nullptr for a placeholder or
  /// on failure. The caller frees it.
  SDL_Surface* Rasterise(int width, int height) const;
  /// The opening tag of an SVG text's root element ("<svg ..." up to its '>'); empty when
  /// there is none. Where the file's own settings (size, pixels per unit) are read.
  static std::string SvgRootTag(const std::string& svg);
  /// The same for SVG text, callable from any thread (nothing shared is touched).
  static SDL_Surface* RasteriseSvg(const std::string& svg, int width, int height);
  /// The SVG text or bitmap bytes, shared with rasterisation jobs.
  const std::shared_ptr<const std::string>& source() const { return source_; }

 private:
  Sprite() = default;
  std::string name_;
  std::uint64_t id_ = 0;
  bool placeholder_ = false;
  bool vector_ = false;
  std::shared_ptr<const std::string> source_;  // SVG text or bitmap bytes
  Vec2 pixelSize_{100, 100};
  float pixelsPerUnit_ = kDefaultPixelsPerUnit;
  Vec2 pivot_{0.5f, 0.5f};
};

}  // namespace eng
