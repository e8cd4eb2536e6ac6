// Randomness from the OS and SHA-256, through libsodium.
#pragma once

#include <string>

namespace skybird::server {

/// N random bytes from the operating system.
std::string RandomBytes(std::size_t n);
/// SHA-256 of DATA, as 32 bytes.
std::string Sha256(const std::string& data);
/// Lower-case hexadecimal of BYTES.
std::string Hex(const std::string& bytes);
/// BYTES as a PostgreSQL bytea literal parameter ("\x...").
inline std::string Bytea(const std::string& bytes) { return "\\x" + Hex(bytes); }
/// Starts libsodium; false when it cannot (the server does not start).
bool CryptoInit();

}  // namespace skybird::server
