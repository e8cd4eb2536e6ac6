-- POST /v1/login for a random one of the loaded accounts (device ids bench-device-1 ... bench-device-N).
local accounts = tonumber(os.getenv("BENCH_ACCOUNTS") or "1000000")
math.randomseed(os.time() + tonumber(tostring({}):match("0x(%x+)"), 16))
request = function()
  local body = string.format('{"deviceId":"bench-device-%d","createAccount":false}', math.random(1, accounts))
  return wrk.format("POST", "/v1/login", {["Content-Type"] = "application/json"}, body)
end
