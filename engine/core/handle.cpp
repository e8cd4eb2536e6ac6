// The slot table that tells live handle ids from dead ones.
#include "engine/core/handle.h"

#include <vector>

namespace eng {
namespace {

struct Slots {
  std::vector<std::uint32_t> generation{0};  // slot 0 is never handed out
  std::vector<std::uint32_t> live{0};
  std::vector<std::uint32_t> freeList;
};

Slots& Table() {
  static Slots s;
  return s;
}

}  // namespace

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

bool Liveness::Alive(HandleId id) {
  const auto& t = Table();
  return id.index != 0 && id.index < t.generation.size() && t.live[id.index] &&
         t.generation[id.index] == id.generation;
}

}  // namespace eng
