// How each kind of component field is read from JSON (content, scripts) and written to dumps.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component_cast.h"
#include "engine/core/curve.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/template.h"

namespace eng {

using Json = nlohmann::json;
class Object;
class Component;

/// Resolves the references a field value may hold and collects problems. Content loading and
/// script "set" steps each provide one.
class FieldReader {
 public:
  virtual ~FieldReader() = default;
  /// An object by path ("Canvas/Pause/Resume") in the scope being read; nullptr if none.
  virtual Object* FindObject(const std::string& path) = 0;
  virtual TemplateRef FindTemplate(const std::string& name) = 0;
  virtual std::shared_ptr<const void> FindAsset(std::type_index type, const std::string& name,
                                                std::string& error) = 0;
  /// Reports what is wrong with the value being read.
  virtual void Fail(const std::string& message) = 0;
};

/// Path of an object for dumps, or "" for none (defined with Object).
std::string ObjectPathForDump(const Object* o);
/// Registered type name of a component's type, for reference errors.
std::string ComponentTypeName(const std::type_info& t);
/// First component of that type on the object (dynamic_cast lives with Object).
Component* FindComponentOn(Object* o, bool (*matches)(Component*));

template <class T, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static Json Write(bool v) { return v; }
  static bool Read(bool& v, const Json& j, FieldReader& r) {
    if (j.is_boolean()) {
      v = j.get<bool>();
      return true;
    }
    if (j.is_number_integer()) {
      v = j.get<long long>() != 0;
      return true;
    }
    r.Fail("expected true or false");
    return false;
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static Json Write(T v) { return v; }
  static bool Read(T& v, const Json& j, FieldReader& r) {
    using Limits = std::numeric_limits<T>;
    if (j.is_number_unsigned()) {
      const auto u = j.get<std::uint64_t>();
      if (std::in_range<T>(u)) {
        v = static_cast<T>(u);
        return true;
      }
    } else if (j.is_number_integer()) {
      const auto i = j.get<std::int64_t>();
      if (std::in_range<T>(i)) {
        v = static_cast<T>(i);
        return true;
      }
    } else if (j.is_number_float()) {
      // A whole number written with a fraction or an exponent ("3.0", "1e3"); the range is
      // checked before the conversion, which would be undefined outside it. max() + 1 is a power
      // of two, so it is exact as a double.
      const double d = j.get<double>();
      if (d >= static_cast<double>(Limits::min()) && d < static_cast<double>(Limits::max()) + 1.0 &&
          std::trunc(d) == d) {
        v = static_cast<T>(d);
        return true;
      }
    }
    r.Fail("expected a whole number from " + std::to_string(Limits::min()) + " to " +
           std::to_string(Limits::max()));
    return false;
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static Json Write(T v) { return v; }
  static bool Read(T& v, const Json& j, FieldReader& r) {
    if (j.is_number()) {
      v = j.get<T>();
      return true;
    }
    r.Fail("expected a number");
    return false;
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static Json Write(T v) { return static_cast<long long>(v); }
  static bool Read(T& v, const Json& j, FieldReader& r) {
    if (j.is_number_integer()) {
      v = static_cast<T>(j.get<long long>());
      return true;
    }
    r.Fail("expected a whole number (enumeration value)");
    return false;
  }
};

template <>
struct FieldCodec<std::string> {
  static Json Write(const std::string& v) { return v; }
  static bool Read(std::string& v, const Json& j, FieldReader& r) {
    if (j.is_string()) {
      v = j.get<std::string>();
      return true;
    }
    r.Fail("expected a text");
    return false;
  }
};

namespace detail {
bool ReadFloats(const Json& j, float* out, int n, FieldReader& r, const char* what);
}

template <>
struct FieldCodec<Vec2> {
  static Json Write(const Vec2& v) { return Json::array({v.x, v.y}); }
  static bool Read(Vec2& v, const Json& j, FieldReader& r) {
    return detail::ReadFloats(j, &v.x, 2, r, "expected [x, y]");
  }
};

template <>
struct FieldCodec<Vec3> {
  static Json Write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
  static bool Read(Vec3& v, const Json& j, FieldReader& r) {
    if (j.is_array() && j.size() == 2) {
      v.z = 0;
      return detail::ReadFloats(j, &v.x, 2, r, "expected [x, y] or [x, y, z]");
    }
    return detail::ReadFloats(j, &v.x, 3, r, "expected [x, y, z]");
  }
};

/// Colours are [r, g, b] or [r, g, b, a] in [0,1], or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
  static Json Write(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
  static bool Read(Color& c, const Json& j, FieldReader& r);
};

/// Curves are {"keys": [[time, value, inTangent, outTangent], ...]} or the name of a curve asset.
template <>
struct FieldCodec<AnimationCurve> {
  static Json Write(const AnimationCurve& c);
  static bool Read(AnimationCurve& c, const Json& j, FieldReader& r);
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static Json Write(const std::vector<T>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(FieldCodec<T>::Write(e));
    return a;
  }
  static bool Read(std::vector<T>& v, const Json& j, FieldReader& r) {
    if (!j.is_array()) {
      r.Fail("expected a list");
      return false;
    }
    std::vector<T> out(j.size());
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) ok = FieldCodec<T>::Read(out[i], j[i], r) && ok;
    if (ok) v = std::move(out);
    return ok;
  }
};

/// Object references are paths (or null).
template <>
struct FieldCodec<Handle<Object>> {
  static Json Write(const Handle<Object>& h);
  static bool Read(Handle<Object>& h, const Json& j, FieldReader& r);
};

/// Component references are the path of the object that carries the component (or null).
template <class T>
struct FieldCodec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static Json Write(const Handle<T>& h) {
    if (!h.alive()) return nullptr;
    return ObjectPathForDump(&h->object());
  }
  static bool Read(Handle<T>& h, const Json& j, FieldReader& r) {
    Handle<Object> o;
    if (!FieldCodec<Handle<Object>>::Read(o, j, r)) return false;
    if (!o) {
      h.reset();
      return true;
    }
    Component* c =
        FindComponentOn(o.get(), [](Component* c) { return ComponentCast<T>(c) != nullptr; });
    if (!c) {
      r.Fail("object '" + j.get<std::string>() + "' has no " + ComponentTypeName(typeid(T)));
      return false;
    }
    h = Handle<T>(static_cast<T*>(c));
    return true;
  }
};

/// Template references are template names (or null).
template <>
struct FieldCodec<TemplateRef> {
  static Json Write(const TemplateRef& t);
  static bool Read(TemplateRef& t, const Json& j, FieldReader& r);
};

/// Asset references are asset names (or null).
template <class T>
struct FieldCodec<Asset<T>> {
  static Json Write(const Asset<T>& a) { return a.ptr ? Json(a.name) : Json(nullptr); }
  static bool Read(Asset<T>& a, const Json& j, FieldReader& r) {
    if (j.is_null()) {
      a = {};
      return true;
    }
    if (!j.is_string()) {
      r.Fail("expected an asset name or null");
      return false;
    }
    std::string error;
    auto p = r.FindAsset(typeid(T), j.get<std::string>(), error);
    if (!p) {
      r.Fail("asset '" + j.get<std::string>() + "': " + error);
      return false;
    }
    a = {j.get<std::string>(), std::static_pointer_cast<const T>(p)};
    return true;
  }
};

}  // namespace eng
