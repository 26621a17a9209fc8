/*
 * Keeps keyed JSON values in memory and saves them to one file. The constructor loads the file;
 * the setters go through put(), which marks the store dirty only on a real change, and
 * synchronize() writes the whole store when it is dirty. The typed getters go through read(),
 * which looks the key up under the mutex, and convert whatever kind is stored instead of failing.
 * A file that could not be used is left in place until the first save, which moves it aside.
 */
#include "kit/core/Defaults.h"

#include "kit/core/Files.h"
#include "kit/core/Json.h"
#include "kit/core/Log.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace kit {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

void logDefaults(const std::string& message) { logError("defaults", message); }

// Checks nested items as well, so one null or non-finite number deep inside refuses the whole
// value. Empty arrays and objects pass.
bool storable(const json& value) {
  switch (value.type()) {
    case json::value_t::string:
    case json::value_t::boolean:
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return true;
    case json::value_t::number_float:
      return std::isfinite(value.get<double>());
    case json::value_t::array:
    case json::value_t::object:
      for (const auto& item : value)
        if (!storable(item)) return false;
      return true;
    default:
      return false;
  }
}

// The integer at the start of a text ("  -12abc" -> -12), clamped to the int64 range.
int64_t leadingInteger(std::string_view text) {
  size_t i = text.find_first_not_of(" \t\r\n");
  if (i == std::string_view::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    int digit = text[i] - '0';
    // Tests before multiplying, as signed overflow is undefined. With 922337203685477580 so far, a
    // 7 still fits and gives the maximum, while an 8 is clamped.
    if (value > (std::numeric_limits<int64_t>::max() - digit) / 10)
      return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

double leadingDouble(std::string_view text) {
  size_t i = text.find_first_not_of(" \t\r\n");
  if (i == std::string_view::npos) return 0;
  if (text[i] == '+') ++i;
  double value = 0;
  auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
  // "3.5kg" gives 3.5, as reading stops at the first character that does not fit. No number, one
  // out of range, "inf" and "nan" give 0.
  if (result.ec != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

int64_t clampToInteger(double d) {
  if (std::isnan(d)) return 0;
  // The bound is 2^63, the first double past the int64 range; casting it or anything above is
  // undefined. Inside the range the cast drops the fraction: -2.9 gives -2.
  if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A stored value read as text: a text as it is, a number in its decimal form, true and
// false as "1" and "0", anything else as the empty text.
std::string stringOf(const json& v) {
  switch (v.type()) {
    case json::value_t::string: return v.get_ref<const std::string&>();
    case json::value_t::boolean: return v.get<bool>() ? "1" : "0";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    // A float keeps its point, so 2.0 reads as "2.0" and not "2".
    case json::value_t::number_float: return v.dump();
    default: return {};
  }
}

// The kind of a stored value; null when there is none.
json::value_t typeOf(const json* v) { return v ? v->type() : json::value_t::null; }

}  // namespace

Defaults::Defaults(fs::path file) : file_(std::move(file)) { load(); }

Defaults::~Defaults() { synchronize(); }

void Defaults::abandonPending() {
  std::lock_guard lock(mutex_);
  dirty_ = false;
  // Stays in force after this call: later changes still show in memory, but synchronize() writes
  // none of them.
  abandoned_ = true;
}

void Defaults::load() {
  removeStrayTemporaries(file_);
  std::error_code ec;
  // A missing file is a normal first start, so it is not logged and nothing needs keeping aside.
  if (!fs::exists(file_, ec)) return;
  // A file longer than any JSON the reader takes is set aside unread.
  const auto size = fs::file_size(file_, ec);
  // A failed size query is left to the read below, which reports its own error.
  if (!ec && size > kJsonMaxBytes) {
    logDefaults(file_.string() + " is too long to be read (" + std::to_string(size) +
                " bytes); starting empty, old file kept as .corrupt");
    // The old file is not touched yet; synchronize() renames it before the first write would
    // replace it.
    keepCorruptFile_ = true;
    return;
  }
  std::string error;
  auto text = readFile(file_, &error);
  if (!text) {
    logDefaults("cannot read " + file_.string() + " (" + error + "); starting empty");
    keepCorruptFile_ = true;
    return;
  }
  auto parsed = parseJson(*text);
  if (!parsed || !parsed->is_object()) {
    logDefaults(file_.string() + " is not a JSON object (or nests deeper than the reader goes); starting empty," +
                " old file kept as .corrupt");
    keepCorruptFile_ = true;
    return;
  }
  values_ = std::move(*parsed);
}

void Defaults::put(std::string_view key, json value) {
  std::lock_guard lock(mutex_);
  // Writing what is already there changes nothing, so the file is not written again
  // for it (the request layer stores the device's address before every request).
  auto it = values_.find(key);
  // The type is compared too because nlohmann's == holds 1 and 1.0 equal, and a change from
  // integer to float would be dropped otherwise.
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else if (it->type() != value.type() || *it != value) {
    *it = std::move(value);
  } else {
    return;
  }
  dirty_ = true;
  changes_.fetch_add(1, std::memory_order_release);
}

// reader gets a pointer into values_, or null when the key is absent, and runs while the mutex is
// held. It must return a copy, since another thread may change or erase the value once the lock is
// gone.
template <class Reader>
auto Defaults::read(std::string_view key, Reader reader) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  return reader(it == values_.end() ? nullptr : &*it);
}

void Defaults::setString(std::string_view key, std::string value) { put(key, std::move(value)); }
void Defaults::setInteger(std::string_view key, int64_t value) { put(key, value); }
void Defaults::setBool(std::string_view key, bool value) { put(key, value); }

void Defaults::setDouble(std::string_view key, double value) {
  // JSON has no form for NaN or infinity, and nlohmann would write null. The old value of the key
  // stays.
  if (!std::isfinite(value)) {
    logDefaults("refused a non-finite number for \"" + std::string(key) + "\"");
    return;
  }
  put(key, value);
}

void Defaults::setArray(std::string_view key, json value) {
  if (!value.is_array() || !storable(value)) {
    logDefaults("refused a value for \"" + std::string(key) + "\" that is not an array of storable values");
    return;
  }
  put(key, std::move(value));
}

void Defaults::setDictionary(std::string_view key, json value) {
  if (!value.is_object() || !storable(value)) {
    logDefaults("refused a value for \"" + std::string(key) + "\" that is not a dictionary of storable values");
    return;
  }
  put(key, std::move(value));
}

json Defaults::object(std::string_view key) const {
  return read(key, [](const json* v) { return v ? *v : json(); });
}

std::string Defaults::string(std::string_view key) const { return string(key, {}); }

std::string Defaults::string(std::string_view key, std::string_view whenAbsent) const {
  // whenAbsent covers a missing key only; a stored array or object reads as empty text.
  return read(key, [whenAbsent](const json* v) { return v ? stringOf(*v) : std::string(whenAbsent); });
}

int64_t Defaults::integer(std::string_view key) const {
  return read(key, [](const json* v) -> int64_t {
    switch (typeOf(v)) {
      case json::value_t::number_integer: return v->get<int64_t>();
      case json::value_t::number_unsigned: {
        uint64_t u = v->get<uint64_t>();
        // Clamped because a plain cast would turn 2^63 into a negative number.
        return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                              : static_cast<int64_t>(u);
      }
      case json::value_t::number_float: return clampToInteger(v->get<double>());
      case json::value_t::boolean: return v->get<bool>() ? 1 : 0;
      case json::value_t::string: return leadingInteger(v->get_ref<const std::string&>());
      default: return 0;
    }
  });
}

bool Defaults::boolean(std::string_view key) const {
  return read(key, [](const json* v) -> bool {
    switch (typeOf(v)) {
      case json::value_t::boolean: return v->get<bool>();
      case json::value_t::number_integer:
      case json::value_t::number_unsigned:
      case json::value_t::number_float: return v->get<double>() != 0;
      case json::value_t::string: {
        const auto& s = v->get_ref<const std::string&>();
        // Ignores case, and takes any text starting with a non-zero whole number, such as "2x".
        // "on" and "0.5" read as false.
        return equalsIgnoringCase(s, "true") || equalsIgnoringCase(s, "yes") || leadingInteger(s) != 0;
      }
      default: return false;
    }
  });
}

double Defaults::doubleValue(std::string_view key) const {
  return read(key, [](const json* v) -> double {
    switch (typeOf(v)) {
      case json::value_t::number_integer:
      case json::value_t::number_unsigned:
      case json::value_t::number_float: return v->get<double>();
      case json::value_t::boolean: return v->get<bool>() ? 1 : 0;
      case json::value_t::string: return leadingDouble(v->get_ref<const std::string&>());
      default: return 0;
    }
  });
}

json Defaults::array(std::string_view key) const {
  json v = object(key);
  return v.is_array() ? v : json::array();
}

json Defaults::dictionary(std::string_view key) const {
  json v = object(key);
  return v.is_object() ? v : json::object();
}

bool Defaults::has(std::string_view key) const {
  // True for a stored null as well, which object() cannot tell from a missing key.
  return read(key, [](const json* v) { return v != nullptr; });
}

void Defaults::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (values_.erase(key) > 0) {
    dirty_ = true;
    changes_.fetch_add(1, std::memory_order_release);
  }
}

bool Defaults::synchronize() {
  // Held through the write, so no change can slip in between the dump and the clearing of dirty_.
  std::lock_guard lock(mutex_);
  if (!dirty_ || abandoned_) return true;
  if (keepCorruptFile_) {
    fs::path aside = file_;
    aside += ".corrupt";
    std::error_code ec;
    // Replaces a .corrupt file left from an earlier time.
    fs::rename(file_, aside, ec);
    std::error_code missing;
    // A failed rename matters only while the old file is still there, since writing would then
    // destroy it. Returning leaves both flags set, so the next call tries again.
    if (ec && fs::exists(file_, missing)) {
      logDefaults("cannot keep the unreadable " + file_.string() + " aside: " + ec.message());
      return false;
    }
    keepCorruptFile_ = false;
  }
  std::string error;
  if (!writeFileAtomically(file_, dumpJson(values_, 2), &error)) {
    logDefaults(error);
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace kit
