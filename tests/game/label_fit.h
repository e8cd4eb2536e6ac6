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

/// One per line, for a failure message.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

}  // namespace label_fit
