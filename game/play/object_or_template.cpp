// Reading and writing an object-or-template reference.
#include "game/play/object_or_template.h"

namespace eng {

// Turns the reference into JSON and back by handing each form to the codec of the side it names;
// on writing, a set template wins over an object.
Json FieldCodec<skybird::ObjectOrTemplate>::Write(const skybird::ObjectOrTemplate& v) {
  if (v.tmpl) return Json{{"template", FieldCodec<TemplateRef>::Write(v.tmpl)}};
  return FieldCodec<Handle<Object>>::Write(v.object);
}

bool FieldCodec<skybird::ObjectOrTemplate>::Read(skybird::ObjectOrTemplate& v, const Json& j,
                                                 FieldReader& r) {
  skybird::ObjectOrTemplate out;
  if (j.is_object()) {
    if (j.size() != 1 || !j.contains("template")) {
      r.Fail("expected an object path, {\"template\": name} or null");
      return false;
    }
    if (!FieldCodec<TemplateRef>::Read(out.tmpl, j["template"], r)) return false;
  } else if (!FieldCodec<Handle<Object>>::Read(out.object, j, r)) {
    return false;
  }
  // Assigned only after a successful read, so a failure leaves v untouched and a success also
  // clears the side that was not named.
  v = std::move(out);
  return true;
}

}  // namespace eng
