// Reading members of stored profile records: by name, defaults kept, wrong kinds reported.
#pragma once

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace skybird::record_json {

/// Reads member NAME of OBJ into OUT when present. False (with ERROR) when it is there but is
/// not a whole number that fits an int.
inline bool ReadInt(const nlohmann::json& obj, const char* name, int& out, std::string& error) {
  auto it = obj.find(name);
  if (it == obj.end()) return true;
  if (it->is_number_integer()) {
    if (it->is_number_unsigned()) {
      const auto v = it->get<std::uint64_t>();
      if (v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
        out = static_cast<int>(v);
        return true;
      }
    } else {
      const auto v = it->get<std::int64_t>();
      if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
        out = static_cast<int>(v);
        return true;
      }
    }
  }
  error = std::string("\"") + name + "\" is " + it->dump() + ", not a whole number";
  return false;
}

/// Reads member NAME of OBJ into OUT when present. False (with ERROR) when it is not a boolean.
inline bool ReadBool(const nlohmann::json& obj, const char* name, bool& out, std::string& error) {
  auto it = obj.find(name);
  if (it == obj.end()) return true;
  if (it->is_boolean()) {
    out = it->get<bool>();
    return true;
  }
  error = std::string("\"") + name + "\" is " + it->dump() + ", not true or false";
  return false;
}

/// The array under member NAME of OBJ, or nullptr when absent. Sets ERROR and OK false when the
/// member is there but is not an array.
inline const nlohmann::json* FindArray(const nlohmann::json& obj, const char* name, bool& ok,
                                       std::string& error) {
  ok = true;
  auto it = obj.find(name);
  if (it == obj.end()) return nullptr;
  if (it->is_array()) return &*it;
  ok = false;
  error = std::string("\"") + name + "\" is not a list";
  return nullptr;
}

/// Parses TEXT; false (with ERROR) unless it is a JSON object.
inline bool ParseObject(const std::string& text, nlohmann::json& out, std::string& error) {
  out = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (out.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  if (!out.is_object()) {
    error = "not a JSON object";
    return false;
  }
  return true;
}

}  // namespace skybird::record_json
