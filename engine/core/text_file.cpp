// Text helpers for loaders.
#include "engine/core/text_file.h"

#include <fstream>
#include <sstream>

namespace eng {

// Reads text files whole in binary mode, so byte offsets match the file, and takes names and paths
// apart at '/'.
bool ReadTextFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

std::string TextPosition(const std::string& text, std::size_t byte) {
  std::size_t line = 1, col = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

bool IsContentName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  for (const std::string& part : SplitPath(name))
    if (part == "..") return false;
  return name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

bool EndsWith(const std::string& s, const std::string& end) {
  // The size test goes first, as the subtraction would wrap round for a shorter s.
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    // For the last part slash is npos and substr cuts the length at the string's end; "a/" gives
    // "a" and "".
    parts.push_back(path.substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

}  // namespace eng
