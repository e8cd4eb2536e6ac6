// The world: every live object, the loaded scene, the clocks and the frame loop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/subsystem.h"
#include "engine/core/template.h"
#include "engine/core/time.h"

namespace eng {

/// Where scenes come from (content files, or code in tests).
struct SceneLoader {
  using Has = std::function<bool(const std::string& scene)>;
  using Build = std::function<bool(World& world, const std::string& scene)>;
  using Readable = std::function<bool(const std::string& scene, std::string& error)>;
  SceneLoader() = default;
  /// A loader of two parts (tests build scenes in code, which can always be read) or three.
  SceneLoader(Has hasScene, Build buildScene, Readable readableScene = nullptr)
      : has(std::move(hasScene)), build(std::move(buildScene)), readable(std::move(readableScene)) {}
  /// True when a scene of that name can be built.
  std::function<bool(const std::string& scene)> has;
  /// Builds the scene's objects into the world (with World::CreateObjectForBuild and
  /// FinishBuild, in file order); false if it failed.
  std::function<bool(World& world, const std::string& scene)> build;
  /// Optional: false, with the reason, when the scene cannot be read at all (its file is no
  /// JSON this loader takes), so a load would build nothing of it.
  std::function<bool(const std::string& scene, std::string& error)> readable = nullptr;
};

/// Owns every object and runs the frame in a fixed order:
///  1 platform events and posted work, 2 start hooks, 3 physics steps (hooks, step, contacts, step
///  waits), 4 frame hooks, 5 frame waits then delayed calls then late-frame modules (tweens), 6
///  render, 7 end-of-frame waits, 8 removals, then a requested scene load.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world that singleton accessors search (the most recently made one that still exists).
  static World* Current();
  void MakeCurrent();

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  AssetLibrary& assets() { return assets_; }

  // --- Objects ---------------------------------------------------------------------------------
  /// Makes an empty active object (a root when parent is nullptr). Components added to it get
  /// their creation hooks at once.
  Object* CreateObject(const std::string& name, Object* parent = nullptr);
  /// Makes an object whose components' hooks wait until FinishBuild (content loading).
  Object* CreateObjectForBuild(const std::string& name, Object* parent);
  /// Ends a build: runs creation and enable hooks through the tree, in order.
  void FinishBuild(Object* root);
  /// Copies a template into the world; the copy's root is named "<template>(Clone)" and its
  /// creation hooks have run when this returns. nullptr (logged) if the template fails.
  Object* Instantiate(const TemplateRef& tmpl, Object* parent = nullptr);
  Object* Instantiate(const TemplateRef& tmpl, const Vec3& position, const Quat& rotation,
                      Object* parent = nullptr);

  /// Removes the object and its children at the end of this frame, or after `delay` seconds
  /// of game time.
  void Destroy(Object* object, float delay = 0);
  /// Removes the object now, hooks included; only outside a frame (tools, content checks).
  void DestroyImmediate(Object* object);
  /// Removes one component at the end of this frame.
  void Destroy(Component* component);
  /// Keeps a root object (and its children) across scene loads.
  void DontDestroyOnLoad(Object* object);

  const std::vector<Object*>& roots() const { return roots_; }
  /// Every live object, depth first in hierarchy order.
  std::vector<Object*> AllObjects(bool includeInactive = true) const;
  /// "A/B/C" from a root of any loaded scene; a single name finds the first object of that
  /// name anywhere (depth first). nullptr if none.
  Object* FindByPath(const std::string& path) const;
  /// First component of type T among live objects (active ones unless includeInactive).
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Object* o : AllObjects(includeInactive))
      if (o->activeInHierarchy() || includeInactive)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Object* o : AllObjects(includeInactive))
      for (auto* t : o->GetComponents<T>()) out.push_back(t);
    return out;
  }

  // --- Scenes ----------------------------------------------------------------------------------
  void SetSceneLoader(SceneLoader loader) { sceneLoader_ = std::move(loader); }
  /// True when the scene loader can build a scene of that name.
  bool HasScene(const std::string& name) const {
    return sceneLoader_.has && sceneLoader_.has(name);
  }
  /// Asks for a scene load; it happens at the end of this frame.
  void LoadScene(const std::string& name);
  /// Loads at once (start-up, tests); not from inside a frame. False if the scene is unknown.
  bool LoadSceneNow(const std::string& name);
  const std::string& activeSceneName() const { return activeScene_; }
  /// Called when a scene asked for cannot be read (SceneLoader::readable): the scene in place
  /// stays, and the handler decides where the run goes from there. Without one, it is logged.
  using UnreadableSceneHandler =
      std::function<void(const std::string& scene, const std::string& error)>;
  void SetUnreadableSceneHandler(UnreadableSceneHandler handler) {
    unreadableScene_ = std::move(handler);
  }
  /// Names the active scene without loading one: content checks build each scene into a
  /// scratch world, and rules that depend on the scene's name read it here.
  void SetActiveSceneName(std::string name) { activeScene_ = std::move(name); }
  const std::string& pendingSceneLoad() const { return pendingScene_; }

  // --- Frame -----------------------------------------------------------------------------------
  /// Runs one frame of `realDelta` seconds of real time.
  void Frame(double realDelta);
  bool inFrame() const { return inFrame_; }

  RoutineScheduler& routines() { return routines_; }
  /// Calls the named operation of `target` after `delay` seconds of game time.
  void Invoke(Component* target, const std::string& operation, float delay);
  void CancelInvoke(const Component* target);

  // --- Modules ---------------------------------------------------------------------------------
  template <class T>
  T* subsystem() const {
    auto it = subsystemIndex_.find(typeid(T));
    return it == subsystemIndex_.end() ? nullptr : static_cast<T*>(it->second);
  }
  /// The module of type T, made (with the world) on first use.
  template <class T>
  T& EnsureSubsystem() {
    if (T* s = subsystem<T>()) return *s;
    auto s = std::make_unique<T>(*this);
    T* raw = s.get();
    subsystems_.push_back(std::move(s));
    subsystemIndex_[typeid(T)] = raw;
    return *raw;
  }
  /// Reports the app going to the background (true) or coming back (false) to every component.
  void SendAppBackground(bool paused);

  /// Number of components whose hooks the frame calls (live ones).
  std::size_t componentCount() const;

 private:
  friend class Object;
  friend class Component;

  /// Components in creation order, nullptr where one was removed (compacted now and then).
  struct ComponentList {
    std::vector<Component*> items;
    std::size_t holes = 0;
  };
  /// Every component, and those whose class defines Update / FixedUpdate (ComponentHooks).
  enum ListId { kAllComponents, kUpdaters, kFixedUpdaters, kListCount };
  struct DelayedCall {
    Handle<Component> target;
    std::string operation;
    double due;
  };
  struct TimedRemoval {
    Handle<Object> object;
    double due;
  };

  Object* NewObject(const std::string& name, Object* parent, bool building);
  void RegisterComponent(Component* c);
  void Unregister(Component* c);  // takes a component out of every list of the frame
  void ActivateTree(Object* o);   // runs hooks for a tree that just became active
  void RunAwakeAndEnable(Component* c);
  void RunDisable(Component* c);
  void ComponentBecameInactive(Component* c);
  void RunStarts();
  void RunPhysics();
  void RunDelayedCalls();
  void ProcessRemovals();
  void RemoveNow(Object* o);
  void RemoveComponentNow(Component* c);
  void DoSceneLoad(const std::string& name);
  void CompactComponents();
  /// Calls `hook` on the started, active and enabled components of one list, in creation order;
  /// components that join the list meanwhile wait for the next pass.
  void RunHook(ListId list, void (Component::*hook)());

  Time time_;
  RoutineClock clock_;
  RoutineScheduler routines_{clock_};
  Random random_;
  AssetLibrary assets_;
  SceneLoader sceneLoader_;
  UnreadableSceneHandler unreadableScene_;
  std::string activeScene_;
  std::string pendingScene_;
  bool inFrame_ = false;
  double physicsAccumulator_ = 0;

  std::unordered_map<const Object*, std::unique_ptr<Object>> store_;
  std::vector<Object*> roots_;
  ComponentList lists_[kListCount];
  std::vector<Component*> pendingStarts_;
  std::vector<Object*> removals_;
  std::vector<Component*> componentRemovals_;
  std::vector<TimedRemoval> timedRemovals_;
  std::vector<DelayedCall> delayedCalls_;
  std::vector<std::unique_ptr<Subsystem>> subsystems_;
  std::unordered_map<std::type_index, Subsystem*> subsystemIndex_;
};

}  // namespace eng
