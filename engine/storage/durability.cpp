// The process-wide durability switch.
#include "engine/storage/durability.h"

#include <atomic>

namespace eng {

namespace {
// Read by the services' worker threads as they open their files.
std::atomic<bool> gWait{true};
}  // namespace

bool Durability::WaitForDisk() {
  return gWait.load(std::memory_order_relaxed);
}

void Durability::SetWaitForDisk(bool wait) {
  gWait.store(wait, std::memory_order_relaxed);
}

}  // namespace eng
