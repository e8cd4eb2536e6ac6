// Checks the game's components share for --check-content: tags, name markers and references.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

namespace skybird::checks {

/// The object's tag must be TAG exactly; WHY says which rule reads it.
inline void RequireTag(const eng::Object& o, const std::string& tag, const char* why,
                       std::vector<std::string>& problems) {
  if (o.tag() != tag)
    problems.push_back("field 'tag': must be \"" + tag + "\" (" + why + "), is \"" + o.tag() +
                       "\"");
}

/// The object's name must contain MARKER; WHY says which rule reads it.
inline void RequireNameMarker(const eng::Object& o, const std::string& marker, const char* why,
                              std::vector<std::string>& problems) {
  if (o.name().find(marker) == std::string::npos)
    problems.push_back("field 'name': must contain \"" + marker + "\" (" + why + "), is \"" +
                       o.name() + "\"");
}

/// An amount (points, ammunition, a penalty factor) that content may not make negative.
inline void RequireNotNegative(int value, const char* field, std::vector<std::string>& problems) {
  if (value < 0)
    problems.push_back(std::string("field '") + field + "': must be 0 or more, is " +
                       std::to_string(value));
}

/// A reference (handle, template, asset) the component cannot do without.
template <class Ref>
void RequireSet(const Ref& ref, const char* field, std::vector<std::string>& problems) {
  if (!ref) problems.push_back(std::string("field '") + field + "': must be set");
}

/// A list with at least COUNT entries, each of them set.
template <class List>
void RequireEntries(const List& list, std::size_t count, const char* field, const char* what,
                    std::vector<std::string>& problems) {
  if (list.size() < count) {
    problems.push_back(std::string("field '") + field + "': needs at least " +
                       std::to_string(count) + " (" + what + "), has " +
                       std::to_string(list.size()));
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!list[i])
      problems.push_back(std::string("field '") + field + "': entry " + std::to_string(i) +
                         " is empty");
}

}  // namespace skybird::checks
