#pragma once
// The 4-byte command MAC of the FSK link and the single DES under it. Commands sent as
// 1200-baud FSK carry the MAC between payload and check byte; replies carry none.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace reader {

// The MAC key, the same for every reader and every command (DES ignores the low bit
// of each byte).
inline constexpr std::array<std::uint8_t, 8> f2f_mackey8 = {0x5A, 0x3C, 0x96, 0xE1, 0x27, 0xB4, 0x4B, 0xD8};

// The most data a MAC is computed over.
inline constexpr std::size_t kMacDataCapacity = 2000;

// Encrypts the 8-byte blocks of `data` in place with DES under `key`, each block on its
// own (ECB). Returns 0, kLinkBadLength when `data` is not whole blocks (nothing is
// changed), or kLinkCipherFailed.
int jm_des(std::span<std::uint8_t> data, std::span<const std::uint8_t, 8> key);

// Writes the MAC of `data` into `mac`: the data is folded by XOR into one 8-byte block
// (the last block padded with zero bytes), the block is DES-encrypted under `key`, and
// the MAC is the first 4 bytes of the result. Returns 0, kLinkTooLong for more than
// kMacDataCapacity bytes (then `mac` is left untouched), or kLinkCipherFailed.
int js_calmac(std::span<const std::uint8_t> data, std::span<std::uint8_t, 4> mac,
              std::span<const std::uint8_t, 8> key);

}  // namespace reader
