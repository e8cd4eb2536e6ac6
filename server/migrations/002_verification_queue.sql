-- Replays are jobs that any verifier process takes from this table: the one that claims a
-- pending submission holds it for a lease, and a verifier that dies mid-job leaves it to the
-- next once the lease has run out. attempts counts the claims, so a recording that kills every
-- replay of it is given up on instead of taken for ever.
ALTER TABLE submissions ADD COLUMN claimed_by TEXT;
ALTER TABLE submissions ADD COLUMN attempts INTEGER NOT NULL DEFAULT 0;
