// Registration of the focus marks.
#include "engine/ui/focus_marks.h"

#include "engine/core/type_registry.h"

namespace eng {
namespace {
const TypeRegistration<DefaultFocus> kDefaultReg("DefaultFocus", [](auto&) {});
const TypeRegistration<BackClick> kBackReg("BackClick", [](auto&) {});
}  // namespace
}  // namespace eng
