// Registry of component types: name, factory, data fields and operations, all by name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_codec.h"

namespace eng {

struct FieldInfo {
  std::string name;
  std::function<Json(const Component&)> get;
  /// Reads the value into the component; false (and reader.Fail called) when it does not fit.
  std::function<bool(Component&, const Json&, FieldReader&)> set;
};

struct OperationInfo {
  std::string name;
  int arity = 0;
  /// Calls with arguments decoded from a JSON array (or a single value for arity 1).
  std::function<bool(Component&, const Json& args, FieldReader& reader)> call;
};

struct TypeInfo {
  std::string name;
  std::type_index type{typeid(void)};
  std::function<std::unique_ptr<Component>()> create;
  /// The per-step hooks the class defines (ComponentHooks); all of them unless registered.
  unsigned hooks = kAllHooks;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;

  const FieldInfo* field(const std::string& n) const;
  const OperationInfo* operation(const std::string& n) const;
};

/// Every registered component type. Registration happens during static initialisation, one
/// TypeRegistration next to each component class.
class TypeRegistry {
 public:
  static TypeRegistry& Get();
  TypeInfo& Add(TypeInfo info);
  const TypeInfo* Find(const std::string& name) const;
  const TypeInfo* Find(std::type_index type) const;
  std::vector<const TypeInfo*> All() const;

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
};

/// A FieldReader that resolves nothing: for plain values in tests and operation arguments.
class PlainReader : public FieldReader {
 public:
  Object* FindObject(const std::string&) override { return nullptr; }
  TemplateRef FindTemplate(const std::string&) override { return nullptr; }
  std::shared_ptr<const void> FindAsset(std::type_index, const std::string&,
                                        std::string& e) override {
    e = "assets cannot be named here";
    return nullptr;
  }
  void Fail(const std::string& message) override { errors.push_back(message); }
  std::vector<std::string> errors;
};

/// Fills a TypeInfo for component class T. Fields and operations may belong to a base class
/// of T, so a base can describe its members once for all of its derived types.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  /// A data member, read from content and written to dumps under `name`.
  template <class M, class B>
  TypeBuilder& field(const char* name, M B::*member) {
    static_assert(std::is_base_of_v<B, T>);
    info_.fields.push_back({name,
                            [member](const Component& c) {
                              return FieldCodec<M>::Write(static_cast<const T&>(c).*member);
                            },
                            [member](Component& c, const Json& j, FieldReader& r) {
                              return FieldCodec<M>::Read(static_cast<T&>(c).*member, j, r);
                            }});
    return *this;
  }

  /// A value behind a getter and a rule-bearing setter: content and scripts go through the setter.
  template <class G, class S>
  TypeBuilder& property(const char* name, G getter, S setter) {
    using V = std::decay_t<decltype((std::declval<const T&>().*getter)())>;
    info_.fields.push_back({name,
                            [getter](const Component& c) {
                              return FieldCodec<V>::Write((static_cast<const T&>(c).*getter)());
                            },
                            [setter](Component& c, const Json& j, FieldReader& r) {
                              V v{};
                              if (!FieldCodec<V>::Read(v, j, r)) return false;
                              (static_cast<T&>(c).*setter)(v);
                              return true;
                            }});
    return *this;
  }

  /// A public operation callable by name (buttons, animation events, delayed calls, scripts).
  template <class R, class B, class... A>
  TypeBuilder& op(const char* name, R (B::*fn)(A...)) {
    static_assert(std::is_base_of_v<B, T>);
    info_.operations.push_back({name, static_cast<int>(sizeof...(A)),
                                [fn](Component& c, const Json& args, FieldReader& r) {
                                  return CallWith<R, B, A...>(static_cast<T&>(c), fn, args, r,
                                                              std::index_sequence_for<A...>{});
                                }});
    return *this;
  }

 private:
  template <class R, class B, class... A, std::size_t... I>
  static bool CallWith(T& self, R (B::*fn)(A...), const Json& args, FieldReader& r,
                       std::index_sequence<I...>) {
    std::tuple<std::decay_t<A>...> values{};
    if constexpr (sizeof...(A) > 0) {
      const Json list = args.is_array() ? args : Json::array({args});
      if (list.size() != sizeof...(A)) {
        r.Fail("expected " + std::to_string(sizeof...(A)) + " argument(s)");
        return false;
      }
      bool ok = true;
      ((ok = FieldCodec<std::decay_t<A>>::Read(std::get<I>(values), list[I], r) && ok), ...);
      if (!ok) return false;
    }
    (self.*fn)(std::get<I>(values)...);
    return true;
  }

  TypeInfo& info_;
};

/// Registers component class T under `name`; place one next to the class:
///   const eng::TypeRegistration<Rigidbody2D> kReg("Rigidbody2D", [](auto& t) { t.field(...); });
template <class T>
struct TypeRegistration {
  template <class F>
  TypeRegistration(const char* name, F describe) {
    TypeInfo info;
    info.name = name;
    info.type = typeid(T);
    info.create = [] { return std::make_unique<T>(); };
    info.hooks = HooksDefinedBy<T>();
    TypeBuilder<T> builder(info);
    describe(builder);
    TypeRegistry::Get().Add(std::move(info));
  }
};

}  // namespace eng
