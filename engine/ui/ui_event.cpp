// Reading, writing and calling widget bindings.
#include "engine/ui/ui_event.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"

namespace eng {

// Reads bindings from content, writes them back and calls them. Read resolves the object path and
// checks the component, operation and argument count; Invoke looks the component and operation up
// again by name on each call, so a component that has since gone is logged rather than called. An
// event's codec builds on the one for single actions.
bool UiAction::Invoke(const Json& value) const {
  Object* o = object.get();
  if (!o) {
    Log::Error("ui: " + component + "." + operation + " is bound to an object that is gone");
    return false;
  }
  Component* c = o->GetComponent(component);
  const OperationInfo* op = c && c->type() ? c->type()->operation(operation) : nullptr;
  if (!op) {
    Log::Error("ui: '" + o->path() + "' has no " + component + "." + operation);
    return false;
  }
  // Arguments written in content win: a toggle's true reaches a one-argument operation bound
  // without args, but not one bound with [false].
  const Json& callArgs = (args.is_null() && op->arity == 1) ? value : args;
  PlainReader reader;
  if (!op->call(*c, callArgs, reader)) {
    Log::Error("ui: calling " + component + "." + operation + " on '" + o->path() +
               "' failed: " + (reader.errors.empty() ? "bad arguments" : reader.errors.front()));
    return false;
  }
  return true;
}

Json FieldCodec<UiAction>::Write(const UiAction& a) {
  Json j = {{"object", a.object.alive() ? Json(ObjectPathForDump(a.object.get())) : Json(nullptr)},
            {"component", a.component},
            {"operation", a.operation}};
  if (!a.args.is_null()) j["args"] = a.args;
  return j;
}

bool FieldCodec<UiAction>::Read(UiAction& a, const Json& j, FieldReader& r) {
  if (!j.is_object()) {
    r.Fail(R"(expected {"object": path, "component": type, "operation": name})");
    return false;
  }
  for (const char* key : {"object", "component", "operation"}) {
    if (!j.contains(key) || !j[key].is_string()) {
      r.Fail(std::string("binding needs a text \"") + key + "\"");
      return false;
    }
  }
  // Filled separately and moved into `a` at the end, so a failed read leaves `a` as it was.
  UiAction out;
  const std::string path = j["object"].get<std::string>();
  out.component = j["component"].get<std::string>();
  out.operation = j["operation"].get<std::string>();
  if (j.contains("args")) out.args = j["args"];
  Object* o = r.FindObject(path);
  if (!o) {
    r.Fail("binding: no object at path '" + path + "'");
    return false;
  }
  const TypeInfo* type = TypeRegistry::Get().Find(out.component);
  if (!type) {
    r.Fail("binding: no component type '" + out.component + "'");
    return false;
  }
  const OperationInfo* op = type->operation(out.operation);
  if (!op) {
    r.Fail("binding: " + out.component + " has no operation '" + out.operation + "'");
    return false;
  }
  if (!o->GetComponent(out.component)) {
    r.Fail("binding: object '" + path + "' has no " + out.component);
    return false;
  }
  // -1 marks absent args, which differs from an empty array's 0; a bare value counts as one
  // argument.
  const int given =
      out.args.is_null() ? -1 : (out.args.is_array() ? static_cast<int>(out.args.size()) : 1);
  // Written args must match the arity exactly: [1, 2] for a one-argument operation gives 2 != 1
  // and fails. Absent args pass for arity 0 or 1, since Invoke supplies the single value, and fail
  // from 2 up.
  if (given >= 0 ? given != op->arity : op->arity > 1) {
    r.Fail("binding: " + out.component + "." + out.operation + " takes " +
           std::to_string(op->arity) + " argument(s)");
    return false;
  }
  out.object = Handle<Object>(o);
  a = std::move(out);
  return true;
}

Json FieldCodec<UiEvent>::Write(const UiEvent& e) {
  Json list = Json::array();
  for (const UiAction& a : e.actions) list.push_back(FieldCodec<UiAction>::Write(a));
  return list;
}

bool FieldCodec<UiEvent>::Read(UiEvent& e, const Json& j, FieldReader& r) {
  if (j.is_null()) {
    e.actions.clear();
    return true;
  }
  if (j.is_object()) {
    UiAction a;
    if (!FieldCodec<UiAction>::Read(a, j, r)) return false;
    e.actions = {std::move(a)};
    return true;
  }
  if (!j.is_array()) {
    r.Fail("expected a binding, a list of bindings or null");
    return false;
  }
  std::vector<UiAction> out(j.size());
  bool ok = true;
  // Read stands before `&& ok` so that it still runs after a failure and every bad binding in the
  // list is reported.
  for (std::size_t i = 0; i < j.size(); ++i) ok = FieldCodec<UiAction>::Read(out[i], j[i], r) && ok;
  // One bad binding keeps the whole previous list.
  if (ok) e.actions = std::move(out);
  return ok;
}

}  // namespace eng
