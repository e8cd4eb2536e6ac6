// Object templates: descriptions of object trees that can be copied into the world at run time.
#pragma once

#include <memory>
#include <string>

namespace eng {

class Object;
class World;

/// Something that can build a fresh object tree. Content files provide the usual kind.
class Template {
 public:
  virtual ~Template() = default;
  virtual const std::string& name() const = 0;
  /// Builds the tree under `parent` (nullptr: a root) with every field set but no hook run;
  /// World::Instantiate runs the creation hooks. Returns nullptr (and logs) on failure.
  virtual Object* Build(World& world, Object* parent) const = 0;
};

using TemplateRef = std::shared_ptr<const Template>;

}  // namespace eng
