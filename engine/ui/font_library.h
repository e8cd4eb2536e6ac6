// Fonts for text labels (DejaVu Sans, with a CJK fallback) and text rendered to surfaces.
#pragma once

#include <map>
#include <set>
#include <string>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace eng {

enum class HorizontalAlign { Left, Center, Right };

/// Process-wide font store. One open font per file, resized as needed, because the CJK
/// fallback is large to open and labels come in many sizes.
class FontLibrary {
 public:
  struct Files {
    std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    /// For characters the main font lacks (Chinese, Japanese, Korean).
    std::string fallback = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
  };

  static FontLibrary& Get();
  ~FontLibrary();

  /// Uses other font files (closes the open ones).
  void SetFiles(const Files& files);
  const Files& files() const { return files_; }

  /// White text on transparency, lines broken at '\n' and, when wrapWidth > 0, between words
  /// (or between CJK characters) to stay within wrapWidth pixels. nullptr for empty text or
  /// when no font opens (logged once per file). The caller frees the surface.
  SDL_Surface* Render(const std::string& utf8, int pixelSize, bool bold, int wrapWidth,
                      HorizontalAlign align);
  /// The font that shows code point `cp`: the main one, else the fallback when it has the
  /// glyph; nullptr when no font opens.
  TTF_Font* FontFor(char32_t cp, bool bold, int pixelSize);

 private:
  FontLibrary() = default;
  TTF_Font* Open(const std::string& path, int pixelSize);
  void CloseAll();

  Files files_;
  bool ttfReady_ = false;
  bool ttfFailed_ = false;
  struct Open_ {
    TTF_Font* font;
    int size;
  };
  std::map<std::string, Open_> open_;
  std::set<std::string> failed_;
};

}  // namespace eng
