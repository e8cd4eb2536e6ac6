// Puts the device's language into a window's labels the moment it opens.
#pragma once

namespace eng {
class Object;
}

namespace skybird {

/// Writes into every localized label below ROOT (hidden ones too) the words its Localization
/// chooses for the device's language. A label chooses when it starts, at the start of the next
/// frame; a window opened in the middle of a frame (by a contact, a routine, a press) would
/// otherwise be drawn once with the words its template was written with.
void LocalizeNow(eng::Object& root);

}  // namespace skybird
