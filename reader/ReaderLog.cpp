#include "reader/ReaderLog.h"

#include "kit/core/Log.h"
#include "reader/HexText.h"

#include <algorithm>
#include <array>

namespace reader {

namespace {

constexpr std::size_t kLongRun = 16;      // shorter runs are counts, codes and statuses
constexpr std::size_t kFrameHeader = 14;  // 'M'/'m', length, 00, main code, sub code, status

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool startsFrame(std::string_view run) {
  return run.size() >= 2 && (run[0] == '4' || run[0] == '6') && (run[1] == 'd' || run[1] == 'D');
}

// The fields of the replies and commands that hold a card number (plain or enciphered),
// track data (plain or enciphered, the card block), a PIN block, chip data (which holds
// the card number and track 2) or keys.
constexpr std::array<std::string_view, 20> kSecretFields{
    "cardPlaintext", "cardno",  "cardEncryption", "Encryption",    "trackPlaintext", "trackEncryption", "track",
    "TrackA",        "TrackB",  "cdmw",           "pan",           "pin",            "enPin",           "input",
    "data55",        "cdno",    "key",            "myDataString",  "encTracks",      "icData"};

std::string_view firstWord(std::string_view label) {
  const std::size_t end = label.find_first_of(" =,:");
  return label.substr(0, end);
}

}  // namespace

std::string maskedReaderLine(std::string_view line) {
  std::string out(line);
  std::size_t i = 0;
  while (i < out.size()) {
    if (!isHexDigit(out[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < out.size() && isHexDigit(out[end])) ++end;
    if (end - i >= kLongRun) {
      const std::size_t keep = startsFrame(std::string_view(out).substr(i, end - i)) ? kFrameHeader : 0;
      for (std::size_t k = i + keep; k < end; ++k) out[k] = '*';
    }
    i = end;
  }
  return out;
}

void readerLog(bool on, std::string_view line) {
  if (on) kit::logLine(maskedReaderLine(line));
}

bool carriesCardSecret(std::string_view label) {
  const std::string_view word = firstWord(label);
  return std::find(kSecretFields.begin(), kSecretFields.end(), word) != kSecretFields.end();
}

std::string valueText(std::string_view label, Bytes value) {
  std::string text = hexLower(value);
  if (carriesCardSecret(label)) std::fill(text.begin(), text.end(), '*');
  return text;
}

std::string fieldLine(std::string_view label, Bytes value) {
  return "len=" + std::to_string(value.size()) + " " + std::string(label) + valueText(label, value);
}

}  // namespace reader
