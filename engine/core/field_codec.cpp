// Field codecs that need more than a header line: colours, curves, references.
#include "engine/core/field_codec.h"

#include <cmath>
#include <cstdio>

#include "engine/core/object.h"
#include "engine/core/type_registry.h"

namespace eng {

std::string ObjectPathForDump(const Object* o) {
  return o ? o->path() : std::string();
}

std::string ComponentTypeName(const std::type_info& t) {
  const TypeInfo* info = TypeRegistry::Get().Find(std::type_index(t));
  return info ? info->name : std::string("component of that type");
}

// Returns the first match in the object's component order, or nullptr when there is no object or
// no match.
Component* FindComponentOn(Object* o, bool (*matches)(Component*)) {
  if (!o) return nullptr;
  for (const auto& c : o->components())
    if (matches(c.get())) return c.get();
  return nullptr;
}

namespace detail {
// All elements are checked before any is written, so a failed read leaves out untouched. The array
// length must be exactly n.
bool ReadFloats(const Json& j, float* out, int n, FieldReader& r, const char* what) {
  if (!j.is_array() || static_cast<int>(j.size()) != n) {
    r.Fail(what);
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (!j[i].is_number()) {
      r.Fail(what);
      return false;
    }
  }
  for (int i = 0; i < n; ++i) out[i] = j[i].get<float>();
  return true;
}
}  // namespace detail

bool FieldCodec<Color>::Read(Color& c, const Json& j, FieldReader& r) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    unsigned v[4] = {0, 0, 0, 255};
    // Length 7 carries no alpha, so v[3] keeps its 255. "#ff8000" reads as 255, 128, 0, 255 and
    // becomes about (1, 0.5, 0, 1).
    const bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                    std::sscanf(s.c_str() + 1, "%2x%2x%2x", &v[0], &v[1], &v[2]) == 3 &&
                    (s.size() == 7 || std::sscanf(s.c_str() + 7, "%2x", &v[3]) == 1);
    if (!ok) {
      r.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
      return false;
    }
    c = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
  }
  // The last 1 is the alpha of a three-number array. Unlike the string form, these numbers are
  // stored as written, with no division by 255 and no clamping.
  float f[4] = {1, 1, 1, 1};
  if (j.is_array() && j.size() == 3) {
    if (!detail::ReadFloats(j, f, 3, r, "expected [r, g, b] or [r, g, b, a]")) return false;
  } else if (!detail::ReadFloats(j, f, 4, r, "expected [r, g, b] or [r, g, b, a]")) {
    return false;
  }
  c = {f[0], f[1], f[2], f[3]};
  return true;
}

Json FieldCodec<AnimationCurve>::Write(const AnimationCurve& c) {
  Json keys = Json::array();
  // JSON has no number for infinity, so a stepped key's tangent is written as the string "inf",
  // which Read turns back into INFINITY.
  auto num = [](float v) -> Json { return std::isfinite(v) ? Json(v) : Json("inf"); };
  for (const auto& k : c.keys())
    keys.push_back({k.time, k.value, num(k.inTangent), num(k.outTangent)});
  return {{"keys", keys}};
}

bool FieldCodec<AnimationCurve>::Read(AnimationCurve& c, const Json& j, FieldReader& r) {
  // A string names a curve asset. Its keys are copied into the field, so the field does not share
  // the loaded curve.
  if (j.is_string()) {
    std::string error;
    auto p = r.FindAsset(typeid(AnimationCurve), j.get<std::string>(), error);
    if (!p) {
      r.Fail("curve '" + j.get<std::string>() + "': " + error);
      return false;
    }
    c = *std::static_pointer_cast<const AnimationCurve>(p);
    return true;
  }
  // Accepts both the object form that Write produces and a bare array of keys.
  const Json* keys =
      j.is_object() && j.contains("keys") ? &j["keys"] : (j.is_array() ? &j : nullptr);
  if (!keys || !keys->is_array()) {
    r.Fail("expected {\"keys\": [[time, value, inTangent, outTangent], ...]}");
    return false;
  }
  std::vector<Keyframe> out;
  for (const Json& k : *keys) {
    // Returns true for a missing entry and leaves v at the Keyframe default, so [0, 1, 2] gives an
    // inTangent of 2 and an outTangent of 0.
    auto val = [&](std::size_t i, float& v) {
      if (i >= k.size()) return true;  // tangents may be left out (flat)
      if (k[i].is_number()) {
        v = k[i].get<float>();
        return true;
      }
      if (k[i].is_string() && k[i].get<std::string>() == "inf") {
        v = INFINITY;  // stepped key
        return true;
      }
      return false;
    };
    Keyframe kf;
    // The size test must stay, because val accepts missing entries and a key without a time or
    // value would otherwise pass as 0.
    if (!k.is_array() || k.size() < 2 || !val(0, kf.time) || !val(1, kf.value) ||
        !val(2, kf.inTangent) || !val(3, kf.outTangent)) {
      r.Fail("a curve key is [time, value] or [time, value, inTangent, outTangent]");
      return false;
    }
    out.push_back(kf);
  }
  // The curve is replaced only once every key has been read, so a bad key leaves the old one in
  // place. The constructor sorts, so keys may be listed in any time order.
  c = AnimationCurve(std::move(out));
  return true;
}

// A reference is saved as the object's path, and one whose object is gone is saved as null, which
// Read takes as an empty handle.
Json FieldCodec<Handle<Object>>::Write(const Handle<Object>& h) {
  if (!h.alive()) return nullptr;
  return h->path();
}

bool FieldCodec<Handle<Object>>::Read(Handle<Object>& h, const Json& j, FieldReader& r) {
  if (j.is_null()) {
    h.reset();
    return true;
  }
  if (!j.is_string()) {
    r.Fail("expected an object path or null");
    return false;
  }
  // The reader resolves the path, so the object must be findable when the field is read. On
  // failure the handle keeps its earlier value.
  Object* o = r.FindObject(j.get<std::string>());
  if (!o) {
    r.Fail("no object at path '" + j.get<std::string>() + "'");
    return false;
  }
  h = Handle<Object>(o);
  return true;
}

// Only the template's name is written, and Read looks the template up again by that name.
Json FieldCodec<TemplateRef>::Write(const TemplateRef& t) {
  return t ? Json(t->name()) : Json(nullptr);
}

bool FieldCodec<TemplateRef>::Read(TemplateRef& t, const Json& j, FieldReader& r) {
  if (j.is_null()) {
    t.reset();
    return true;
  }
  if (!j.is_string()) {
    r.Fail("expected a template name or null");
    return false;
  }
  TemplateRef found = r.FindTemplate(j.get<std::string>());
  // An unknown name is an error rather than an empty reference, and t is left as it was. Only an
  // explicit null clears it.
  if (!found) {
    r.Fail("no template named '" + j.get<std::string>() + "'");
    return false;
  }
  t = std::move(found);
  return true;
}

}  // namespace eng
