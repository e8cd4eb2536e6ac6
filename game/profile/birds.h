// Per-bird records of the player profile: unlock state and upgrade levels, and their stored text.
#pragma once

#include <string>
#include <vector>

#include "engine/core/field_codec.h"

namespace skybird {

/// One bird of the profile: whether it is unlocked and its upgrade levels of hit points,
/// ammunition and power (0 when never upgraded).
struct BirdDynamicData {
  bool isOpened = false;
  int HpValue = 0;
  int shotsValue = 0;
  int powerValue = 0;
};

/// One record per catalogue entry, same order (index 0, 1, 2).
struct Birds {
  std::vector<BirdDynamicData> birds;
};

/// The stored text: {"birds":[{"isOpened":true,"HpValue":0,"shotsValue":0,"powerValue":0},...]},
/// compact, members in declaration order.
std::string ToStoredJson(const Birds& birds);
/// Reads a stored text. Members are matched by name; a missing one keeps its default and extra
/// ones are ignored, but the list itself must be there. False (OUT untouched, ERROR saying what
/// is wrong) when the text is not JSON, has no list, or a member has the wrong kind of value.
bool ParseStoredJson(const std::string& text, Birds& out, std::string& error);

}  // namespace skybird

namespace eng {

/// Content and dumps write the record as its stored JSON object.
template <>
struct FieldCodec<skybird::Birds> {
  static Json Write(const skybird::Birds& v);
  static bool Read(skybird::Birds& v, const Json& j, FieldReader& r);
};

}  // namespace eng
