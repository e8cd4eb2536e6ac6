// Text layout over SDL_ttf: font fallback by glyph, word wrap, right-to-left runs, alignment.
#include "engine/ui/font_library.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/log.h"

#ifndef SKYBIRD_FONT_DIR
#define SKYBIRD_FONT_DIR "content/fonts"
#endif

namespace eng {
namespace {

struct Glyph {
  char32_t cp;
  std::size_t begin, end;  // bytes in the source text
  int level = 0;           // embedding level: even reads left to right, odd right to left
};

// UTF-8 to code points; a malformed byte reads as U+FFFD so bad text still shows something.
std::vector<Glyph> Decode(const std::string& s) {
  std::vector<Glyph> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      ok = (c >> 6) == 2;
      cp = (cp << 6) | (c & 0x3f);
    }
    if (!ok) {
      out.push_back({0xfffd, i, i + 1});
      ++i;
      continue;
    }
    out.push_back({cp, i, i + len});
    i += len;
  }
  return out;
}

bool IsSpace(char32_t cp) {
  return cp == ' ' || cp == '\t' || cp == 0x3000;
}
// Scripts written without spaces may break between any two characters.
bool BreaksAnywhere(char32_t cp) {
  return (cp >= 0x2e80 && cp <= 0x9fff) || (cp >= 0xac00 && cp <= 0xd7af) ||
         (cp >= 0xf900 && cp <= 0xfaff) || (cp >= 0xff00 && cp <= 0xffef);
}

// Characters a line may not begin with in Chinese and Japanese (closing punctuation, the
// prolonged sound mark, small kana): they stay on the line of the character before them.
bool NoLineStart(char32_t cp) {
  static constexpr char32_t kList[] = {
      0x3001, 0x3002, 0x3009, 0x300b, 0x300d, 0x300f, 0x3011, 0x3015, 0x301f, 0x30fb, 0x30fc,
      0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308e, 0x30a1,
      0x30a3, 0x30a5, 0x30a7, 0x30a9, 0x30c3, 0x30e3, 0x30e5, 0x30e7, 0x30ee, 0x30f5, 0x30f6,
      0xff01, 0xff09, 0xff0c, 0xff0e, 0xff1a, 0xff1b, 0xff1f, 0xff3d, 0xff5d, 0x201d, 0x2019,
      ',',    '.',    ':',    ';',    '!',    '?',    ')',    ']',    '}'};
  return std::find(std::begin(kList), std::end(kList), cp) != std::end(kList);
}

bool IsArabic(char32_t cp) {
  return (cp >= 0x0600 && cp <= 0x08ff) || (cp >= 0xfb50 && cp <= 0xfdff) ||
         (cp >= 0xfe70 && cp <= 0xfeff);
}
bool IsHebrew(char32_t cp) {
  return (cp >= 0x0590 && cp <= 0x05ff) || (cp >= 0xfb1d && cp <= 0xfb4f);
}

// The direction classes of the bidirectional algorithm, reduced to what labels hold: letters
// of right-to-left scripts, other letters, digits, and neutrals (spaces and punctuation).
enum class Dir { L, R, Digit, Neutral };

Dir Classify(char32_t cp) {
  if ((cp >= '0' && cp <= '9') || (cp >= 0x0660 && cp <= 0x0669) || (cp >= 0x06f0 && cp <= 0x06f9))
    return Dir::Digit;
  if (IsArabic(cp) || IsHebrew(cp)) return Dir::R;
  if (cp < 0x80) {
    const bool letter = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    return letter ? Dir::L : Dir::Neutral;
  }
  if ((cp >= 0xa0 && cp <= 0xbf) || cp == 0xd7 || cp == 0xf7 || (cp >= 0x2000 && cp <= 0x206f) ||
      cp == 0x3000)
    return Dir::Neutral;
  return Dir::L;
}

// Embedding levels of one paragraph: its direction is its first letter's; right-to-left
// letters sit at level 1, left-to-right letters at the paragraph's level (2 inside a
// right-to-left paragraph), digits at 2 unless a left-to-right letter leads them in a
// left-to-right paragraph, and neutrals take their neighbours' direction when both agree
// (digits count as right to left there), else the paragraph's.
void ResolveLevels(Glyph* g, std::size_t n) {
  std::vector<Dir> d(n);
  int base = 0;
  bool decided = false;
  for (std::size_t i = 0; i < n; ++i) {
    d[i] = Classify(g[i].cp);
    if (!decided && (d[i] == Dir::L || d[i] == Dir::R)) {
      base = d[i] == Dir::R ? 1 : 0;
      decided = true;
    }
  }
  const Dir sos = base ? Dir::R : Dir::L;
  Dir lastStrong = sos;
  for (std::size_t i = 0; i < n; ++i) {
    if (d[i] == Dir::L || d[i] == Dir::R) lastStrong = d[i];
    if (d[i] == Dir::Digit && lastStrong == Dir::L) d[i] = Dir::L;
  }
  auto strongOf = [](Dir x) { return x == Dir::Digit ? Dir::R : x; };
  for (std::size_t i = 0; i < n;) {
    if (d[i] != Dir::Neutral) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < n && d[j] == Dir::Neutral) ++j;
    const Dir before = i == 0 ? sos : strongOf(d[i - 1]);
    const Dir after = j == n ? sos : strongOf(d[j]);
    const Dir take = before == after ? before : sos;
    for (std::size_t k = i; k < j; ++k) d[k] = take;
    i = j;
  }
  for (std::size_t i = 0; i < n; ++i) {
    switch (d[i]) {
      case Dir::R:
        g[i].level = 1;
        break;
      case Dir::Digit:
        g[i].level = 2;
        break;
      default:
        g[i].level = base ? 2 : 0;
        break;
    }
  }
}

void ResolveLevels(std::vector<Glyph>& glyphs) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= glyphs.size(); ++i) {
    if (i == glyphs.size() || glyphs[i].cp == '\n') {
      ResolveLevels(glyphs.data() + start, i - start);
      start = i + 1;
    }
  }
}

struct Run {
  TTF_Font* font;
  std::string text;
  int level;
  const char* script;  // for shaping: "Arab", "Hebr", or "Zzzz" (let the font decide)
};
using Line = std::vector<Run>;

// Shaping reads the direction and script from the font, which runs share.
void Prepare(const Run& r) {
  TTF_SetFontDirection(r.font, r.level % 2 ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
  TTF_SetFontScriptName(r.font, r.script);
}

int RunWidth(const Run& r) {
  int w = 0, h = 0;
  if (!r.font || r.text.empty()) return 0;
  Prepare(r);
  TTF_SizeUTF8(r.font, r.text.c_str(), &w, &h);
  return w;
}

int LineWidth(const Line& l) {
  int w = 0;
  for (const Run& r : l) w += RunWidth(r);
  return w;
}

void Append(Line& line, const Run& run) {
  if (!line.empty()) {
    Run& last = line.back();
    if (last.font == run.font && last.level == run.level && last.script == run.script) {
      last.text += run.text;
      return;
    }
  }
  line.push_back(run);
}

const char* const kArabic = "Arab";
const char* const kHebrew = "Hebr";
const char* const kAnyScript = "Zzzz";

const char* ScriptOf(char32_t cp) {
  return IsArabic(cp) ? kArabic : IsHebrew(cp) ? kHebrew : kAnyScript;
}

// Left to right display order of a line's runs: every stretch at level k or above is reversed,
// from the highest level down to 1.
void ToDisplayOrder(Line& line) {
  int top = 0;
  for (const Run& r : line) top = std::max(top, r.level);
  for (int k = top; k >= 1; --k) {
    for (std::size_t i = 0; i < line.size();) {
      if (line[i].level < k) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < line.size() && line[j].level >= k) ++j;
      std::reverse(line.begin() + static_cast<std::ptrdiff_t>(i),
                   line.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
}

// Lays the white glyphs of RUN over OUT at (X, Y), adding their coverage to what is there.
// A run's picture is as tall as its font's line, and the Arabic font's line reaches far above
// and below the letters: copying it whole would clear the ink of the line above and below.
// SDL's own blending would darken the glyphs' edges on the clear picture, so coverage is
// added by hand ("over" for alpha; every pixel is white, so colour needs no work).
void AddInk(SDL_Surface* run, SDL_Surface* out, int x, int y) {
  SDL_Surface* src = run->format->format == SDL_PIXELFORMAT_ARGB8888
                         ? run
                         : SDL_ConvertSurfaceFormat(run, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!src) return;
  const int x0 = std::max(0, x), x1 = std::min(out->w, x + src->w);
  const int y0 = std::max(0, y), y1 = std::min(out->h, y + src->h);
  for (int py = y0; py < y1; ++py) {
    const auto* from = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(src->pixels) + (py - y) * src->pitch);
    auto* to = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                py * out->pitch);
    for (int px = x0; px < x1; ++px) {
      const std::uint32_t a = from[px - x] >> 24;
      if (a == 0) continue;
      const std::uint32_t b = to[px] >> 24;
      const std::uint32_t sum = a + (b * (255 - a) + 127) / 255;
      to[px] = (sum << 24) | 0x00ffffffu;
    }
  }
  if (src != run) SDL_FreeSurface(src);
}

}  // namespace

struct FontLibrary::Layout {
  std::vector<Line> lines;
  std::vector<int> widths;
  int width = 1, height = 1;
  int skip = 0, ascent = 0, top = 0;
};

FontLibrary::Files FontLibrary::InFolder(const std::string& dir) {
  Files f;
  f.regular = dir + "/DejaVuSans.ttf";
  f.bold = dir + "/DejaVuSans-Bold.ttf";
  f.fallback = {dir + "/NotoSansArabic-Regular.ttf", dir + "/NotoSansCJKsc-Regular.otf"};
  f.boldFallback = {dir + "/NotoSansArabic-Bold.ttf", dir + "/NotoSansCJKsc-Bold.otf"};
  return f;
}

FontLibrary::FontLibrary() : files_(InFolder(SKYBIRD_FONT_DIR)) {}

FontLibrary& FontLibrary::Get() {
  static FontLibrary lib;
  return lib;
}

FontLibrary::~FontLibrary() {
  CloseAll();
}

void FontLibrary::SetFiles(const Files& files) {
  CloseAll();
  files_ = files;
  failed_.clear();
  ++generation_;
}

bool FontLibrary::RetryMissing() {
  if (failed_.empty()) return false;
  failed_.clear();
  ++generation_;
  return true;
}

void FontLibrary::CloseAll() {
  if (TTF_WasInit())
    for (auto& [path, f] : open_) TTF_CloseFont(f.font);
  open_.clear();
}

TTF_Font* FontLibrary::Open(const std::string& path, int size) {
  if (!ttfReady_) {
    if (ttfFailed_) return nullptr;
    if (TTF_Init() != 0) {
      ttfFailed_ = true;
      Log::Error(std::string("ui: cannot start font rendering: ") + TTF_GetError());
      return nullptr;
    }
    ttfReady_ = true;
  }
  if (auto it = open_.find(path); it != open_.end()) {
    if (it->second.size != size && TTF_SetFontSize(it->second.font, size) == 0)
      it->second.size = size;
    return it->second.font;
  }
  if (failed_.count(path)) return nullptr;
  TTF_Font* f = TTF_OpenFont(path.c_str(), size);
  if (!f) {
    failed_.insert(path);
    Log::Error("ui: cannot open font '" + path + "': " + TTF_GetError());
    return nullptr;
  }
  open_[path] = {f, size};
  return f;
}

TTF_Font* FontLibrary::FontFor(char32_t cp, bool bold, int size) {
  TTF_Font* main = Open(bold ? files_.bold : files_.regular, size);
  if (!main && bold) main = Open(files_.regular, size);
  if (cp < 0x80 || (main && TTF_GlyphIsProvided32(main, cp))) return main;
  TTF_Font* any = main;
  auto search = [&](const std::vector<std::string>& paths) -> TTF_Font* {
    for (const std::string& path : paths) {
      TTF_Font* f = Open(path, size);
      if (!f) continue;
      if (!any) any = f;
      if (TTF_GlyphIsProvided32(f, cp)) return f;
    }
    return nullptr;
  };
  if (bold)
    if (TTF_Font* f = search(files_.boldFallback)) return f;
  if (TTF_Font* f = search(files_.fallback)) return f;
  return any;
}

bool FontLibrary::Lay(const std::string& utf8, int size, bool bold, int wrapWidth, Layout& out) {
  if (utf8.empty() || size <= 0) return false;
  std::vector<Glyph> glyphs = Decode(utf8);
  ResolveLevels(glyphs);

  // Tokens are words, runs of spaces, or single characters of scripts without spaces; lines
  // are filled greedily with them, in reading order.
  std::vector<Line>& lines = out.lines;
  lines.assign(1, Line());
  Line word;
  int lineWidth = 0;
  auto flushWord = [&] {
    if (word.empty()) return;
    const int w = LineWidth(word);
    if (wrapWidth > 0 && lineWidth > 0 && lineWidth + w > wrapWidth) {
      // Spaces at the end of a broken line are not drawn.
      while (!lines.back().empty()) {
        Run& last = lines.back().back();
        while (!last.text.empty() && last.text.back() == ' ') last.text.pop_back();
        if (!last.text.empty()) break;
        lines.back().pop_back();
      }
      lines.emplace_back();
      lineWidth = 0;
      const bool allSpace = std::all_of(word.begin(), word.end(), [](const Run& r) {
        return r.text.find_first_not_of(' ') == std::string::npos;
      });
      if (allSpace) {
        word.clear();
        return;
      }
    }
    for (const Run& r : word) Append(lines.back(), r);
    lineWidth += w;
    word.clear();
  };
  TTF_Font* main = FontFor('A', bold, size);
  if (!main) return false;
  out.skip = TTF_FontLineSkip(main);
  out.ascent = TTF_FontAscent(main);
  // Letters of the fallback fonts may reach higher or lower than the main font's lines (Arabic
  // marks, tall CJK): the picture grows to hold their ink. Their fonts' own ascents are far
  // larger than any letter here, and counting those would shrink such text for nothing.
  int high = out.ascent, low = -TTF_FontDescent(main);
  bool wordIsSpace = false;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    if (g.cp == '\n') {
      flushWord();
      lines.emplace_back();
      lineWidth = 0;
      continue;
    }
    if (g.cp == '\r') continue;
    const bool space = IsSpace(g.cp);
    if (space != wordIsSpace || (BreaksAnywhere(g.cp) && !NoLineStart(g.cp))) flushWord();
    wordIsSpace = space;
    TTF_Font* font = FontFor(g.cp, bold, size);
    if (!font) return false;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (font != main && !space &&
        TTF_GlyphMetrics32(font, g.cp, &minX, &maxX, &minY, &maxY, &advance) == 0) {
      high = std::max(high, maxY);
      low = std::max(low, -minY);
    }
    Append(word, {font, utf8.substr(g.begin, g.end - g.begin), g.level, ScriptOf(g.cp)});
    const bool gluedToNext = i + 1 < glyphs.size() && NoLineStart(glyphs[i + 1].cp);
    if (BreaksAnywhere(g.cp) && !gluedToNext) flushWord();
  }
  flushWord();

  out.widths.clear();
  out.width = 1;
  for (Line& l : lines) {
    ToDisplayOrder(l);
    out.widths.push_back(LineWidth(l));
    out.width = std::max(out.width, out.widths.back());
  }
  out.top = high - out.ascent;
  const int bottom = std::max(0, low + TTF_FontDescent(main));
  out.height = std::max(1, out.skip * static_cast<int>(lines.size()) + out.top + bottom);
  return true;
}

FontLibrary::Extent FontLibrary::Measure(const std::string& utf8, int size, bool bold,
                                         int wrapWidth) {
  Layout l;
  if (!Lay(utf8, size, bold, wrapWidth, l)) return {};
  return {l.width, l.height};
}

SDL_Surface* FontLibrary::Render(const std::string& utf8, int size, bool bold, int wrapWidth,
                                 HorizontalAlign align) {
  Layout l;
  if (!Lay(utf8, size, bold, wrapWidth, l)) return nullptr;
  SDL_Surface* out =
      SDL_CreateRGBSurfaceWithFormat(0, l.width, l.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
  const SDL_Color white{255, 255, 255, 255};
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    int x = align == HorizontalAlign::Left     ? 0
            : align == HorizontalAlign::Center ? (l.width - l.widths[i]) / 2
                                               : l.width - l.widths[i];
    const int baseline = l.top + static_cast<int>(i) * l.skip + l.ascent;
    for (const Run& r : l.lines[i]) {
      if (r.text.empty()) continue;
      Prepare(r);
      SDL_Surface* s = TTF_RenderUTF8_Blended(r.font, r.text.c_str(), white);
      if (!s) continue;
      // Runs of the fallback fonts share the main font's baseline.
      AddInk(s, out, x, baseline - TTF_FontAscent(r.font));
      x += s->w;
      SDL_FreeSurface(s);
    }
  }
  return out;
}

}  // namespace eng
