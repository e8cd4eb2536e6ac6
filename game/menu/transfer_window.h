// The windows of a profile that moves between devices: the code to type elsewhere, the keypad
// that takes one, and the question before the progress here is replaced.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"
#include "game/menu/localization.h"

namespace skybird {

/// Opened from the account and privacy window's rows. One panel shows at a time, and every
/// frame it shows what ProfileTransfer says: the panel for its state, the status line named by
/// its state or failure (the children of each panel's "Status" are named so), the code and its
/// time, the
/// typed digits, and what each side has. The keypad's keys carry their keyboard digits too.
class TransferWindow : public eng::Component {
 public:
  eng::Handle<eng::Object> savePanel;
  eng::Handle<eng::Object> enterPanel;
  eng::Handle<eng::Object> confirmPanel;
  /// The code in groups of four digits, and the time it still works ("9:41") with the words
  /// around the code, shown while it is good.
  std::vector<eng::Handle<eng::Text>> codeGroups;
  eng::Handle<eng::Object> validRow;
  eng::Handle<eng::Text> timeLeft;
  /// The words beside the time ("WORKS FOR"): before it as the language reads, so on its
  /// right in a right-to-left language.
  eng::Handle<Localization> validCaption;
  /// One label per digit of a code: those typed so far, the missing ones as "_".
  std::vector<eng::Handle<eng::Text>> typed;
  /// What each side has: stars, coins and birds here and on the account.
  eng::Handle<eng::Text> localStars, localCoins, localBirds, offerStars, offerCoins, offerBirds;

  void Update() override;

  /// Saves the profile and shows its code.
  void OpenSave();
  /// Shows the keypad.
  void OpenEnter();
  /// The keypad's keys.
  void Digit(int digit);
  void Erase();
  void Submit();
  /// The question's answers.
  void Replace();
  void Keep();
  void Close();

  /// The status line shown now (a child name of `status`), "" for none.
  std::string StatusKey() const;

  static void Describe(eng::TypeBuilder<TransferWindow>& t);

 private:
  /// The words and the time in the order the language reads.
  void PlaceCaption();
  /// Which panel the window shows: "save" or "enter" (the question shows over "enter").
  std::string mode_ = "save";
};

}  // namespace skybird
