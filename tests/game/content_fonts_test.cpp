// The shipped fonts hold every character the content's text uses, in regular and in bold.
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "engine/ui/font_library.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Gathers the code points of every string value in the content's JSON files and checks that the
// shipped fonts have a glyph for each, regular and bold. Collect walks a document and passes its
// strings to Decode, which reads UTF-8 into one shared set.
void Decode(const std::string& s, std::set<char32_t>& out) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
    // The lead byte gives the top bits and later bytes add six each: C3 A9 gives 3, then 3 * 64 +
    // 0x29 = U+00E9.
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
    for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3f);
    // Control characters such as line breaks need no glyph.
    if (cp >= 0x20) out.insert(cp);
    i += len;
  }
}

void Collect(const Json& j, std::set<char32_t>& out) {
  if (j.is_string()) Decode(j.get<std::string>(), out);
  // Iterating an object yields its values, so keys are not collected.
  for (const Json& child : j.is_structured() ? j : Json::array()) Collect(child, out);
}

TEST(ContentFonts, EveryCharacterOfTheContentHasAGlyph) {
  const fs::path content = SKYBIRD_TEST_CONTENT_DIR;
  std::set<char32_t> used;
  for (const auto& entry : fs::recursive_directory_iterator(content)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    Collect(Json::parse(text.str()), used);
  }
  // Keeps a wrong or empty content folder from passing with nothing checked.
  ASSERT_GT(used.size(), 40u);

  eng::FontLibrary& fonts = eng::FontLibrary::Get();
  fonts.SetFiles(eng::FontLibrary::InFolder((content / "fonts").string()));
  std::string missing;
  for (bool bold : {false, true}) {
    for (char32_t cp : used) {
      TTF_Font* f = fonts.FontFor(cp, bold, 16);
      ASSERT_NE(f, nullptr) << "the shipped fonts do not open";
      if (TTF_GlyphIsProvided32(f, cp)) continue;
      char name[24];
      std::snprintf(name, sizeof name, " U+%04X%s", static_cast<unsigned>(cp),
                    bold ? " (bold)" : "");
      // Gathers all gaps so that one failure lists them together.
      missing += name;
    }
  }
  EXPECT_EQ(missing, "") << "no shipped font has these characters; rewrite the subsets with "
                            "`bash tools/setup.sh fonts`";
}

}  // namespace
