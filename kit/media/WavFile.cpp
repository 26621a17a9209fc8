/*
 * Turns mono 16-bit clips into WAV bytes and back, and streams samples into a WAV file of unknown
 * final length. Reading loads the file into memory and then walks its chunks, while whole-file
 * writing encodes the clip in memory first. Both writing paths build the same 44-byte header from
 * a sample rate and a data size. The streaming writer must be opened before it appends, and after
 * each append it goes back to rewrite the header with the new total.
 */
#include "kit/media/WavFile.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kit {

namespace {

// 12 bytes of RIFF preamble, 24 of format chunk and 8 of data chunk heading.
constexpr size_t kHeaderSize = 44;
// A RIFF size field is 32 bits; the data chunk must leave room for the header.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderSize;
// Files larger than this are not read into memory.
constexpr uintmax_t kMaxFileBytes = 512ull * 1024 * 1024;

// The top byte is widened to unsigned first, because 0x80 or more shifted by 24 does not fit in an
// int.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// The caller keeps dataBytes within kMaxDataBytes, since both size fields are cut to 32 bits here.
std::array<uint8_t, kHeaderSize> header(int sampleRate, uint64_t dataBytes) {
  std::array<uint8_t, kHeaderSize> h{};
  std::memcpy(&h[0], "RIFF", 4);
  // The RIFF size leaves out its own 8-byte heading: 100 samples are 200 data bytes, so this field
  // holds 236 and the file is 244 bytes long.
  put32(&h[4], uint32_t(36 + dataBytes));
  std::memcpy(&h[8], "WAVE", 4);
  std::memcpy(&h[12], "fmt ", 4);
  put32(&h[16], 16);
  put16(&h[20], 1);  // integer PCM
  put16(&h[22], 1);  // mono
  put32(&h[24], uint32_t(sampleRate));
  put32(&h[28], uint32_t(sampleRate) * 2);
  put16(&h[32], 2);
  put16(&h[34], 16);
  std::memcpy(&h[36], "data", 4);
  put32(&h[40], uint32_t(dataBytes));
  return h;
}

// Lets a caller set the reason and return empty in one statement; a null error is skipped.
std::optional<PcmClip> fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

std::optional<PcmClip> parseWav(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return fail(error, "not a RIFF WAVE file");
  bool haveFormat = false;
  PcmClip clip;
  size_t pos = 12;
  // Unknown chunks are stepped over, and the first data chunk ends the walk, so whatever follows
  // it is ignored.
  while (pos + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + pos;
    uint64_t size = le32(chunk + 4);
    const uint8_t* body = chunk + 8;
    uint64_t left = bytes.size() - pos - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || size > left) return fail(error, "format chunk is cut short");
      uint16_t encoding = le16(body), channels = le16(body + 2), blockAlign = le16(body + 12), bits = le16(body + 14);
      uint32_t rate = le32(body + 4);
      if (encoding != 1) return fail(error, "not integer PCM");
      if (channels != 1) return fail(error, "not mono");
      if (bits != 16 || blockAlign != 2) return fail(error, "not 16-bit samples");
      if (rate == 0 || rate > 384000) return fail(error, "sample rate out of range");
      clip.sampleRate = int(rate);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return fail(error, "data chunk before the format chunk");
      if (size > left) return fail(error, "data chunk is cut short");
      if (size % 2 != 0) return fail(error, "data chunk holds half a sample");
      clip.samples.resize(size / 2);
      for (size_t i = 0; i < clip.samples.size(); ++i) clip.samples[i] = int16_t(le16(body + 2 * i));
      return clip;
    }
    // Chunks are padded to an even size.
    uint64_t next = pos + 8 + size + (size & 1);
    // The 64-bit sum cannot wrap on a 32-bit chunk size. A 5-byte chunk at 12 puts the next at 26;
    // one that runs past the end stops the walk and is reported as a missing chunk.
    if (next > bytes.size()) break;
    pos = size_t(next);
  }
  return fail(error, haveFormat ? "no data chunk" : "no format chunk");
}

std::vector<uint8_t> encodeWav(const PcmClip& clip) {
  auto h = header(clip.sampleRate, clip.samples.size() * 2);
  std::vector<uint8_t> out(h.begin(), h.end());
  out.reserve(kHeaderSize + clip.samples.size() * 2);
  for (int16_t s : clip.samples) {
    // Low byte first, through unsigned: -2 is 0xFFFE and goes out as FE FF.
    out.push_back(uint8_t(uint16_t(s)));
    out.push_back(uint8_t(uint16_t(s) >> 8));
  }
  return out;
}

std::optional<PcmClip> readWav(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return fail(error, "cannot read the file");
  // Checked before the buffer is allocated, as the whole file is held at once.
  if (size > kMaxFileBytes) return fail(error, "file too large");
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(error, "cannot open the file");
  std::vector<uint8_t> bytes(size);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) return fail(error, "cannot read the file");
  return parseWav(bytes, error);
}

bool writeWav(const std::filesystem::path& path, const PcmClip& clip, std::string* error) {
  if (clip.sampleRate <= 0 || clip.samples.size() * 2 > kMaxDataBytes) {
    if (error) *error = "clip cannot be stored as WAV";
    return false;
  }
  auto bytes = encodeWav(clip);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    if (error) *error = "cannot write the file";
    return false;
  }
  return true;
}

WavWriter::~WavWriter() { close(); }

bool WavWriter::open(const std::filesystem::path& path, int sampleRate, std::string* error) {
  // A file still open is finished first, even if the new one is then refused.
  close();
  if (sampleRate <= 0) {
    if (error) *error = "bad sample rate";
    return false;
  }
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    if (error) *error = "cannot create the file";
    return false;
  }
  sampleRate_ = sampleRate;
  samples_ = 0;
  // The header goes out at once with a length of zero, so a file with nothing appended is already
  // a readable, empty WAV.
  if (!writeHeader()) {
    close();
    if (error) *error = "cannot write the file";
    return false;
  }
  return true;
}

// Ends positioned at the end of the file, where the next append continues, and flushes so that the
// header on disk matches the samples.
bool WavWriter::writeHeader() {
  auto h = header(sampleRate_, samples_ * 2);
  return std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h.data(), 1, h.size(), file_) == h.size() &&
         std::fseek(file_, 0, SEEK_END) == 0 && std::fflush(file_) == 0;
}

bool WavWriter::append(std::span<const int16_t> samples) {
  if (!file_) return false;
  // The limit covers earlier appends too and is tested before anything is written, so the file
  // keeps its last valid header.
  if ((samples_ + samples.size()) * 2 > kMaxDataBytes) {
    close();
    return false;
  }
  std::vector<uint8_t> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) put16(&bytes[2 * i], uint16_t(samples[i]));
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    close();
    return false;
  }
  // Counted only once written, because the header takes its length from this total.
  samples_ += samples.size();
  if (!writeHeader()) {
    close();
    return false;
  }
  return true;
}

// May be called repeatedly; the rate and sample count stay readable afterwards.
void WavWriter::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace kit
