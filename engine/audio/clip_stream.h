// A long clip's samples read a block at a time, round and round: how a looping track plays
// without all of it in memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace eng {

/// Reads interleaved 16-bit frames from the start of a clip, going back to its start at its
/// end. Read is called on the sound device's thread only, one call at a time.
class ClipStream {
 public:
  virtual ~ClipStream() = default;
  /// Fills `out` with the next `frames` frames (frames x channels values); false when the
  /// samples can no longer be read (then `out` is silence).
  virtual bool Read(std::int16_t* out, std::size_t frames) = 0;
};

}  // namespace eng
