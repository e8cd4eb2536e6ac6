-- GET the entries around a random logged-in player (tokens.txt).
local tokens = {}
for line in io.lines(os.getenv("BENCH_TOKENS")) do tokens[#tokens + 1] = line end
math.randomseed(os.time() + tonumber(tostring({}):match("0x(%x+)"), 16))
request = function()
  return wrk.format("GET", "/v1/leaderboards/leaderboard_height_record/around?count=2",
    {["Authorization"] = "Bearer " .. tokens[math.random(1, #tokens)]})
end
