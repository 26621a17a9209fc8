#include "tarnwel/service/LogLine.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tarnwel {

std::string maskedCardNumbers(std::string_view line) {
  constexpr size_t kShortest = 15, kLongest = 19, kKeptFirst = 6, kKeptLast = 4;
  std::string masked(line);
  const auto digit = [&](size_t i) { return masked[i] >= '0' && masked[i] <= '9'; };
  size_t i = 0;
  while (i < masked.size()) {
    if (!digit(i)) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < masked.size() && digit(end)) ++end;
    if (end - i >= kShortest && end - i <= kLongest)
      for (size_t at = i + kKeptFirst; at < end - kKeptLast; ++at) masked[at] = '*';
    i = end;
  }
  return masked;
}

namespace {

enum class Keep { Ends, Nothing };

struct Credential {
  std::string_view name;  // lower case
  Keep keep;
};

// The names the requests and replies give their credentials.
constexpr std::array kCredentials{
    Credential{"token", Keep::Ends},          Credential{"authkey", Keep::Ends},
    Credential{"accesstoken", Keep::Ends},    Credential{"secret", Keep::Nothing},
    Credential{"mobilemac", Keep::Nothing},   Credential{"password", Keep::Nothing},
    Credential{"userpassword", Keep::Nothing}, Credential{"newpassword", Keep::Nothing},
    Credential{"oldpassword", Keep::Nothing}, Credential{"cardpassword", Keep::Nothing},
    Credential{"bankpassword", Keep::Nothing}, Credential{"pin", Keep::Nothing},
    Credential{"pinblock", Keep::Nothing},    Credential{"checkcode", Keep::Nothing},
    // The reader's card record: it holds the card number as its characters' codes.
    Credential{"cardinfo", Keep::Ends},
    // The identity digits a card holder's check was made with.
    Credential{"customerpid", Keep::Nothing},
};

// Replies that carry credentials in a list rather than under a credential's name: the
// red envelope's opening passwords come as the strings of one JSON array.
struct SecretList {
  std::string_view reply;  // the reply's application, as it stands in the line
  std::string_view key;    // the JSON member whose array of strings is secret
};
constexpr std::array kSecretLists{SecretList{"GetRedPackCheckCode.Rsp", "\"resultBean\":["}};

void maskSecretLists(std::string& text) {
  for (const SecretList& list : kSecretLists) {
    if (text.find(list.reply) == std::string::npos) continue;
    for (size_t at = text.find(list.key); at != std::string::npos; at = text.find(list.key, at)) {
      bool inString = false;
      for (at += list.key.size(); at < text.size() && (inString || text[at] != ']'); ++at) {
        if (text[at] == '"') inString = !inString;
        else if (inString) text[at] = '*';
      }
    }
  }
}

bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

const Credential* credentialNamed(std::string_view word) {
  std::string lower(word);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const Credential& c : kCredentials)
    if (c.name == lower) return &c;
  return nullptr;
}

// Masks [from, to) of text as the credential keeps it.
void mask(std::string& text, size_t from, size_t to, Keep keep) {
  constexpr size_t kKept = 4;
  size_t first = from, last = to;
  // A value too short to keep both ends is masked whole.
  if (keep == Keep::Ends && to - from > 2 * kKept) first = from + kKept, last = to - kKept;
  for (size_t i = first; i < last; ++i) text[i] = '*';
}

// Where the value after a credential's name starts and ends in text (the name ends at
// at), or nothing when no value follows it there.
bool valueAfter(const std::string& text, std::string_view name, size_t at, size_t& from, size_t& to) {
  auto startsAt = [&](size_t i, std::string_view s) { return text.compare(i, s.size(), s) == 0; };
  auto until = [&](size_t start, std::string_view stops) {
    size_t end = start;
    while (end < text.size() && stops.find(text[end]) == std::string_view::npos) ++end;
    return end;
  };
  // <name>value</name>: the name opened an element.
  if (at < text.size() && text[at] == '>' && at > name.size() && text[at - name.size() - 1] == '<') {
    from = at + 1;
    to = text.find('<', from);
    if (to == std::string::npos) to = text.size();
    return true;
  }
  // "name":"value" (JSON, spaces allowed around the colon).
  if (at < text.size() && text[at] == '"' && at > name.size() && text[at - name.size() - 1] == '"') {
    size_t i = at + 1;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size() || text[i] != ':') return false;
    ++i;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && text[i] == '"') {
      from = i + 1;
      to = until(from, "\"");
    } else {
      from = i;
      to = until(from, ",} ");
    }
    return true;
  }
  if (at >= text.size() || text[at] != '=') return false;
  // name="value", name='value' (attributes); name=value (a query or a plain line).
  if (startsAt(at + 1, "\"") || startsAt(at + 1, "'")) {
    from = at + 2;
    to = until(from, std::string_view(&text[at + 1], 1));
  } else {
    from = at + 1;
    to = until(from, "&; ,\"'<>");
  }
  return true;
}

}  // namespace

std::string maskedCredentials(std::string_view line) {
  std::string masked(line);
  maskSecretLists(masked);
  size_t i = 0;
  while (i < masked.size()) {
    if (!identifierChar(masked[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < masked.size() && identifierChar(masked[end])) ++end;
    const std::string_view word(masked.data() + i, end - i);
    size_t from = 0, to = 0;
    if (const Credential* c = credentialNamed(word); c && valueAfter(masked, word, end, from, to) && to > from) {
      mask(masked, from, to, c->keep);
      i = to;
    } else {
      i = end;
    }
  }
  return masked;
}

std::string maskedLogLine(std::string_view line) { return maskedCardNumbers(maskedCredentials(line)); }

}  // namespace tarnwel
