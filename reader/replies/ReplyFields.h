#pragma once
// Reading reply fields into the result record: a bounded cursor over the reply's data
// and copies that refuse a field wider than its array. A reader reads every field, then
// asks ok() once; a reply that failed either way is a malformed frame.
#include "reader/ByteCursor.h"
#include "reader/HexText.h"

#include <algorithm>
#include <array>
#include <string>

namespace reader {

class FieldReader final {
public:
  explicit FieldReader(Bytes data) : cursor(data) {}

  template <std::size_t N, class Length>
  void put(std::array<std::uint8_t, N>& field, Length& length, Bytes value) {
    if (value.size() > N) {
      fits_ = false;
      return;
    }
    std::copy(value.begin(), value.end(), field.begin());
    length = static_cast<Length>(value.size());
  }
  void refuse() { fits_ = false; }
  bool ok() const { return cursor.ok() && fits_; }

  ByteCursor cursor;

private:
  bool fits_ = true;
};

// The valid bytes of a record field.
template <std::size_t N, class Length>
Bytes valid(const std::array<std::uint8_t, N>& field, Length length) {
  return Bytes(field).first(std::min<std::size_t>(N, length > 0 ? static_cast<std::size_t>(length) : 0));
}

// Bytes read as text, up to the first zero byte.
inline std::string asText(Bytes bytes) {
  auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  return std::string(bytes.begin(), end);
}

}  // namespace reader
