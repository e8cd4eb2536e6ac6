// Smaller textures for smooth pictures (gradients, veils) that look the same stretched.
#pragma once

struct SDL_Surface;

namespace eng {

/// A copy of `picture` at a fraction of its size (a half down to a sixteenth per side) when
/// drawing that copy stretched back with linear filtering differs from the picture by at most
/// `kSmoothTolerance` in any channel (colour weighted by coverage); nullptr when no fraction
/// passes, the picture is small, or its pixels are not 32-bit. A full-screen sky gradient or
/// dark veil then costs a few hundred kilobytes instead of several megabytes, and a picture
/// with any sharp edge is left as it is. The caller frees the copy.
SDL_Surface* ShrinkSmoothPicture(const SDL_Surface* picture);

/// Largest difference allowed, in 8-bit channel steps.
constexpr int kSmoothTolerance = 2;
/// Pictures with fewer pixels than this are not worth the check.
constexpr int kSmoothMinArea = 512 * 512;

}  // namespace eng
