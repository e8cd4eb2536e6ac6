-- A profile kept on the server so a player can move it to another device, the one-time codes
-- that carry it there, and the devices linked to an account besides the one that made it.

-- One document per account: the latest save, its version (1 for the first save, one more for
-- each after it) and when it came.
CREATE TABLE profiles (
  player_id BIGINT PRIMARY KEY REFERENCES players (id) ON DELETE CASCADE,
  version   BIGINT NOT NULL,
  document  TEXT NOT NULL,
  saved_at  TIMESTAMPTZ NOT NULL DEFAULT now()
);

-- A code is kept only as its SHA-256, with its expiry; used_at is set by the one link it makes.
CREATE TABLE profile_codes (
  code_hash  BYTEA PRIMARY KEY,
  player_id  BIGINT NOT NULL REFERENCES players (id) ON DELETE CASCADE,
  expires_at TIMESTAMPTZ NOT NULL,
  used_at    TIMESTAMPTZ
);
CREATE INDEX profile_codes_player ON profile_codes (player_id);

-- A device linked by a code logs in as that account from then on (its own first account, if it
-- had one, is left as it was). Known by a hash of its id, as players are.
CREATE TABLE linked_devices (
  device_hash BYTEA PRIMARY KEY,
  player_id   BIGINT NOT NULL REFERENCES players (id) ON DELETE CASCADE,
  linked_at   TIMESTAMPTZ NOT NULL DEFAULT now()
);
CREATE INDEX linked_devices_player ON linked_devices (player_id);

-- The device a session was opened for (a hash, as above), so a link moves that device.
ALTER TABLE sessions ADD COLUMN device_hash BYTEA;
