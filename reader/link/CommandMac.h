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

// A prepared DES key: the encryption and decryption key schedules of one key. The
// schedules are the cipher library's own (the library does the key schedule and the
// rounds), held by the context rather than in any shared working variable.
class jm_des_context final {
public:
  jm_des_context();
  ~jm_des_context();
  jm_des_context(const jm_des_context&) = delete;
  jm_des_context& operator=(const jm_des_context&) = delete;

private:
  friend int jm_des_key(jm_des_context&, std::span<const std::uint8_t, 8>);
  friend int jm_des_enc(jm_des_context&, std::span<std::uint8_t>, std::size_t);
  struct Schedules;
  Schedules* schedules_;
  bool keyed_ = false;
};

// Prepares `context` with the key schedules of `key`. Returns 0 or kLinkCipherFailed.
int jm_des_key(jm_des_context& context, std::span<const std::uint8_t, 8> key);

// Encrypts `blocks` consecutive 8-byte blocks at the start of `data` in place with the
// context's encryption schedule, each block on its own (ECB). Returns 0,
// kLinkBadLength when `data` is shorter than the blocks (nothing is changed), or
// kLinkCipherFailed (also for a context without a key).
int jm_des_enc(jm_des_context& context, std::span<std::uint8_t> data, std::size_t blocks);

// Encrypts the 8-byte blocks of `data` in place with DES under `key`, each block on its
// own (ECB). Returns 0, kLinkBadLength when `data` is not whole blocks (nothing is
// changed: a last partial block would be read and written past the data's end), or
// kLinkCipherFailed.
int jm_des(std::span<std::uint8_t> data, std::span<const std::uint8_t, 8> key);

// Writes the MAC of `data` into `mac`: the data is folded by XOR into one 8-byte block
// (the last block padded with zero bytes), the block is DES-encrypted under `key`, and
// the MAC is the first 4 bytes of the result. Returns 0, kLinkTooLong for more than
// kMacDataCapacity bytes (then `mac` is left untouched), or kLinkCipherFailed.
int js_calmac(std::span<const std::uint8_t> data, std::span<std::uint8_t, 4> mac,
              std::span<const std::uint8_t, 8> key);

}  // namespace reader
