// The picture a window shows, kept between frames so that a frame redraws only what changed.
#pragma once

#include <cstdint>

#include "engine/render/draw_list.h"

namespace eng {

/// A screen where little moves (a menu with a bird bobbing on it) costs, drawn whole every
/// frame, as much filling of pixels as one where everything moves; with a renderer that fills
/// in software that is most of a frame. This keeps the last picture in a texture of the
/// output's size: a frame that changes only some of it redraws those parts into the texture
/// and copies the texture out; a frame that changes nothing draws and presents nothing. While
/// most of the picture keeps changing (a level scrolling by) frames are drawn straight to the
/// output as before, at no extra cost.
class KeptPicture {
 public:
  /// `redrawsParts`: the renderer's clipping leaves the pixels inside the clip as a whole
  /// drawing has them (a GPU's scissor test; not SDL's software renderer, whose scaled copies
  /// are cut differently), so parts may be redrawn alone. Without it a changed picture is
  /// always drawn whole, and only an unchanged one is saved.
  KeptPicture(SDL_Renderer* renderer, bool redrawsParts);
  ~KeptPicture();
  KeptPicture(const KeptPicture&) = delete;
  KeptPicture& operator=(const KeptPicture&) = delete;

  enum class Outcome {
    Unchanged,  ///< the output already shows this picture; nothing was drawn
    Parts,      ///< the changed parts were redrawn and the whole picture copied out
    Whole,      ///< drawn whole (into the kept texture or straight to the output)
  };
  /// Brings the renderer's output to the picture `list` draws in an output of `output`
  /// pixels. `texturesFreed` is the texture cache's count of freed textures: when it moved, a
  /// texture address in the last picture may now be another picture, so nothing is trusted to
  /// be unchanged. The list becomes the picture shown; `list` gets the one shown before
  /// (for its memory: the caller clears it).
  Outcome Draw(DrawList& list, SDL_Point output, std::uint64_t texturesFreed);
  /// The output lost what it showed (a window uncovered): the next picture is drawn whole.
  void Forget() { forgotten_ = true; }
  /// What the last Draw found changed.
  const PictureChange& lastChange() const { return change_; }

  /// A change over at most this share of the output is redrawn in parts.
  static constexpr double kPartsShare = 0.5;

 private:
  bool MakeTexture(SDL_Point output);
  void CopyOut();

  SDL_Renderer* renderer_;
  bool redrawsParts_;
  SDL_Texture* texture_ = nullptr;
  SDL_Point textureSize_{0, 0};
  bool textureHolds_ = false;  // the texture holds the picture shown
  DrawList shown_;
  SDL_Point size_{0, 0};
  std::uint64_t freed_ = 0;
  bool forgotten_ = true;
  bool lastWasLarge_ = false;  // the last change was too large for parts
  PictureChange change_;
};

}  // namespace eng
