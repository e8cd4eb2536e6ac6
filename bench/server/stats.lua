-- POST /v1/statistics with a token from tokens.txt and a fresh idempotency key each time.
local tokens = {}
for line in io.lines(os.getenv("BENCH_TOKENS")) do tokens[#tokens + 1] = line end
local n = 0
local id = tostring({}):match("0x(%x+)")
math.randomseed(os.time() + tonumber(id, 16))
request = function()
  n = n + 1
  local body = string.format(
    '{"statistics":[{"name":"Coins","value":%d}],"gameVersion":"1.0","idempotencyKey":"bench-%s-%012d"}',
    n, id, n)
  return wrk.format("POST", "/v1/statistics", {["Content-Type"] = "application/json",
    ["Authorization"] = "Bearer " .. tokens[math.random(1, #tokens)]}, body)
end
