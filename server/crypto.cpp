// libsodium: randombytes_buf reads the OS's generator (getrandom), crypto_hash_sha256 hashes.
#include "server/crypto.h"

#include <sodium.h>

namespace skybird::server {

// sodium_init gives 0 on the first start, 1 when already started and -1 on failure, so a repeated
// call still counts as success.
bool CryptoInit() { return sodium_init() >= 0; }

std::string RandomBytes(std::size_t n) {
  std::string out(n, '\0');
  randombytes_buf(out.data(), n);
  return out;
}

std::string Sha256(const std::string& data) {
  std::string out(crypto_hash_sha256_BYTES, '\0');
  crypto_hash_sha256(reinterpret_cast<unsigned char*>(out.data()),
                     reinterpret_cast<const unsigned char*>(data.data()), data.size());
  return out;
}

std::string Hex(const std::string& bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    // High half first: the byte 0xAF gives 'a', then 'f'. The loop variable is unsigned, as a
    // negative char would shift to a negative index.
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

}  // namespace skybird::server
