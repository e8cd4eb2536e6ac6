// Fonts for text labels (shipped with the content) and text rendered to surfaces.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace eng {

enum class HorizontalAlign { Left, Center, Right };

/// Process-wide font store. One open font per file, resized as needed, because labels come in
/// many sizes. Each character is drawn by the first font that has it: the main font, then the
/// fallbacks in order. Arabic and Hebrew are shaped right to left and lines that start with
/// them read right to left, with numbers and Latin words kept left to right inside them.
class FontLibrary {
 public:
  struct Files {
    std::string regular;
    std::string bold;
    /// Tried in order for characters the main font lacks (Arabic, Chinese, Japanese, Korean).
    std::vector<std::string> fallback;
    /// Tried before `fallback` for bold text.
    std::vector<std::string> boldFallback;
  };

  /// The game's fonts in DIR (the content's fonts/ folder): DejaVu Sans for Latin, Greek and
  /// Cyrillic, Noto Sans Arabic, and Noto Sans CJK for Chinese, Japanese and Korean; each in
  /// regular and bold, cut down to the characters the content uses (tools/fonts/subset.py).
  static Files InFolder(const std::string& dir);

  static FontLibrary& Get();
  ~FontLibrary();

  /// Uses other font files (closes the open ones).
  void SetFiles(const Files& files);
  const Files& files() const { return files_; }
  /// Opens again, when next asked for, the files that could not be opened: a font that comes
  /// after the game has started (the browser fetches the fallback fonts after the rest). True
  /// when there were any; then generation() changes, so texts drawn without them are redrawn.
  bool RetryMissing();
  /// Changes whenever the fonts that draw a text may have changed (other files, a retry):
  /// pictures and measures of text made under another generation are out of date.
  unsigned generation() const { return generation_; }

  /// White text on transparency, lines broken at '\n' and, when wrapWidth > 0, between words
  /// (or between CJK characters) to stay within wrapWidth pixels. nullptr for empty text or
  /// when no font opens (logged once per file). The caller frees the surface.
  SDL_Surface* Render(const std::string& utf8, int pixelSize, bool bold, int wrapWidth,
                      HorizontalAlign align);
  /// The size Render would give, without drawing: {0, 0} for empty text or no font.
  struct Extent {
    int w = 0, h = 0;
  };
  Extent Measure(const std::string& utf8, int pixelSize, bool bold, int wrapWidth);
  /// The font that shows code point `cp`: the main one, else the first fallback that has the
  /// glyph; nullptr when no font opens.
  TTF_Font* FontFor(char32_t cp, bool bold, int pixelSize);

 private:
  FontLibrary();
  TTF_Font* Open(const std::string& path, int pixelSize);
  void CloseAll();
  struct Layout;
  bool Lay(const std::string& utf8, int size, bool bold, int wrapWidth, Layout& out);

  Files files_;
  bool ttfReady_ = false;
  bool ttfFailed_ = false;
  struct Open_ {
    TTF_Font* font;
    int size;
  };
  std::map<std::string, Open_> open_;
  std::set<std::string> failed_;
  unsigned generation_ = 0;
};

}  // namespace eng
