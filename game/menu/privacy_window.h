// The account and privacy window: what the game sends, whether it sends statistics of play,
// and the deletion of the player's data on the server.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "platform/backend/backend_client.h"

namespace eng {
class Object;
}

namespace skybird {

class Localization;

/// Opened from the settings window (it lives inside it, so it goes wherever the settings go:
/// the menu and the level's pause window). Its close control and a back press go back to the
/// settings. The choices live in the profile; this window only changes them and shows them.
/// "DELETE MY DATA" asks first (the confirmation window), then has the backend delete the
/// account and shows where that stands: deleting, waiting for the server, done or failed. A
/// deletion still waiting from an earlier run shows when the window opens, and its end too.
class PrivacyWindow : public eng::Component {
 public:
  /// The switch that lets statistics of play be sent.
  eng::Handle<eng::Toggle> statistics;
  /// The question before the deletion, hidden until asked.
  eng::Handle<eng::Object> confirm;
  /// Where the deletion stands, in the words below; empty while none is asked for.
  eng::Handle<eng::Text> status;
  eng::Handle<Localization> deletingWords;
  eng::Handle<Localization> waitingWords;
  eng::Handle<Localization> doneWords;
  eng::Handle<Localization> failedWords;

  /// What the status line shows.
  enum class Deletion { None, Deleting, Waiting, Done, Failed };
  Deletion deletion() const { return deletion_; }

  /// Shows the window with controls that match the profile, and follows a deletion kept from
  /// before.
  void Open();
  /// Sets every control from the profile.
  void UpdateValues();
  void OnStatistics(bool on);
  /// DELETE MY DATA: asks first.
  void OnDeleteData();
  /// The question's answers.
  void OnConfirmDelete();
  void OnCancelDelete();

  void CheckContent(std::vector<std::string>& problems) const override;
  static void Describe(eng::TypeBuilder<PrivacyWindow>& t);

 private:
  void Show(Deletion state);
  void Follow(bool followOnly);
  void Heard(platform::AccountDeletion state);

  Deletion deletion_ = Deletion::None;
  /// The same, by name, for dumps and scripts: "none", "deleting", "waiting", "done", "failed".
  std::string deletionName_ = "none";
};

}  // namespace skybird
