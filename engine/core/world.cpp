// The frame loop, object lifetimes and scene loads.
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/core/type_registry.h"

namespace eng {

namespace {
// Does not own the world it points to. It is null before the first world is made and again after
// the last one is gone.
World* gCurrent = nullptr;
// A function-local static is built on the first call, so a world made while another source file's
// statics are being initialised still finds the list ready. Worlds stay in creation order, which
// the destructor uses to pick a successor.
std::vector<World*>& AllWorlds() {
  static std::vector<World*> worlds;
  return worlds;
}
// Sums of many small steps can land a hair short of a due time. This slack lets a physics step,
// delayed call or timed removal run now and not a whole frame later.
constexpr double kTimeEps = 1e-9;
}  // namespace

World::World() {
  AllWorlds().push_back(this);
  gCurrent = this;
}

World::~World() {
  // Every component gets its disable and destroy hooks, as at a scene load.
  inFrame_ = true;
  // Walks a copy because RemoveNow erases each root from roots_. With inFrame_ set, a destroy hook
  // that calls DestroyImmediate only queues the object, so nothing is freed under this loop.
  for (Object* r : std::vector<Object*>(roots_)) RemoveNow(r);
  routines_.Clear();
  // Modules go in the order they were added; none may call another from its destructor.
  subsystems_.clear();
  std::erase(AllWorlds(), this);
  // With worlds A, B and C made in that order, destroying C while it is current makes B current.
  // Destroying a world that is not current changes nothing here.
  if (gCurrent == this) gCurrent = AllWorlds().empty() ? nullptr : AllWorlds().back();
}

World* World::Current() {
  return gCurrent;
}
void World::MakeCurrent() {
  gCurrent = this;
}

// --- Objects -------------------------------------------------------------------------------------

Object* World::NewObject(const std::string& name, Object* parent, bool building) {
  // store_ holds the only owning pointer. parent_, children_ and roots_ are plain pointers, valid
  // until RemoveNow erases the object from store_.
  auto owned = std::make_unique<Object>(*this, name);
  Object* o = owned.get();
  store_.emplace(o, std::move(owned));
  // A child added under a tree still being built joins that build, even through CreateObject, so
  // its hooks cannot run ahead of its parent's.
  o->building_ = building || (parent && parent->building_);
  o->parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(o);
  if (!o->building_) o->activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
  return o;
}

Object* World::CreateObject(const std::string& name, Object* parent) {
  return NewObject(name, parent, false);
}

Object* World::CreateObjectForBuild(const std::string& name, Object* parent) {
  return NewObject(name, parent, true);
}

// The first pass clears building_ and marks the whole tree inactive, and only then does
// RefreshActive run. Hooks therefore never meet a half-built object in the tree, and activation
// starts from one known state. The order of the first pass does not matter, since it calls no
// hooks.
void World::FinishBuild(Object* root) {
  if (!root) return;
  std::vector<Object*> stack{root};
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    o->building_ = false;
    o->activeInHierarchy_ = false;
    for (Object* c : o->children_) stack.push_back(c);
  }
  root->RefreshActive(root->parent_ ? root->parent_->activeInHierarchy_ : true);
}

Object* World::Instantiate(const TemplateRef& tmpl, Object* parent) {
  if (!tmpl) {
    Log::Error("cannot copy a missing template");
    return nullptr;
  }
  Object* o = tmpl->Build(*this, parent);
  if (!o) return nullptr;
  // Renamed before FinishBuild, so creation hooks already read the final name: a template "Coin"
  // gives "Coin(Clone)".
  o->setName(tmpl->name() + "(Clone)");
  FinishBuild(o);
  return o;
}

Object* World::Instantiate(const TemplateRef& tmpl, const Vec3& position, const Quat& rotation,
                           Object* parent) {
  if (!tmpl) {
    Log::Error("cannot copy a missing template");
    return nullptr;
  }
  Object* o = tmpl->Build(*this, parent);
  if (!o) return nullptr;
  o->setName(tmpl->name() + "(Clone)");
  // Placed before the hooks run, so creation hooks see where the copy is.
  o->transform().setPosition(position);
  o->transform().setRotation(rotation);
  FinishBuild(o);
  return o;
}

void World::Destroy(Object* object, float delay) {
  if (!object || object->removalPending_) return;
  if (delay > 0) {
    // The delayed request keeps a handle, not a pointer, because the object may be gone before it
    // is due. removalPending_ stays false, so a later call without delay still removes the object
    // sooner. At game time 10, a delay of 2 is due at 12.
    timedRemovals_.push_back({Handle<Object>(object), time_.time + delay});
    return;
  }
  object->removalPending_ = true;
  removals_.push_back(object);
}

void World::DestroyImmediate(Object* object) {
  // The lookup in store_ compares the pointer without reading through it, so an object already
  // removed is turned away before any of its fields are touched.
  if (!object || !store_.count(object)) return;
  if (inFrame_) {
    Destroy(object);
    return;
  }
  RemoveNow(object);
}

void World::Destroy(Component* component) {
  if (!component || component->removed_) return;
  // Only queues the component. ProcessRemovals does the work, and the search below keeps a second
  // request from queueing it twice.
  component->removalAsked_ = true;
  if (std::find(componentRemovals_.begin(), componentRemovals_.end(), component) ==
      componentRemovals_.end())
    componentRemovals_.push_back(component);
}

void World::DontDestroyOnLoad(Object* object) {
  if (!object) return;
  while (object->parent_) object = object->parent_;
  // A scene load checks this flag on roots only, which is why the loop above climbs to the top.
  // Marking a child therefore keeps its whole tree.
  object->keepAcrossLoads_ = true;
}

std::vector<Object*> World::AllObjects(bool includeInactive) const {
  std::vector<Object*> out;
  out.reserve(store_.size());
  // Pushing in reverse makes the stack pop in hierarchy order. Roots A and B, where A has children
  // a1 and a2, come out as A, a1, a2, B.
  std::vector<Object*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    // Skipping an inactive object also skips everything below it, because its children are never
    // pushed.
    if (!includeInactive && !o->activeInHierarchy()) continue;
    out.push_back(o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

Object* World::FindByPath(const std::string& path) const {
  if (path.empty()) return nullptr;
  const std::vector<std::string> parts = SplitPath(path);
  if (parts.size() == 1) {
    for (Object* o : AllObjects(true))
      if (o->name() == path) return o;
    return nullptr;
  }
  // Several roots may share a name, so a failed descent moves on to the next one. For "A/B", a
  // first root A without a child B does not end the search.
  for (Object* root : roots_) {
    if (root->name() != parts[0]) continue;
    Object* o = root;
    for (std::size_t i = 1; o && i < parts.size(); ++i) o = o->FindChild(parts[i]);
    if (o) return o;
  }
  return nullptr;
}

// --- Components
// ------------------------------------------------------------------------------------

void World::RegisterComponent(Component* c) {
  const bool in[kListCount] = {true, (c->hooks_ & kHookUpdate) != 0,
                               (c->hooks_ & kHookFixedUpdate) != 0};
  for (int l = 0; l < kListCount; ++l) {
    if (!in[l]) continue;
    // The stored index lets Unregister find the entry without a search. CompactComponents must
    // rewrite it whenever entries move.
    c->listIndex_[l] = lists_[l].items.size();
    lists_[l].items.push_back(c);
  }
}

void World::Unregister(Component* c) {
  c->removed_ = true;
  routines_.StopOwnedBy(c);
  CancelInvoke(c);
  for (std::size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->ComponentRemoved(*c);
  for (int l = 0; l < kListCount; ++l) {
    ComponentList& list = lists_[l];
    const std::size_t at = c->listIndex_[l];
    // The index means something only for lists the component joined, so the entry is compared
    // before it is cleared. Leaving nullptr in place, instead of erasing, keeps the positions
    // steady for a loop now walking the list.
    if (at < list.items.size() && list.items[at] == c) {
      list.items[at] = nullptr;
      ++list.holes;
    }
  }
  // The component is about to be freed, so no queue may still hold its pointer. This also drops a
  // removal request made again from its own OnDestroy.
  std::erase(pendingStarts_, c);
  std::erase(componentRemovals_, c);
}

std::size_t World::componentCount() const {
  return lists_[kAllComponents].items.size() - lists_[kAllComponents].holes;
}

void World::RunAwakeAndEnable(Component* c) {
  if (!c->awoken_) {
    // Set before the call, so an Awake that leads back here does not run a second time. The flags
    // for enable, disable and destroy follow the same rule.
    c->awoken_ = true;
    c->Awake();
  }
  // Awake may have disabled it, deactivated the object or asked for its removal.
  if (c->enabled_ && c->object_->activeInHierarchy() && !c->enabledHookRan_) {
    c->enabledHookRan_ = true;
    c->OnEnable();
    // A component disabled and enabled again before its first Start can be queued twice. RunStarts
    // skips the second entry because started_ is set by then.
    if (!c->started_) pendingStarts_.push_back(c);
  }
}

void World::RunDisable(Component* c) {
  if (c->enabledHookRan_) {
    c->enabledHookRan_ = false;
    c->OnDisable();
  }
}

void World::ComponentBecameInactive(Component* c) {
  RunDisable(c);
  // Routines belong to an active object; deactivating the object ends them.
  routines_.StopOwnedBy(c);
}

void World::RunStarts() {
  if (pendingStarts_.empty()) return;
  std::vector<Component*> batch;
  // Swapping the queue out lets Start hooks add to pendingStarts_ without disturbing this loop.
  // Those additions are handled by the recursive call below, and the inactive ones go back only
  // afterwards, or the recursion would never end.
  batch.swap(pendingStarts_);
  std::vector<Component*> waiting;
  for (Component* c : batch) {
    if (c->started_) continue;
    if (!c->isActiveAndEnabled()) {
      waiting.push_back(c);  // starts once it is active and enabled again
      continue;
    }
    c->started_ = true;
    c->Start();
  }
  // Starts made by Start hooks themselves run in this same phase.
  if (!pendingStarts_.empty()) {
    RunStarts();
  }
  pendingStarts_.insert(pendingStarts_.end(), waiting.begin(), waiting.end());
}

// --- Frame
// -------------------------------------------------------------------------------------------

void World::Frame(double realDelta) {
  // A hook that calls Frame gets no nested frame.
  if (inFrame_) return;
  inFrame_ = true;
  if (realDelta < 0) realDelta = 0;
  time_.frameCount++;
  time_.unscaledDeltaTime = static_cast<float>(realDelta);
  // The cap applies before the scale, and only to game time. If the cap were 0.1 s, a 2 s stall at
  // scale 0.5 would move game time by 0.05 s, while unscaledDeltaTime and realTime still take the
  // full 2 s.
  time_.deltaTime = std::min(static_cast<float>(realDelta), Time::kMaxFrameTime) * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.realTime += realDelta;
  clock_.frame = time_.frameCount;
  clock_.gameTime = time_.time;
  clock_.realTime = time_.realTime;

  // 1: platform events (by index: a hook may add a module), then answers of background services.
  for (std::size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->PlatformEvents(*this);
  MainThreadDispatcher::Get().Drain();
  RunStarts();   // 2
  RunPhysics();  // 3

  RunHook(kUpdaters, &Component::Update);  // 4

  routines_.ResumeFrameWaits();  // 5
  RunDelayedCalls();
  for (std::size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->LateFrame(*this);

  for (std::size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->Render(*this);  // 6

  clock_.endOfFramePass++;  // 7
  routines_.ResumeEndOfFrameWaits();

  ProcessRemovals();  // 8
  if (!pendingScene_.empty()) {
    std::string scene;
    // Emptied before the load, so a hook that asks for another scene during it leaves a fresh
    // request for the next frame.
    scene.swap(pendingScene_);
    DoSceneLoad(scene);
  }
  inFrame_ = false;
}

void World::RunPhysics() {
  physicsAccumulator_ += time_.deltaTime;
  const float frameDelta = time_.deltaTime;
  // Leftover time carries over to later frames. If the step were 0.02 s, a 0.05 s frame would run
  // two steps and keep 0.01 s. The scale is read on each pass, so a hook that sets it to zero
  // stops further steps at once.
  while (physicsAccumulator_ + kTimeEps >= Time::kFixedDeltaTime && time_.timeScale > 0) {
    physicsAccumulator_ -= Time::kFixedDeltaTime;
    time_.inFixedStep = true;
    // Hooks, modules and step waits all see the fixed step as deltaTime. The frame's own value
    // returns after each step.
    time_.deltaTime = Time::kFixedDeltaTime;
    RunHook(kFixedUpdaters, &Component::FixedUpdate);
    for (std::size_t i = 0; i < subsystems_.size(); ++i)
      subsystems_[i]->PhysicsStep(*this, Time::kFixedDeltaTime);
    time_.physicsSteps++;
    clock_.physicsStep = time_.physicsSteps;
    routines_.ResumePhysicsWaits();
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
  }
  // The slack can admit a step slightly early and leave a tiny negative remainder, which is
  // dropped here.
  if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;
}

void World::RunHook(ListId list, void (Component::*hook)()) {
  // By index, with the length taken first: a hook may add components (they wait for their
  // Start anyway) and so grow the list under the loop.
  const std::vector<Component*>& items = lists_[list].items;
  const std::size_t n = items.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = items[i];
    if (c && c->started_ && c->enabled_ && c->object_ && c->object_->activeInHierarchy_)
      (c->*hook)();
  }
}

void World::Invoke(Component* target, const std::string& operation, float delay) {
  if (!target) return;
  // A negative delay counts as zero. A zero-delay call made in Update runs later in the same
  // frame, while one made by a delayed call waits for the next.
  delayedCalls_.push_back(
      {Handle<Component>(target), operation, time_.time + std::max(0.0f, delay)});
}

void World::CancelInvoke(const Component* target) {
  std::erase_if(delayedCalls_, [&](const DelayedCall& d) { return d.target.get() == target; });
}

void World::RunDelayedCalls() {
  // Due calls move out of delayedCalls_ first, since the operations may themselves call Invoke or
  // CancelInvoke. The stable sort runs them by due time, and equal times keep their request order.
  std::vector<DelayedCall> due;
  std::erase_if(delayedCalls_, [&](DelayedCall& d) {
    if (time_.time + kTimeEps < d.due) return false;
    due.push_back(std::move(d));
    return true;
  });
  std::stable_sort(due.begin(), due.end(),
                   [](const DelayedCall& a, const DelayedCall& b) { return a.due < b.due; });
  for (auto& d : due) {
    Component* c = d.target.get();
    if (!c) continue;
    const OperationInfo* op = c->type() ? c->type()->operation(d.operation) : nullptr;
    if (!op) {
      Log::Warning("delayed call: '" + c->object().name() + "' has no operation '" + d.operation +
                   "'");
      continue;
    }
    PlainReader reader;
    // The empty array means a delayed operation is called without arguments.
    op->call(*c, Json::array(), reader);
  }
}

void World::SendAppBackground(bool paused) {
  for (std::size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->AppBackground(*this, paused);
  const std::vector<Component*>& all = lists_[kAllComponents].items;
  const std::size_t n = all.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = all[i];
    // started_ is not checked, so a component still waiting for its Start is told as well.
    if (c && c->isActiveAndEnabled()) c->OnAppBackground(paused);
  }
}

// --- Removal and scene loads
// -----------------------------------------------------------------------

void World::ProcessRemovals() {
  // Destroy only queues here, so timedRemovals_ does not change under the loop. The erase that
  // follows drops entries just queued and those whose object went some other way.
  for (auto& t : timedRemovals_)
    if (t.object.alive() && time_.time + kTimeEps >= t.due) Destroy(t.object.get());
  std::erase_if(timedRemovals_, [&](const TimedRemoval& t) {
    return !t.object.alive() || t.object->removalPending_;
  });

  // OnDestroy hooks may ask for more removals; keep going until none are left.
  while (!removals_.empty() || !componentRemovals_.empty()) {
    std::vector<Component*> comps;
    comps.swap(componentRemovals_);
    // A component whose object went in an earlier round was taken off this list then.
    for (std::size_t i = 0; i < comps.size(); ++i) RemoveComponentNow(comps[i]);
    std::vector<Object*> batch;
    batch.swap(removals_);
    // Removing a parent takes its children with it, so a child queued in the same batch may
    // already be gone. The lookup skips it.
    for (Object* o : batch)
      if (store_.count(o)) RemoveNow(o);
  }
  CompactComponents();
}

void World::RemoveComponentNow(Component* c) {
  Object* o = c->object_;
  RunDisable(c);
  if (!c->destroyHookRan_ && c->awoken_) {
    c->destroyHookRan_ = true;
    c->OnDestroy();
  }
  Unregister(c);
  std::erase_if(o->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
}

void World::RemoveNow(Object* o) {
  // Children go first, so a parent's OnDestroy never sees a half-removed child.
  for (Object* child : std::vector<Object*>(o->children_)) RemoveNow(child);
  // Every component on the object is disabled before the first OnDestroy runs, and all of them are
  // unregistered before store_ frees the object together with them.
  for (std::size_t i = 0; i < o->components_.size(); ++i) RunDisable(o->components_[i].get());
  for (std::size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (!c->destroyHookRan_ && c->awoken_) {
      c->destroyHookRan_ = true;
      c->OnDestroy();
    }
  }
  for (auto& up : o->components_) Unregister(up.get());
  std::erase(o->parent_ ? o->parent_->children_ : roots_, o);
  std::erase(removals_, o);
  store_.erase(o);
}

void World::CompactComponents() {
  for (int l = 0; l < kListCount; ++l) {
    ComponentList& list = lists_[l];
    // Compacts only with at least 256 holes that fill half the list. 256 holes in 600 entries
    // stay, while 256 in 500 leave 244 entries.
    if (list.holes < 256 || list.holes * 2 < list.items.size()) continue;
    std::erase(list.items, nullptr);
    for (std::size_t i = 0; i < list.items.size(); ++i) list.items[i]->listIndex_[l] = i;
    list.holes = 0;
  }
}

void World::LoadScene(const std::string& name) {
  // A later request in the same frame replaces an earlier one, and the name is checked only when
  // the load runs.
  pendingScene_ = name;
}

bool World::LoadSceneNow(const std::string& name) {
  if (inFrame_) {
    LoadScene(name);
    return true;
  }
  if (!sceneLoader_.has || !sceneLoader_.has(name)) {
    Log::Error("no scene named '" + name + "'");
    return false;
  }
  // Hooks run by the load see a frame in progress, so a nested LoadSceneNow turns into a request
  // for later.
  inFrame_ = true;
  ProcessRemovals();
  DoSceneLoad(name);
  inFrame_ = false;
  return true;
}

void World::DoSceneLoad(const std::string& name) {
  if (!sceneLoader_.has || !sceneLoader_.has(name)) {
    // The current scene stays: loading nothing would leave the player on an empty screen.
    Log::Error("no scene named '" + name + "'; staying in '" + activeScene_ + "'");
    return;
  }
  std::string error;
  if (sceneLoader_.readable && !sceneLoader_.readable(name, error)) {
    // Nothing of it could be built: the scene in place stays rather than an empty screen.
    Log::Error("scene '" + name + "' cannot be read (" + error + ")" +
               (activeScene_.empty() ? std::string() : "; staying in '" + activeScene_ + "'"));
    if (unreadableScene_) unreadableScene_(name, error);
    return;
  }
  // The copy is needed because RemoveNow edits roots_, and the lookup guards against a root that
  // went while another was being removed. ProcessRemovals then finishes what the destroy hooks
  // asked for, before anything new is built.
  for (Object* r : std::vector<Object*>(roots_))
    if (!r->keepAcrossLoads_ && store_.count(r)) RemoveNow(r);
  ProcessRemovals();
  delayedCalls_.erase(std::remove_if(delayedCalls_.begin(), delayedCalls_.end(),
                                     [](const DelayedCall& d) { return !d.target.alive(); }),
                      delayedCalls_.end());
  // Set before the build, so hooks that run while objects are made read the new scene's name.
  activeScene_ = name;
  if (!sceneLoader_.build(*this, name)) Log::Error("scene '" + name + "' did not load completely");
}

}  // namespace eng
