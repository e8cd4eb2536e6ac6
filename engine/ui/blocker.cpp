// Registration of the press blocker.
#include "engine/ui/blocker.h"

#include "engine/core/type_registry.h"

namespace eng {
namespace {

const TypeRegistration<Blocker> kReg("Blocker", [](auto&) {});

}  // namespace
}  // namespace eng
