// Whether the translated labels under an object fit their boxes in every language.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "game/menu/localization.h"

namespace label_fit {

/// Every language's words of a label, by the name of their field.
inline std::vector<std::pair<const char*, const std::string*>> Words(
    const skybird::Localization& l) {
  return {{"UA", &l.UA},   {"RU", &l.RU},   {"ENG", &l.ENG}, {"ESP", &l.ESP}, {"POR", &l.POR},
          {"ARA", &l.ARA}, {"GER", &l.GER}, {"JPN", &l.JPN}, {"CHN", &l.CHN}, {"FR", &l.FR},
          {"NOR", &l.NOR}, {"TUR", &l.TUR}, {"IND", &l.IND}, {"PL", &l.PL},   {"ITA", &l.ITA},
          {"CHE", &l.CHE}, {"SLO", &l.SLO}, {"SLK", &l.SLK}, {"KOR", &l.KOR}};
}

/// "path LANGUAGE: words" for each translated label under ROOT, shown or hidden, whose words in
/// a language reach outside its box, drawn as the label draws them (best fit included), in a
/// 1280 x 720 picture and in one twice as large. COUNT, when given, counts the words measured.
inline std::vector<std::string> Overflowing(eng::Object& root, int* count = nullptr) {
  std::vector<skybird::Localization*> labels;
  root.GetComponentsInChildren(labels, true);
  std::vector<std::string> out;
  for (const skybird::Localization* l : labels) {
    auto* text = l->object().GetComponent<eng::Text>();
    if (!text) continue;  // words kept for code to format, not a label
    const std::optional<eng::UiFrame> frame = eng::UiLayout::FrameOf(l->object());
    if (!frame) {
      out.push_back(l->object().path() + ": not under a canvas");
      continue;
    }
    // A translated label fits its words to its box once it starts (a hidden one when its
    // window first opens).
    const bool fitted = text->bestFit;
    text->bestFit = true;
    for (const auto& [language, words] : Words(*l)) {
      if (words->empty()) continue;
      if (count) ++*count;
      for (const float scale : {1.f, 2.f})
        if (!text->Fits(*words, *frame, scale)) {
          const eng::Vec2 drawn = text->DrawnSize(*words, *frame, scale);
          out.push_back(l->object().path() + " " + language + " (" + std::to_string(drawn.x) +
                        " x " + std::to_string(drawn.y) + " in " +
                        std::to_string(frame->size().x) + " x " +
                        std::to_string(frame->size().y) + "): " + *words);
          break;
        }
    }
    text->bestFit = fitted;
  }
  return out;
}

/// Game pixels a letter must have to be read on the smallest screen the game is made for: a
/// phone held landscape, 390 CSS pixels tall, where the 720-pixel view is drawn at 0.54 and 12
/// CSS pixels are the least a player reads without strain.
inline constexpr float kLeastLetterPixels = 12.0f * 720 / 390;

/// "path LANGUAGE: size" for each label under ROOT, shown or hidden, drawn (best fit included)
/// with letters smaller than LEAST game pixels: a translated label in every language, any
/// other as its text stands. COUNT, when given, counts the words measured.
inline std::vector<std::string> TooSmall(eng::Object& root, float least = kLeastLetterPixels,
                                         int* count = nullptr) {
  std::vector<eng::Text*> texts;
  root.GetComponentsInChildren(texts, true);
  std::vector<std::string> out;
  for (eng::Text* text : texts) {
    const std::optional<eng::UiFrame> frame = eng::UiLayout::FrameOf(text->object());
    if (!frame) continue;  // not laid out on screen
    std::vector<std::pair<const char*, std::string>> words;
    const bool fitted = text->bestFit;
    if (const auto* l = text->object().GetComponent<skybird::Localization>()) {
      text->bestFit = true;  // as the label does once it starts (see Overflowing)
      for (const auto& [language, w] : Words(*l)) words.emplace_back(language, *w);
    } else {
      words.emplace_back("", text->text);
    }
    // The smallest language is the one named.
    float smallest = least;
    std::string worst;
    for (const auto& [language, w] : words) {
      if (w.empty()) continue;
      if (count) ++*count;
      const float size = text->DrawnLetterSize(w, *frame);
      if (size + 1e-3f < smallest) {
        smallest = size;
        worst = text->object().path() + (*language ? " " : "") + language + " (" +
                std::to_string(size) + " px): " + w;
      }
    }
    if (!worst.empty()) out.push_back(worst);
    text->bestFit = fitted;
  }
  return out;
}

/// One per line, for a failure message.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

}  // namespace label_fit
