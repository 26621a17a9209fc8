#pragma once
// The simulated reader's own cipher: single DES (encryption only) and the 4-byte
// command MAC it checks on commands that reach it by the 1200-baud FSK link, and the
// SHA-1 it checks CA public keys' check values with.
#include <array>
#include <cstdint>
#include <span>

namespace sim {

using DesBlock = std::array<uint8_t, 8>;

// DES encryption of one 8-byte block under an 8-byte key (parity bits ignored).
DesBlock desEncrypt(const DesBlock& block, const DesBlock& key);

// The command MAC: the data, zero-padded to whole 8-byte blocks, folded by XOR into
// one block, encrypted under the key; the first 4 bytes.
std::array<uint8_t, 4> commandMac(std::span<const uint8_t> data, const DesBlock& key);

// SHA-1 (FIPS 180) of the bytes.
std::array<uint8_t, 20> sha1(std::span<const uint8_t> data);

}  // namespace sim
