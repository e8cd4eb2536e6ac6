// Operations bound to a widget in content (a button's onClick), called by name when it fires.
#pragma once

#include <string>
#include <vector>

#include "engine/core/field_codec.h"
#include "engine/core/handle.h"

namespace eng {

class Object;

/// One binding: {"object": path, "component": type name, "operation": name, "args": [...]}.
struct UiAction {
  Handle<Object> object;
  std::string component;
  std::string operation;
  /// Arguments as content wrote them; null when the binding gives none.
  Json args;

  /// Calls the operation. A one-argument operation bound without args gets `value` (a toggle
  /// passes its new state). A target that is gone or refuses the call is logged, never thrown.
  bool Invoke(const Json& value = nullptr) const;
};

/// What a widget calls when it fires: the bindings from content, in order.
struct UiEvent {
  std::vector<UiAction> actions;
  void Invoke(const Json& value = nullptr) const {
    for (const UiAction& a : actions) a.Invoke(value);
  }
  bool empty() const { return actions.empty(); }
};

template <>
struct FieldCodec<UiAction> {
  static Json Write(const UiAction& a);
  /// Checks at load time that the object has that component and the component that operation,
  /// so a misspelt binding is a content error naming the field rather than a dead button.
  static bool Read(UiAction& a, const Json& j, FieldReader& r);
};

/// A single binding object, a list of them, or null.
template <>
struct FieldCodec<UiEvent> {
  static Json Write(const UiEvent& e);
  static bool Read(UiEvent& e, const Json& j, FieldReader& r);
};

}  // namespace eng
