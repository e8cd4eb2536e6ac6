// How a catalogue entry reads from content and shows in dumps, as the catalogue file writes it.
#pragma once

#include "engine/core/field_codec.h"
#include "game/profile/birds_data_so.h"

namespace eng {

/// A BirdData is the object of one catalogue entry: {"name": ..., "maxShots": ..., ...}.
/// Members left out keep their value; a member of the wrong kind is refused.
template <>
struct FieldCodec<skybird::BirdData> {
  static Json Write(const skybird::BirdData& v);
  static bool Read(skybird::BirdData& v, const Json& j, FieldReader& r);
};

}  // namespace eng
