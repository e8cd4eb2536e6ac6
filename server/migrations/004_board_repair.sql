-- The best scores of the last minutes, which the servers copy to the Redis board again in case
-- the process that wrote one to PostgreSQL stopped before it reached Redis.
CREATE INDEX best_scores_achieved ON best_scores (achieved_at);
