// The slot table that tells live handle ids from dead ones.
#include "engine/core/handle.h"

namespace eng {

HandleId Liveness::Acquire() {
  auto& t = Table();
  std::uint32_t index;
  if (!t.freeList.empty()) {
    index = t.freeList.back();
    t.freeList.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.generation.size());
    t.generation.push_back(0);
    t.live.push_back(0);
    view_ = {t.generation.data(), t.live.data(), static_cast<std::uint32_t>(t.generation.size())};
  }
  // Generations start at 1 and skip 0 on wrap-around, so a default id is never alive.
  if (++t.generation[index] == 0) t.generation[index] = 1;
  t.live[index] = 1;
  return {index, t.generation[index]};
}

void Liveness::Release(HandleId id) {
  auto& t = Table();
  if (id.index == 0 || id.index >= t.generation.size() || t.generation[id.index] != id.generation)
    return;
  t.live[id.index] = 0;
  t.freeList.push_back(id.index);
}

}  // namespace eng
