// Small text helpers shared by every loader of content files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace eng {

/// Reads a whole file; false when it cannot be opened.
bool ReadTextFile(const std::string& path, std::string& out);
/// "line L, column C" of a byte offset, for parse errors people can find in an editor.
std::string TextPosition(const std::string& text, std::size_t byte);
/// True for a name that stays inside the content folder: relative, no ".." part, not empty.
/// Names come from content files and scripts, so they must not reach other files.
bool IsContentName(const std::string& name);
bool EndsWith(const std::string& s, const std::string& end);
/// "A/B/C" -> {"A", "B", "C"}; "" -> {""}.
std::vector<std::string> SplitPath(const std::string& path);

}  // namespace eng
