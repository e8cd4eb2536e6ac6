// Component type registry.
#include "engine/core/type_registry.h"

#include "engine/core/log.h"

namespace eng {

// Looks up component types by name or C++ type, and their fields and operations by a linear search
// that returns nullptr when nothing matches.
const FieldInfo* TypeInfo::field(const std::string& n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::operation(const std::string& n) const {
  for (const auto& o : operations)
    if (o.name == n) return &o;
  return nullptr;
}

TypeRegistry& TypeRegistry::Get() {
  static TypeRegistry registry;
  return registry;
}

TypeInfo& TypeRegistry::Add(TypeInfo info) {
  if (byName_.count(info.name)) Log::Error("component type '" + info.name + "' registered twice");
  // Held on the heap, so the raw pointer in byType_ stays good when ownership moves into byName_.
  auto owned = std::make_unique<TypeInfo>(std::move(info));
  TypeInfo* raw = owned.get();
  // Both keys are copied now; changing the name or type through the returned reference would not
  // refile the entry.
  byType_[raw->type] = raw;
  byName_[raw->name] = std::move(owned);
  return *raw;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [name, info] : byName_) out.push_back(info.get());
  return out;
}

}  // namespace eng
