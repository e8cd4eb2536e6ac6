// Redrawing only the changed parts of a picture.
#include "engine/render/kept_picture.h"

#include <string>

#include "engine/core/log.h"

namespace eng {

KeptPicture::KeptPicture(SDL_Renderer* renderer, bool redrawsParts)
    : renderer_(renderer), redrawsParts_(redrawsParts) {}

KeptPicture::~KeptPicture() {
  if (texture_) SDL_DestroyTexture(texture_);
}

bool KeptPicture::MakeTexture(SDL_Point output) {
  if (texture_ && textureSize_.x == output.x && textureSize_.y == output.y) return true;
  if (texture_) SDL_DestroyTexture(texture_);
  textureHolds_ = false;
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                               output.x, output.y);
  if (!texture_) {
    // Every picture is then drawn whole, as without a kept picture.
    Log::Warning(std::string("render: cannot keep the picture in a texture: ") + SDL_GetError());
    redrawsParts_ = false;
    return false;
  }
  textureSize_ = output;
  // Copied out pixel for pixel, alpha and all, as if drawn straight to the output.
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  return true;
}

void KeptPicture::CopyOut() {
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
}

KeptPicture::Outcome KeptPicture::Draw(DrawList& list, SDL_Point output,
                                       std::uint64_t texturesFreed) {
  if (forgotten_ || output.x != size_.x || output.y != size_.y || texturesFreed != freed_)
    change_ = PictureChange{true, {}};
  else
    change_ = ChangeBetween(shown_, list, output);
  if (change_.none()) return Outcome::Unchanged;

  const double outputArea = static_cast<double>(output.x) * output.y;
  const bool small = !change_.whole && change_.area() <= kPartsShare * outputArea;
  Outcome outcome = Outcome::Whole;
  if (redrawsParts_ && small && textureHolds_) {
    SDL_SetRenderTarget(renderer_, texture_);
    for (const SDL_Rect& part : change_.parts) DrawRunner(renderer_, part).Run(list);
    CopyOut();
    outcome = Outcome::Parts;
  } else if (redrawsParts_ && (small || !lastWasLarge_) && MakeTexture(output) &&
             SDL_SetRenderTarget(renderer_, texture_) == 0) {
    // A change after a calm picture, or a calm picture after changes: the next frames are
    // likely to change little, so this one is drawn where their parts can be drawn over it.
    DrawRunner(renderer_).Run(list);
    CopyOut();
    textureHolds_ = true;
  } else {
    // The picture keeps changing nearly everywhere: straight to the output, no copy.
    SDL_SetRenderTarget(renderer_, nullptr);
    DrawRunner(renderer_).Run(list);
    textureHolds_ = false;
  }
  lastWasLarge_ = !small;
  shown_.swap(list);
  size_ = output;
  freed_ = texturesFreed;
  forgotten_ = false;
  return outcome;
}

}  // namespace eng
