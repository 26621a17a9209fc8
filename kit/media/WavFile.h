#pragma once
// WAV files of 16-bit mono PCM: read whole, written whole, or written as a stream
// whose header is kept valid after every append (a capture cut short is still a
// readable file).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kit {

struct PcmClip {
  int sampleRate = 0;
  std::vector<int16_t> samples;
  bool operator==(const PcmClip&) const = default;
};

// Parses a whole file held in memory; nothing when it is not 16-bit mono PCM, with
// the reason in `error`.
std::optional<PcmClip> parseWav(std::span<const uint8_t> bytes, std::string* error = nullptr);
std::vector<uint8_t> encodeWav(const PcmClip& clip);

std::optional<PcmClip> readWav(const std::filesystem::path& path, std::string* error = nullptr);
bool writeWav(const std::filesystem::path& path, const PcmClip& clip, std::string* error = nullptr);

class WavWriter final {
public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool open(const std::filesystem::path& path, int sampleRate, std::string* error = nullptr);
  bool isOpen() const { return file_ != nullptr; }
  int sampleRate() const { return sampleRate_; }
  uint64_t sampleCount() const { return samples_; }
  // Appends samples; false (and the file closed) when the disk refuses them or the
  // file would pass the 4 GiB a WAV file can describe.
  bool append(std::span<const int16_t> samples);
  void close();

private:
  bool writeHeader();

  std::FILE* file_ = nullptr;
  int sampleRate_ = 0;
  uint64_t samples_ = 0;
};

}  // namespace kit
