// Schema migrations: numbered SQL files applied once each, in order, at start.
#pragma once

#include <string>

#include "server/pg.h"

namespace skybird::server {

/// Applies every "NNN_name.sql" of DIR not applied yet, each in a transaction of its own, under
/// an advisory lock so that instances starting together apply each once. Returns how many it
/// applied; throws on a file or statement that fails (the server does not start).
int ApplyMigrations(PgConnection& db, const std::string& dir);

}  // namespace skybird::server
