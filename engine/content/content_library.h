// Scenes and templates from JSON files under the content folder, built into the world.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/field_codec.h"
#include "engine/core/template.h"
#include "engine/core/world.h"

namespace eng {

/// Reads content/scenes/<Name>.json and content/templates/<name>.json. A file is one JSON
/// object; an object entry holds "name", "tag", "active", "position", "rotation" (z degrees or
/// [x, y, z]), "scale" (uniform or [x, y(, z)]), "components" (a list of {"$type": T, field:
/// value, ...}; the type's key starts with '$' so that no field name can take it), "children"
/// and "set" ({"child/path/Component.field": value}, the path relative to the entry's object and
/// empty for the object itself: one line per changed value); or it names a "template" and may
/// override the root's name, tag, active and placement, set "overrides" ({child path ("" for the
/// root): {component type: {field: value}}}) or "set", and add "components" and "children". A
/// template's root may itself name a template: it builds on that one the same way, and a chain
/// that comes back to itself is refused. A scene file is {"objects": [...]}, optionally with
/// "extends": a base scene (scenes/<folder>/<name>, built first into the same scene, so paths and
/// references reach its objects) and "set" ({"object/path/Component.field": value} from the
/// scene's roots). References are object paths: in a scene from a root object of the scene (then
/// from any loaded object), in a template relative to its root ("." is the root itself). Every
/// problem names the file, the object path and the field.
/// The deepest an object may sit below its scene root or template root, templates inside
/// templates counted; shipped content nests under a dozen levels.
inline constexpr std::size_t kMaxObjectDepth = 64;
/// The key of a component entry that names its type.
inline constexpr const char* kComponentTypeKey = "$type";

class ContentLibrary {
 public:
  explicit ContentLibrary(std::string contentDir);
  ~ContentLibrary();
  const std::string& dir() const { return dir_; }

  bool HasScene(const std::string& name) const;
  /// Builds the scene into the world. With runHooks false the objects are only made and
  /// filled (the content check), so no game code runs. Problems are logged and appended.
  bool BuildScene(World& world, const std::string& name, bool runHooks,
                  std::vector<std::string>* problems = nullptr);
  /// A loader for World::SetSceneLoader that builds scenes from this library.
  SceneLoader MakeSceneLoader();
  /// False, with the reason, when the scene's file or one of the base scenes it extends cannot
  /// be read as JSON (damaged, too large, too deep, unreadable).
  bool SceneReadable(const std::string& name, std::string& error);

  /// The template of that name (cached), or nullptr with `error` set.
  TemplateRef GetTemplate(const std::string& name, std::string& error);

  /// Asset kinds the content check loads file by file: every file in content/<folder> with
  /// one of the endings is asked for as that asset type (name "<folder>/<stem>").
  void AddCheckedAssetFolder(const std::string& folder, std::type_index type,
                             std::vector<std::string> endings);
  /// Loads every scene, template and checked asset without running game code; returns the
  /// list of problems (empty when the content is sound).
  std::vector<std::string> CheckAll(World& scratch);

  /// A parsed JSON file by path relative to the content folder (cached), or nullptr with error.
  const Json* LoadJson(const std::string& relPath, std::string& error);

 private:
  /// Builds scenes/<name>.json, which may sit in a folder (base scenes do).
  bool BuildSceneFile(World& world, const std::string& name, bool runHooks,
                      std::vector<std::string>* problems);
  friend class ContentBuilder;
  friend class JsonTemplate;
  struct CheckedFolder {
    std::string folder;
    std::type_index type;
    std::vector<std::string> endings;
  };
  std::string dir_;
  std::map<std::string, std::unique_ptr<Json>> json_;
  std::map<std::string, TemplateRef> templates_;
  std::vector<CheckedFolder> checkedFolders_;
  std::vector<std::string> buildStack_;  // templates being built, to catch a template inside itself
};

}  // namespace eng
