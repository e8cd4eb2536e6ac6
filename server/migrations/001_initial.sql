-- Players, their sessions, statistics, achievements, scores and the keys of repeated writes.

-- A device is known by a hash of its id, never by the id itself.
CREATE TABLE players (
  id          BIGSERIAL PRIMARY KEY,
  device_hash BYTEA NOT NULL UNIQUE,
  name        TEXT NOT NULL,
  created_at  TIMESTAMPTZ NOT NULL DEFAULT now()
);

-- A session token is kept only as its SHA-256.
CREATE TABLE sessions (
  token_hash BYTEA PRIMARY KEY,
  player_id  BIGINT NOT NULL REFERENCES players (id),
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  expires_at TIMESTAMPTZ NOT NULL
);
CREATE INDEX sessions_expiry ON sessions (expires_at);

-- Every statistics update as it came (appended, never changed), and the latest per name.
CREATE TABLE stat_events (
  id           BIGSERIAL PRIMARY KEY,
  player_id    BIGINT NOT NULL REFERENCES players (id),
  name         TEXT NOT NULL,
  value        INTEGER NOT NULL,
  game_version TEXT NOT NULL,
  at           TIMESTAMPTZ NOT NULL DEFAULT now()
);
CREATE INDEX stat_events_player ON stat_events (player_id, at);

CREATE TABLE stat_latest (
  player_id  BIGINT NOT NULL REFERENCES players (id),
  name       TEXT NOT NULL,
  value      INTEGER NOT NULL,
  updated_at TIMESTAMPTZ NOT NULL,
  PRIMARY KEY (player_id, name)
);

CREATE TABLE achievements (
  player_id   BIGINT NOT NULL REFERENCES players (id),
  id          TEXT NOT NULL,
  unlocked_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  PRIMARY KEY (player_id, id)
);

-- A write the client may send again is applied once per player and key; the answer it got is
-- kept to answer a repeat with.
CREATE TABLE idempotency_keys (
  player_id  BIGINT NOT NULL REFERENCES players (id),
  key        TEXT NOT NULL,
  kind       TEXT NOT NULL,
  answer     TEXT NOT NULL,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  PRIMARY KEY (player_id, key)
);

-- Every score submitted with its recording: pending until replayed, then accepted or rejected
-- (kept with the reason).
CREATE TABLE submissions (
  id          BIGSERIAL PRIMARY KEY,
  player_id   BIGINT NOT NULL REFERENCES players (id),
  board       TEXT NOT NULL,
  score       INTEGER NOT NULL,
  recording   TEXT NOT NULL,
  status      TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'accepted', 'rejected')),
  reason      TEXT,
  replayed_km INTEGER,
  created_at  TIMESTAMPTZ NOT NULL DEFAULT now(),
  claimed_at  TIMESTAMPTZ NOT NULL DEFAULT now(),
  verified_at TIMESTAMPTZ
);
CREATE INDEX submissions_pending ON submissions (claimed_at) WHERE status = 'pending';

-- Each player's best verified score on each board, with the recording that proved it.
CREATE TABLE best_scores (
  player_id     BIGINT NOT NULL REFERENCES players (id),
  board         TEXT NOT NULL,
  score         INTEGER NOT NULL,
  submission_id BIGINT REFERENCES submissions (id),
  recording     TEXT NOT NULL,
  achieved_at   TIMESTAMPTZ NOT NULL DEFAULT now(),
  PRIMARY KEY (player_id, board)
);
CREATE INDEX best_scores_rank ON best_scores (board, score DESC, achieved_at);
