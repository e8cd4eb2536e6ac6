// A reference that names either an object of the scene or template, or a template to copy.
#pragma once

#include "engine/core/field_codec.h"
#include "engine/core/handle.h"
#include "engine/core/template.h"

namespace eng {
class Object;
}

namespace skybird {

/// What a ground character shows or throws: an ordinary character switches on a child object it
/// carries, the strong man copies a template. At most one of the two is set.
struct ObjectOrTemplate {
  eng::Handle<eng::Object> object;
  eng::TemplateRef tmpl;

  /// True when either is set (an object only while it still exists).
  explicit operator bool() const { return object.alive() || tmpl != nullptr; }
};

}  // namespace skybird

namespace eng {

/// Content writes an object path as a plain text ("Ball", "Hands/Bottle"), a template as
/// {"template": "ground/Boomerang"}, and none as null; dumps write the same forms.
template <>
struct FieldCodec<skybird::ObjectOrTemplate> {
  static Json Write(const skybird::ObjectOrTemplate& v);
  static bool Read(skybird::ObjectOrTemplate& v, const Json& j, FieldReader& r);
};

}  // namespace eng
