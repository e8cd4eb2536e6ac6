// Text layout over SDL_ttf: font fallback by glyph, word wrap, line alignment.
#include "engine/ui/font_library.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <vector>

#include "engine/core/log.h"

namespace eng {
namespace {

struct Glyph {
  char32_t cp;
  std::size_t begin, end;  // bytes in the source text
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

struct Run {
  TTF_Font* font;
  std::string text;
};
using Line = std::vector<Run>;

int RunWidth(const Run& r) {
  int w = 0, h = 0;
  if (r.font && !r.text.empty()) TTF_SizeUTF8(r.font, r.text.c_str(), &w, &h);
  return w;
}

int LineWidth(const Line& l) {
  int w = 0;
  for (const Run& r : l) w += RunWidth(r);
  return w;
}

void Append(Line& line, TTF_Font* font, const std::string& bytes) {
  if (!line.empty() && line.back().font == font)
    line.back().text += bytes;
  else
    line.push_back({font, bytes});
}

}  // namespace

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
  TTF_Font* fallback = Open(files_.fallback, size);
  if (fallback && TTF_GlyphIsProvided32(fallback, cp)) return fallback;
  return main ? main : fallback;
}

SDL_Surface* FontLibrary::Render(const std::string& utf8, int size, bool bold, int wrapWidth,
                                 HorizontalAlign align) {
  if (utf8.empty() || size <= 0) return nullptr;
  const std::vector<Glyph> glyphs = Decode(utf8);

  // Tokens are words, runs of spaces, or single characters of scripts without spaces; lines
  // are filled greedily with them.
  std::vector<Line> lines(1);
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
    for (Run& r : word) Append(lines.back(), r.font, r.text);
    lineWidth += w;
    word.clear();
  };
  bool wordIsSpace = false;
  for (const Glyph& g : glyphs) {
    if (g.cp == '\n') {
      flushWord();
      lines.emplace_back();
      lineWidth = 0;
      continue;
    }
    if (g.cp == '\r') continue;
    const bool space = IsSpace(g.cp);
    if (space != wordIsSpace || BreaksAnywhere(g.cp)) flushWord();
    wordIsSpace = space;
    TTF_Font* font = FontFor(g.cp, bold, size);
    if (!font) return nullptr;
    Append(word, font, utf8.substr(g.begin, g.end - g.begin));
    if (BreaksAnywhere(g.cp)) flushWord();
  }
  flushWord();

  TTF_Font* main = FontFor('A', bold, size);
  const int skip = TTF_FontLineSkip(main);
  const int ascent = TTF_FontAscent(main);
  int width = 1;
  std::vector<int> widths;
  for (const Line& l : lines) {
    widths.push_back(LineWidth(l));
    width = std::max(width, widths.back());
  }
  const int height = std::max(1, skip * static_cast<int>(lines.size()));
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
  const SDL_Color white{255, 255, 255, 255};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int x = align == HorizontalAlign::Left     ? 0
            : align == HorizontalAlign::Center ? (width - widths[i]) / 2
                                               : width - widths[i];
    for (const Run& r : lines[i]) {
      if (r.text.empty()) continue;
      SDL_Surface* s = TTF_RenderUTF8_Blended(r.font, r.text.c_str(), white);
      if (!s) continue;
      // Runs of the fallback font share the main font's baseline.
      SDL_Rect at{x, static_cast<int>(i) * skip + ascent - TTF_FontAscent(r.font), s->w, s->h};
      // Copy, not blend: blending onto the clear surface would darken the glyphs' edges.
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
      SDL_BlitSurface(s, nullptr, out, &at);
      x += s->w;
      SDL_FreeSurface(s);
    }
  }
  return out;
}

}  // namespace eng
