// Building objects from scene and template files, with references resolved in two passes.
#include "engine/content/content_library.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "engine/core/json_file.h"
#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/core/type_registry.h"

namespace fs = std::filesystem;

namespace eng {

namespace {

const std::set<std::string> kEntryKeys = {"name",     "tag",       "active",     "position",
                                          "rotation", "scale",     "components", "children",
                                          "template", "overrides", "set",        "comment"};

/// The name a child entry gets in paths and messages before its object exists.
std::string EntryName(const Json& e, std::size_t index) {
  if (e.is_object() && e.contains("name") && e["name"].is_string())
    return e["name"].get<std::string>();
  if (e.is_object() && e.contains("template") && e["template"].is_string())
    return e["template"].get<std::string>();
  return "#" + std::to_string(index);
}

/// The object at PATH ("a/b") below O; O itself for an empty path.
Object* FindBelow(Object* o, const std::string& path) {
  for (const std::string& part : SplitPath(path)) {
    if (!o) break;
    o = o->FindChild(part);
  }
  return o;
}

/// "a -> b -> a" from the first time NAME appears in CHAIN.
std::string CycleText(const std::vector<std::string>& chain, const std::string& name) {
  std::string text;
  for (auto it = std::find(chain.begin(), chain.end(), name); it != chain.end(); ++it)
    text += *it + " -> ";
  return text + name;
}

}  // namespace

/// The objects of one scope by path, as a tree of names: each object costs one name however deep
/// it sits, so a deep or wide file needs memory in proportion to its size.
struct PathNode {
  Object* object = nullptr;  // the first object built at this path
  std::map<std::string, std::unique_ptr<PathNode>, std::less<>> kids;
};

/// Names every object made during one build by its path in each enclosing scene or template.
struct BuildScope {
  // A scene scope leaves root null, because its links start at a node instead of nullptr. "."
  // therefore has its special meaning in templates only.
  bool isTemplate = false;
  Object* root = nullptr;  // "." in a template
  PathNode top;            // paths from the scope's top

  /// The node at PATH below AT ("a/b" is two steps), made when missing.
  static PathNode* Walk(PathNode* at, const std::string& path) {
    for (const std::string& part : SplitPath(path)) {
      // Indexing creates the step when it is absent, so a node can exist with no object of its
      // own, merely as part of a longer path.
      std::unique_ptr<PathNode>& next = at->kids[part];
      if (!next) next = std::make_unique<PathNode>();
      at = next.get();
    }
    return at;
  }
  Object* Find(const std::string& path) const {
    if (path == "." && root) return root;
    const PathNode* at = &top;
    for (const std::string& part : SplitPath(path)) {
      auto it = at->kids.find(part);
      if (it == at->kids.end()) return nullptr;
      at = it->second.get();
    }
    // May be null even though the whole path matched, when the node was only made on the way to a
    // deeper one. Callers treat that the same as a missing path.
    return at->object;
  }
};

/// An object's place in the file, one name per object: the paths in messages are put together
/// from these only when a message is written.
struct Site {
  // Null for a root. The parent is held by raw pointer, so sites must keep their addresses for the
  // whole build; the deque in ContentBuilder sees to that.
  const Site* parent;
  std::string name;
};

// Collects names from the object up to its root, then joins them backwards: a site "bulb" under
// "lamp" under "room" gives "room/lamp/bulb". A null site gives an empty text.
std::string PathOf(const Site* site) {
  std::vector<const std::string*> names;
  for (; site; site = site->parent) names.push_back(&site->name);
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it)
    path += (it == names.rbegin() ? "" : "/") + **it;
  return path;
}

/// Where the fields of one component entry come from, for their messages.
struct FieldPlace {
  // Everything here is a pointer to text owned elsewhere, which keeps a queued field small. The
  // file name, the site and the JSON keys must all outlive ApplyFields, where Where() may still be
  // called.
  const std::string* file;
  const Site* site;
  const std::string* overrideKey;  // the child path of a template override, or nullptr
  const std::string* type;

  // For file "scenes/a.json", site room/lamp, override key "bulb" and type "Light" this gives:
  // scenes/a.json: object 'room/lamp'/bulb: component 'Light'. An empty override key means the
  // template's root and adds nothing.
  std::string Where() const {
    std::string w = (file->empty() ? "" : *file + ": ") + "object '" + PathOf(site) + "'";
    if (overrideKey && !overrideKey->empty()) w += "/" + *overrideKey;
    return w + ": component '" + *type + "'";
  }
};

// Where the next object is to be registered in one enclosing scope. BuildEntry takes a list of
// these, outermost scope first and the innermost template last, and relies on that order.
struct ScopeLink {
  BuildScope* scope;
  PathNode* at;  // nullptr: the next object is this scope's root
};

/// An entry that names a template, laid over that template's tree once it is built: its
/// placement, extra components and children, overrides and sets. A template whose root names
/// another template adds a layer of its own, so layers stack from the outermost file inwards.
struct Layer {
  const Json* entry;
  const std::string* file;
  std::size_t scopeIndex;  // the scope made for the template it names; the file's own is before
};

/// One build: pass 1 makes objects and components, pass 2 sets fields (so references can
/// point forwards), and the caller runs the hooks.
class ContentBuilder : public FieldReader {
 public:
  // The problems list may be null; messages then go to the log alone.
  ContentBuilder(ContentLibrary& lib, World& world, std::vector<std::string>* problems)
      : lib_(lib), world_(world), problems_(problems) {}

  /// Builds one object entry at DEPTH (1 for a root) and its children.
  Object* BuildEntry(const Json& entry, Object* parent, const std::string& file,
                     std::vector<ScopeLink> scopes, const Site* site, std::size_t depth,
                     std::vector<Layer> layers = {});
  /// Queues the values of a "set" member ({"child/path/Component.field": value}); each path is
  /// found by FIND, each value resolves in SCOPE.
  void QueueSets(const Json& sets, const std::function<Object*(const std::string&)>& find,
                 BuildScope* scope, const std::string& file, const Site* site);
  /// Builds the objects of a scene file after those of the scene it extends, and queues its sets.
  void BuildSceneFile(const std::string& name, BuildScope* scope, std::vector<Object*>& roots,
                      std::vector<std::string>& chain, const std::string& referrer);
  void ApplyFields();
  bool failed() const { return failed_; }

  // FieldReader, for the field being set now.
  Object* FindObject(const std::string& path) override {
    // Set only while ApplyFields runs, so a lookup at any other time finds nothing.
    if (!current_) return nullptr;
    // In a template an empty path means the template's root, the same as ".".
    const std::string key = (current_->isTemplate && path.empty()) ? "." : path;
    if (Object* o = current_->Find(key)) return o;
    // A scene's reference may also name an object that was in the world before this build. A
    // template's reference stays inside its own tree, so the same template does not bind to
    // whatever the world happens to hold.
    if (!current_->isTemplate) return world_.FindByPath(path);
    return nullptr;
  }
  TemplateRef FindTemplate(const std::string& name) override {
    std::string error;
    // This fetches the template without building it, so a field may name the very template it sits
    // in without any recursion.
    TemplateRef t = lib_.GetTemplate(name, error);
    if (!t) lastError_ = error;
    return t;
  }
  std::shared_ptr<const void> FindAsset(std::type_index type, const std::string& name,
                                        std::string& error) override {
    return world_.assets().GetRaw(type, name, error);
  }
  void Fail(const std::string& message) override {
    // Reads where_, which is null outside ApplyFields, so this may only be called from a field's
    // set().
    Problem(where_->place.Where() + " field '" + *where_->key + "': " + message);
  }

  void Problem(const std::string& p) {
    // Marks the build as failed before the listing limit is applied, so unlisted problems count as
    // failures too.
    failed_ = true;
    // A broken file can hold a problem in every entry; past the first ones they are counted.
    if (++problemCount_ > kMaxProblemsListed) return;
    Log::Error(p);
    if (problems_) problems_->push_back(p);
  }
  /// Says how many problems of this build went unlisted.
  void FinishProblems(const std::string& file) {
    // With 130 problems, 100 were listed as they came up and this adds one line saying "30 more
    // problem(s) not listed". It must run after ApplyFields, which can still report problems.
    if (problemCount_ <= kMaxProblemsListed) return;
    const std::string p = file + ": " + std::to_string(problemCount_ - kMaxProblemsListed) +
                          " more problem(s) not listed";
    Log::Error(p);
    if (problems_) problems_->push_back(p);
  }
  const Site* NewSite(const Site* parent, std::string name) {
    sites_.push_back({parent, std::move(name)});
    return &sites_.back();
  }

 private:
  // One field waiting for pass 2. The value and key point into the library's cached JSON and are
  // not copied, so the document has to stay loaded until ApplyFields is done.
  struct PendingField {
    Component* component;
    const FieldInfo* field;
    const Json* value;
    BuildScope* scope;
    FieldPlace place;
    const std::string* key;
  };
  static constexpr std::size_t kMaxProblemsListed = 100;

  void AddComponents(Object* o, const Json& list, const std::string& file, const Site* site,
                     BuildScope* scope);
  void QueueFields(Component* c, const Json& fields, BuildScope* scope, const FieldPlace& place,
                   bool skipType);
  /// Queues one field; NAME must outlive the build (a key of the file, or kept).
  void QueueField(Component* c, const std::string& name, const Json& value, BuildScope* scope,
                  const FieldPlace& place);
  void Place(Object* o, const Json& e, const std::string& where);
  void ApplyLayer(Object* o, const Layer& layer, const std::vector<ScopeLink>& scopes,
                  const std::vector<ScopeLink>& childScopes, const Site* site, std::size_t depth);
  const std::string& Keep(std::string text) {
    kept_.push_back(std::move(text));
    return kept_.back();
  }

  ContentLibrary& lib_;
  World& world_;
  std::vector<std::string>* problems_;
  std::vector<PendingField> pending_;
  std::vector<std::unique_ptr<BuildScope>> ownedScopes_;
  BuildScope* current_ = nullptr;
  std::deque<Site> sites_;
  std::deque<std::string> kept_;  // file names and field names that pending fields point at
  const PendingField* where_ = nullptr;
  std::size_t problemCount_ = 0;
  std::string lastError_;
  bool failed_ = false;

 public:
  BuildScope* NewScope(bool isTemplate) {
    ownedScopes_.push_back(std::make_unique<BuildScope>());
    ownedScopes_.back()->isTemplate = isTemplate;
    return ownedScopes_.back().get();
  }
};

/// A template read from content/templates/<name>.json.
class JsonTemplate : public Template {
 public:
  JsonTemplate(ContentLibrary& lib, std::string key, std::string name, std::string file,
               const Json* entry)
      : lib_(lib),
        key_(std::move(key)),
        name_(std::move(name)),
        file_(std::move(file)),
        entry_(entry) {}
  const std::string& name() const override { return name_; }
  Object* Build(World& world, Object* parent) const override {
    return BuildInto(world, parent, nullptr);
  }
  Object* BuildInto(World& world, Object* parent, std::vector<std::string>* problems) const {
    // On the stack while it builds, so a template that builds on itself is caught at once.
    lib_.buildStack_.push_back(key_);
    ContentBuilder b(lib_, world, problems);
    BuildScope* scope = b.NewScope(true);
    Object* root =
        b.BuildEntry(*entry_, parent, file_, {{scope, nullptr}}, b.NewSite(nullptr, name_), 1);
    lib_.buildStack_.pop_back();
    b.ApplyFields();
    b.FinishProblems(file_);
    return root;
  }
  const Json& entry() const { return *entry_; }
  const std::string& file() const { return file_; }

 private:
  ContentLibrary& lib_;
  std::string key_;  // the name it is asked for by, folder included
  std::string name_;
  std::string file_;
  const Json* entry_;
};

// Applied at once in pass 1, not queued. For a template instance it runs twice on the same object,
// first with the template's entry and then with the instance's, so members the instance leaves out
// keep the template's values.
void ContentBuilder::Place(Object* o, const Json& e, const std::string& where) {
  PlainReader plain;
  Transform& t = o->transform();
  if (e.contains("position")) {
    // Starts from the current position, so any part the codec leaves untouched keeps its value.
    Vec3 p = t.localPosition();
    if (FieldCodec<Vec3>::Read(p, e["position"], plain))
      t.setLocalPosition(p);
    else
      Problem(where + ": field 'position': expected [x, y] or [x, y, z]");
  }
  if (e.contains("rotation")) {
    const Json& r = e["rotation"];
    Vec3 d(0);
    if (r.is_number())
      t.setLocalEulerAngles({0, 0, r.get<float>()});
    else if (FieldCodec<Vec3>::Read(d, r, plain))
      t.setLocalEulerAngles(d);
    else
      Problem(where + ": field 'rotation': expected z degrees or [x, y, z] degrees");
  }
  if (e.contains("scale")) {
    const Json& s = e["scale"];
    Vec3 v(1);
    Vec2 flat(1);
    if (s.is_number())
      t.setLocalScale(Vec3(s.get<float>()));
    else if (s.is_array() && s.size() == 2 && FieldCodec<Vec2>::Read(flat, s, plain))
      t.setLocalScale({flat.x, flat.y, 1});
    else if (FieldCodec<Vec3>::Read(v, s, plain))
      t.setLocalScale(v);
    else
      Problem(where + ": field 'scale': expected a number or [x, y(, z)]");
  }
  if (e.contains("tag")) {
    if (e["tag"].is_string())
      o->setTag(e["tag"].get<std::string>());
    else
      Problem(where + ": field 'tag': expected a text");
  }
  if (e.contains("active")) {
    if (e["active"].is_boolean())
      o->SetActive(e["active"].get<bool>());
    else
      Problem(where + ": field 'active': expected true or false");
  }
}

Object* ContentBuilder::BuildEntry(const Json& entry, Object* parent, const std::string& file,
                                   std::vector<ScopeLink> scopes, const Site* site,
                                   std::size_t depth, std::vector<Layer> layers) {
  const std::string errPath = PathOf(site);
  if (depth > kMaxObjectDepth) {
    Problem(file + ": object '" + errPath + "': objects nest deeper than " +
            std::to_string(kMaxObjectDepth) + " levels");
    return nullptr;
  }
  if (!entry.is_object()) {
    Problem(file + ": object '" + errPath + "': expected an object entry {...}");
    return nullptr;
  }
  for (auto it = entry.begin(); it != entry.end(); ++it)
    if (!kEntryKeys.count(it.key()))
      Problem(file + ": object '" + errPath + "': unknown member '" + it.key() + "'");

  // An entry naming a template builds the template's tree with this entry laid over it; the
  // template's own root may name a template it builds on in turn.
  if (entry.contains("template")) {
    if (!entry["template"].is_string()) {
      Problem(file + ": object '" + errPath + "': field 'template': expected a template name");
      return nullptr;
    }
    const std::string tname = entry["template"].get<std::string>();
    std::string error;
    TemplateRef t = lib_.GetTemplate(tname, error);
    auto* jt = dynamic_cast<const JsonTemplate*>(t.get());
    if (!jt) {
      Problem(file + ": object '" + errPath + "': field 'template': " + error);
      return nullptr;
    }
    std::vector<std::string>& stack = lib_.buildStack_;
    if (std::count(stack.begin(), stack.end(), tname)) {
      Problem(file + ": object '" + errPath + "': template '" + tname +
              "' contains itself or builds on itself (" + CycleText(stack, tname) + ")");
      return nullptr;
    }
    stack.push_back(tname);
    layers.push_back({&entry, &file, scopes.size()});
    scopes.push_back({NewScope(true), nullptr});
    Object* root = BuildEntry(jt->entry(), parent, jt->file(), scopes, site, depth, layers);
    stack.pop_back();
    return root;
  }

  // The outermost entry that gives a name names the object.
  const Json* named = &entry;
  for (const Layer& l : layers)
    if (l.entry->contains("name")) {
      named = l.entry;
      break;
    }
  std::string name = errPath.substr(errPath.rfind('/') + 1);
  if (named->contains("name")) {
    if ((*named)["name"].is_string())
      name = (*named)["name"].get<std::string>();
    else
      Problem(file + ": object '" + errPath + "': field 'name': expected a text");
  }
  Object* o = world_.CreateObjectForBuild(name, parent);

  // Register the object under its path in every enclosing scope.
  std::vector<ScopeLink> childScopes;
  BuildScope* own = scopes.empty() ? nullptr : scopes.back().scope;
  for (ScopeLink& s : scopes) {
    PathNode* at = nullptr;
    if (!s.at) {
      if (!s.scope->root) s.scope->root = o;
      at = &s.scope->top;
    } else {
      at = BuildScope::Walk(s.at, name);
      if (!at->object) at->object = o;
    }
    childScopes.push_back({s.scope, at});
  }

  const std::string where = file + ": object '" + errPath + "'";
  Place(o, entry, where);
  if (entry.contains("components")) AddComponents(o, entry["components"], file, site, own);
  if (entry.contains("children")) {
    const Json& kids = entry["children"];
    if (!kids.is_array()) {
      Problem(where + ": field 'children': expected a list");
    } else {
      for (std::size_t i = 0; i < kids.size(); ++i)
        BuildEntry(kids[i], o, file, childScopes, NewSite(site, EntryName(kids[i], i)), depth + 1);
    }
  }
  if (entry.contains("set"))
    QueueSets(
        entry["set"], [o](const std::string& path) { return FindBelow(o, path); }, own, file, site);
  // The entries that named templates, from the innermost outwards, so the outermost wins.
  for (auto it = layers.rbegin(); it != layers.rend(); ++it)
    ApplyLayer(o, *it, scopes, childScopes, site, depth);
  return o;
}

void ContentBuilder::ApplyLayer(Object* o, const Layer& layer, const std::vector<ScopeLink>& scopes,
                                const std::vector<ScopeLink>& childScopes, const Site* site,
                                std::size_t depth) {
  // Its values resolve in the file that holds it; its paths name parts of the template it names.
  const Json& e = *layer.entry;
  const std::string& file = *layer.file;
  BuildScope* outer = layer.scopeIndex > 0 ? scopes[layer.scopeIndex - 1].scope : nullptr;
  BuildScope* inner = scopes[layer.scopeIndex].scope;
  std::vector<ScopeLink> outerChild(childScopes.begin(), childScopes.begin() + layer.scopeIndex);
  const std::string where = file + ": object '" + PathOf(site) + "'";
  Place(o, e, where);
  if (e.contains("components")) AddComponents(o, e["components"], file, site, outer);
  if (e.contains("children")) {
    const Json& kids = e["children"];
    if (!kids.is_array()) {
      Problem(where + ": field 'children': expected a list");
    } else {
      for (std::size_t i = 0; i < kids.size(); ++i)
        BuildEntry(kids[i], o, file, outerChild, NewSite(site, EntryName(kids[i], i)), depth + 1);
    }
  }
  if (e.contains("overrides")) {
    const Json& ov = e["overrides"];
    if (!ov.is_object()) {
      Problem(where + ": field 'overrides': expected {child path: {component: {field: value}}}");
    } else {
      for (auto it = ov.begin(); it != ov.end(); ++it) {
        const std::string cpath = it.key().empty() ? "." : it.key();
        Object* found = inner->Find(cpath);
        if (!found) {
          Problem(where + ": overrides: no child '" + it.key() + "' in template");
          continue;
        }
        if (!it.value().is_object()) {
          Problem(where + ": overrides '" + it.key() + "': expected {component: {field: value}}");
          continue;
        }
        for (auto ct = it.value().begin(); ct != it.value().end(); ++ct) {
          const FieldPlace place{&file, site, &it.key(), &ct.key()};
          Component* c = found->GetComponent(ct.key());
          if (!c) {
            Problem(place.Where() + ": no such component on that object");
            continue;
          }
          QueueFields(c, ct.value(), outer, place, false);
        }
      }
    }
  }
  if (e.contains("set"))
    QueueSets(
        e["set"],
        [inner](const std::string& path) { return inner->Find(path.empty() ? "." : path); }, outer,
        file, site);
}

void ContentBuilder::QueueSets(const Json& sets,
                               const std::function<Object*(const std::string&)>& find,
                               BuildScope* scope, const std::string& file, const Site* site) {
  // A scene's own "set" names objects from the scene's roots; an entry's, parts of the entry.
  const std::string where =
      (file.empty() ? "" : file + ": ") + (site ? "object '" + PathOf(site) + "'" : "scene");
  if (!sets.is_object()) {
    Problem(where + ": field 'set': expected {\"child/path/Component.field\": value}");
    return;
  }
  for (auto it = sets.begin(); it != sets.end(); ++it) {
    const std::string& key = it.key();
    const std::size_t slash = key.rfind('/');
    const std::size_t dot = key.find('.', slash == std::string::npos ? 0 : slash + 1);
    const std::string path = slash == std::string::npos ? "" : key.substr(0, slash);
    const std::size_t typeStart = slash == std::string::npos ? 0 : slash + 1;
    if (dot == std::string::npos || dot == typeStart || dot + 1 == key.size()) {
      Problem(where + ": set '" + key + "': expected \"child/path/Component.field\"");
      continue;
    }
    Object* target = find(path);
    if (!target) {
      Problem(where + ": set '" + key + "': no object '" + path + "'");
      continue;
    }
    const std::string& type = Keep(key.substr(typeStart, dot - typeStart));
    const std::string& field = Keep(key.substr(dot + 1));
    const std::string& childPath = Keep(path);
    const FieldPlace place = site ? FieldPlace{&file, site, &childPath, &type}
                                  : FieldPlace{&file, NewSite(nullptr, path), nullptr, &type};
    Component* c = target->GetComponent(type);
    if (!c) {
      Problem(place.Where() + ": no such component on that object");
      continue;
    }
    QueueField(c, field, it.value(), scope, place);
  }
}

void ContentBuilder::AddComponents(Object* o, const Json& list, const std::string& file,
                                   const Site* site, BuildScope* scope) {
  const std::string where = (file.empty() ? "" : file + ": ") + "object '" + PathOf(site) + "'";
  if (!list.is_array()) {
    Problem(where + ": field 'components': expected a list of {\"$type\": ...}");
    return;
  }
  for (const Json& ce : list) {
    if (!ce.is_object() || !ce.contains(kComponentTypeKey) || !ce[kComponentTypeKey].is_string()) {
      // Files written before the key was renamed name the type with "type"; say how to move them.
      const bool oldKey = ce.is_object() && ce.contains("type") && ce["type"].is_string();
      Problem(where + ": a component needs \"$type\"" +
              (oldKey ? " (found the old \"type\" key: run tools/content/migrate_component_type.py)"
                      : ""));
      continue;
    }
    // A reference into the JSON, not a copy: its address goes into the FieldPlace, which is used
    // again in ApplyFields after this loop has ended.
    const std::string& type = ce[kComponentTypeKey].get_ref<const std::string&>();
    Component* c = o->AddComponent(type);
    if (!c) {
      Problem(where + ": unknown component type '" + type + "'");
      continue;
    }
    QueueFields(c, ce, scope, {&file, site, nullptr, &type}, true);
  }
}

void ContentBuilder::QueueFields(Component* c, const Json& fields, BuildScope* scope,
                                 const FieldPlace& place, bool skipType) {
  if (!fields.is_object()) {
    Problem(place.Where() + ": expected {field: value}");
    return;
  }
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    if (skipType && it.key() == kComponentTypeKey) continue;
    QueueField(c, it.key(), it.value(), scope, place);
  }
}

void ContentBuilder::QueueField(Component* c, const std::string& name, const Json& value,
                                BuildScope* scope, const FieldPlace& place) {
  if (name == "enabled") {
    if (value.is_boolean())
      c->SetEnabled(value.get<bool>());
    else
      Problem(place.Where() + " field 'enabled': expected true or false");
    return;
  }
  if (name == "comment") return;
  const FieldInfo* f = c->type() ? c->type()->field(name) : nullptr;
  if (!f) {
    Problem(place.Where() + ": unknown field '" + name + "'");
    return;
  }
  pending_.push_back({c, f, &value, scope, place, &name});
}

void ContentBuilder::ApplyFields() {
  // Walks in queue order and points where_ at elements of pending_, so nothing may be queued while
  // this loop runs.
  for (PendingField& p : pending_) {
    current_ = p.scope;
    where_ = &p;
    p.field->set(*p.component, *p.value, *this);
  }
  pending_.clear();
  current_ = nullptr;
  where_ = nullptr;
}

// --- ContentLibrary
// --------------------------------------------------------------------------------

ContentLibrary::ContentLibrary(std::string contentDir) : dir_(std::move(contentDir)) {}
ContentLibrary::~ContentLibrary() = default;

const Json* ContentLibrary::LoadJson(const std::string& relPath, std::string& error) {
  // A document is read and parsed once and then served from the cache. Failed loads are not
  // stored, so a later call tries the file again.
  if (auto it = json_.find(relPath); it != json_.end()) return it->second.get();
  // Checked before the name is joined to the folder, as names with parent steps or absolute paths
  // could otherwise lead out of it.
  if (!IsContentName(relPath)) {
    error = "'" + relPath + "' is outside the content folder";
    return nullptr;
  }
  std::string text;
  switch (ReadTextFileUpTo((fs::path(dir_) / relPath).string(), kMaxJsonFileBytes, text)) {
    case TextFileRead::kCannotRead:
      error = "cannot read '" + relPath + "'";
      return nullptr;
    case TextFileRead::kTooLarge:
      error = TooLargeError(relPath);
      return nullptr;
    case TextFileRead::kOk:
      break;
  }
  auto doc = std::make_unique<Json>();
  if (!ParseJsonText(text, relPath, *doc, error)) return nullptr;
  // The map owns the document through a unique_ptr, so this pointer stays good as more files are
  // added. Templates and pending fields rely on that.
  const Json* raw = doc.get();
  json_[relPath] = std::move(doc);
  return raw;
}

bool ContentLibrary::HasScene(const std::string& name) const {
  // Scene names are single file names, so one with a slash, or with ".." anywhere in it, counts as
  // absent. Template names may have folders.
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
    return false;
  std::error_code ec;
  // The error_code form does not throw; a path that cannot be examined counts as no scene.
  return fs::is_regular_file(fs::path(dir_) / "scenes" / (name + ".json"), ec);
}

bool ContentLibrary::BuildScene(World& world, const std::string& name, bool runHooks,
                                std::vector<std::string>* problems) {
  if (!HasScene(name)) {
    const std::string error = "no scene named '" + name + "'";
    Log::Error(error);
    if (problems) problems->push_back(error);
    return false;
  }
  return BuildSceneFile(world, name, runHooks, problems);
}

bool ContentLibrary::BuildSceneFile(World& world, const std::string& name, bool runHooks,
                                    std::vector<std::string>* problems) {
  ContentBuilder b(*this, world, problems);
  BuildScope* scope = b.NewScope(false);
  std::vector<Object*> roots;
  std::vector<std::string> chain;
  b.BuildSceneFile(name, scope, roots, chain, "");
  b.ApplyFields();
  b.FinishProblems("scenes/" + name + ".json");
  if (runHooks)
    for (Object* r : roots) world.FinishBuild(r);
  return !b.failed();
}

void ContentBuilder::BuildSceneFile(const std::string& name, BuildScope* scope,
                                    std::vector<Object*>& roots, std::vector<std::string>& chain,
                                    const std::string& referrer) {
  const std::string& file = Keep("scenes/" + name + ".json");
  if (std::count(chain.begin(), chain.end(), name)) {
    Problem(referrer + ": field 'extends': scenes extend each other in a cycle (" +
            CycleText(chain, name) + ")");
    return;
  }
  std::string error;
  const Json* doc = IsContentName(file) ? lib_.LoadJson(file, error) : nullptr;
  if (!doc) {
    if (!referrer.empty())
      Problem(referrer + ": field 'extends': no base scene named '" + name + "'" +
              (error.rfind("cannot read", 0) == 0 || error.empty() ? "" : " (" + error + ")"));
    else
      Problem(error.empty() ? "no scene named '" + name + "'" : error);
    return;
  }
  const bool extends = doc->is_object() && doc->contains("extends");
  if (!doc->is_object() || (doc->contains("objects") && !(*doc)["objects"].is_array()) ||
      (!doc->contains("objects") && !extends)) {
    Problem(file + ": expected {\"objects\": [...]}");
    return;
  }
  for (auto it = doc->begin(); it != doc->end(); ++it)
    if (it.key() != "objects" && it.key() != "comment" && it.key() != "extends" &&
        it.key() != "set")
      Problem(file + ": unknown member '" + it.key() + "'");
  chain.push_back(name);
  // The base scene's objects come first, so this scene's sets and references can name them.
  if (extends) {
    const Json& base = (*doc)["extends"];
    if (base.is_string())
      BuildSceneFile(base.get<std::string>(), scope, roots, chain, file);
    else
      Problem(file + ": field 'extends': expected the name of a base scene");
  }
  if (doc->contains("objects")) {
    const Json& objects = (*doc)["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i)
      if (Object* o = BuildEntry(objects[i], nullptr, file, {{scope, &scope->top}},
                                 NewSite(nullptr, EntryName(objects[i], i)), 1))
        roots.push_back(o);
  }
  if (doc->contains("set"))
    QueueSets((*doc)["set"], [scope](const std::string& path) { return scope->Find(path); }, scope,
              file, nullptr);
  chain.pop_back();
}

SceneLoader ContentLibrary::MakeSceneLoader() {
  return {[this](const std::string& n) { return HasScene(n); },
          [this](World& w, const std::string& n) { return BuildScene(w, n, true); },
          [this](const std::string& n, std::string& error) { return SceneReadable(n, error); }};
}

bool ContentLibrary::SceneReadable(const std::string& name, std::string& error) {
  // Down the chain of base scenes; a missing base or a cycle is the builder's to report.
  std::vector<std::string> seen;
  for (std::string scene = name; !scene.empty();) {
    if (std::count(seen.begin(), seen.end(), scene)) return true;
    seen.push_back(scene);
    const std::string file = "scenes/" + scene + ".json";
    if (!IsContentName(file) || !fs::exists(fs::path(dir_) / file)) return true;
    const Json* doc = LoadJson(file, error);
    if (!doc) return false;
    const auto base = doc->is_object() ? doc->find("extends") : doc->end();
    scene = doc->is_object() && base != doc->end() && base->is_string()
                ? base->get<std::string>()
                : std::string();
  }
  return true;
}

TemplateRef ContentLibrary::GetTemplate(const std::string& name, std::string& error) {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second;
  const std::string file = "templates/" + name + ".json";
  const Json* doc = LoadJson(file, error);
  if (!doc) {
    if (error.rfind("cannot read", 0) == 0) error = "no template named '" + name + "'";
    return nullptr;
  }
  const std::string base = name.substr(name.rfind('/') + 1);
  auto t = std::make_shared<JsonTemplate>(*this, name, base, file, doc);
  templates_[name] = t;
  return t;
}

// Only records the folder; its files are read when CheckAll runs. Endings include the dot, as they
// are compared with the path's extension.
void ContentLibrary::AddCheckedAssetFolder(const std::string& folder, std::type_index type,
                                           std::vector<std::string> endings) {
  checkedFolders_.push_back({folder, type, std::move(endings)});
}

std::vector<std::string> ContentLibrary::CheckAll(World& scratch) {
  std::vector<std::string> problems;
  auto files = [&](const std::string& folder, const std::string& ending) {
    std::vector<std::string> out;
    std::error_code ec;
    const fs::path root = fs::path(dir_) / folder;
    if (!fs::is_directory(root, ec)) return out;
    for (auto& e : fs::recursive_directory_iterator(root, ec))
      if (e.is_regular_file() && e.path().extension() == ending)
        out.push_back(fs::relative(e.path(), root).replace_extension().generic_string());
    std::sort(out.begin(), out.end());
    return out;
  };
  auto clear = [&] {
    for (Object* r : std::vector<Object*>(scratch.roots())) scratch.DestroyImmediate(r);
  };
  // What each component's own rules find wrong with the values it was given.
  auto selfChecks = [&](const std::string& file) {
    // Rules that depend on the scene's name read it as a loaded scene's ("scenes/X.json": X).
    const std::string scenes = "scenes/", ending = ".json";
    const bool scene = file.rfind(scenes, 0) == 0;
    scratch.SetActiveSceneName(
        scene ? file.substr(scenes.size(), file.size() - scenes.size() - ending.size()) : "");
    for (const Object* o : scratch.AllObjects()) {
      for (const auto& c : o->components()) {
        std::vector<std::string> found;
        c->CheckContent(found);
        const std::string type = c->type() ? c->type()->name : "?";
        for (const std::string& f : found)
          problems.push_back(file + ": object '" + o->path() + "': component '" + type + "' " + f);
      }
    }
  };
  for (const std::string& scene : files("scenes", ".json")) {
    BuildSceneFile(scratch, scene, false, &problems);
    selfChecks("scenes/" + scene + ".json");
    clear();
  }
  for (const std::string& name : files("templates", ".json")) {
    std::string error;
    TemplateRef t = GetTemplate(name, error);
    if (!t) {
      problems.push_back(error);
      continue;
    }
    static_cast<const JsonTemplate*>(t.get())->BuildInto(scratch, nullptr, &problems);
    selfChecks("templates/" + name + ".json");
    clear();
  }
  for (const CheckedFolder& cf : checkedFolders_) {
    for (const std::string& ending : cf.endings) {
      for (const std::string& stem : files(cf.folder, ending)) {
        std::string error;
        if (!scratch.assets().GetRaw(cf.type, cf.folder + "/" + stem, error))
          problems.push_back(cf.folder + "/" + stem + ending + ": " + error);
      }
    }
  }
  return problems;
}

}  // namespace eng
