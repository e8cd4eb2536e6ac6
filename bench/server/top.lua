-- GET the top 10.
request = function()
  return wrk.format("GET", "/v1/leaderboards/leaderboard_height_record/top?count=10")
end
