// Tells a SQLite database file from anything else by its header, before SQLite touches it.
#pragma once

#include <filesystem>

namespace eng {

/// True when the file starts with SQLite's header, is empty (how SQLite starts a new
/// database) or cannot be read right now (not judged here). SQLite opens whatever it is
/// given and may act on a journal beside it, so a file that is plainly no database must be
/// recognised first and moved aside exactly as it was found.
bool StartsLikeDatabase(const std::filesystem::path& file);

}  // namespace eng
