#include "tarnwel/tools/TWLOrderOutcomes.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/tools/TWLTool.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace tarnwel {

namespace {

// The longest order id, trace number or subject kept; the service's are far
// shorter.
constexpr std::size_t kLongestKept = 128;

void outcomesLog(const std::string &line) {
  if (ServiceContext::exists())
    ServiceContext::current().log(line);
}

// An id or subject as this class writes it: text, not empty, no control
// characters.
bool isKeptText(const std::string &text) {
  if (text.empty() || text.size() > kLongestKept)
    return false;
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

} // namespace

std::string TWLOrderOutcomes::currentUser() {
  if (!ServiceContext::exists())
    return "";
  const Dictionary *info = TWLTool::fetchUserInfo();
  if (!info)
    return "";
  auto it = info->find("mobileNo");
  return it == info->end() ? std::string() : it->second;
}

std::string TWLOrderOutcomes::storeKey(const std::string &user) {
  return "TWLOrderOutcomes." + user;
}

TWLOrderOutcomes::Book TWLOrderOutcomes::load(const std::string &user) {
  Book book;
  if (!kit::Runtime::exists())
    return book;
  const nlohmann::json stored =
      kit::Runtime::current().defaults().object(storeKey(user));
  if (stored.is_null())
    return book;
  const std::string where = "stored payment outcomes: ";
  if (!stored.is_object()) {
    outcomesLog(where + "not a dictionary, left out");
    return book;
  }
  bool skipped = false;
  if (auto orders = stored.find("orders"); orders != stored.end()) {
    if (orders->is_object()) {
      for (auto it = orders->begin(); it != orders->end(); ++it) {
        if (isKeptText(it.key()) && it.value().is_boolean()) {
          book.orders[it.key()] = it.value().get<bool>();
        } else {
          skipped = true;
        }
      }
    } else {
      skipped = true;
    }
  }
  if (auto used = stored.find("used"); used != stored.end()) {
    if (used->is_object()) {
      for (auto it = used->begin(); it != used->end(); ++it) {
        const std::string &subject = it.key();
        const nlohmann::json &entry = it.value();
        const auto orderId =
            entry.is_object() ? entry.find("orderId") : entry.end();
        const auto realAmt =
            entry.is_object() ? entry.find("realAmt") : entry.end();
        const auto sentAt =
            entry.is_object() ? entry.find("sentAt") : entry.end();
        const bool good =
            isKeptText(subject) && entry.is_object() && orderId != entry.end() &&
            orderId->is_string() && isKeptText(orderId->get<std::string>()) &&
            realAmt != entry.end() && realAmt->is_number_integer() &&
            realAmt->get<int64_t>() >= 0 &&
            (sentAt == entry.end() || sentAt->is_number_integer());
        if (!good) {
          skipped = true;
          continue;
        }
        UsedOrder order{orderId->get<std::string>(), realAmt->get<int64_t>(),
                        std::nullopt};
        if (sentAt != entry.end())
          order.sentAt = kit::TimePoint(kit::Duration(sentAt->get<int64_t>()));
        book.used[subject] = std::move(order);
      }
    } else {
      skipped = true;
    }
  }
  if (skipped)
    outcomesLog(where + "an entry that is not one of ours was left out");
  return book;
}

void TWLOrderOutcomes::store(const std::string &user, const Book &book) {
  if (!kit::Runtime::exists())
    return;
  kit::Defaults &defaults = kit::Runtime::current().defaults();
  if (book.orders.empty() && book.used.empty()) {
    defaults.remove(storeKey(user));
  } else {
    nlohmann::json orders = nlohmann::json::object();
    for (const auto &[orderId, unknown] : book.orders)
      orders[orderId] = unknown;
    nlohmann::json used = nlohmann::json::object();
    for (const auto &[subject, order] : book.used) {
      nlohmann::json entry = {{"orderId", order.orderId},
                              {"realAmt", order.realAmt}};
      if (order.sentAt)
        entry["sentAt"] =
            static_cast<int64_t>(order.sentAt->time_since_epoch().count());
      used[subject] = std::move(entry);
    }
    defaults.setDictionary(storeKey(user), {{"orders", std::move(orders)},
                                            {"used", std::move(used)}});
  }
  // On the disk before the request goes out: a process killed while its reply
  // is out still finds the outcome not known when it starts again.
  if (!defaults.synchronize())
    outcomesLog("stored payment outcomes: not written; kept for this run");
}

void TWLOrderOutcomes::markUnknown(const std::string &user,
                                   const std::string &orderId) {
  if (!isKeptText(orderId))
    return;
  Book book = load(user);
  if (auto it = book.orders.find(orderId);
      it != book.orders.end() && it->second)
    return;
  book.orders[orderId] = true;
  store(user, book);
}

void TWLOrderOutcomes::markKnown(const std::string &user,
                                 const std::string &orderId) {
  Book book = load(user);
  auto it = book.orders.find(orderId);
  if (it == book.orders.end() || !it->second)
    return;
  it->second = false;
  store(user, book);
}

void TWLOrderOutcomes::settle(const std::string &user,
                              const std::string &orderId) {
  forget(user, orderId);
}

void TWLOrderOutcomes::forget(const std::string &user,
                              const std::string &orderId) {
  Book book = load(user);
  const bool kept = book.orders.erase(orderId) > 0;
  const auto usedBefore = book.used.size();
  std::erase_if(book.used, [&](const auto &entry) {
    return entry.second.orderId == orderId;
  });
  if (kept || book.used.size() != usedBefore)
    store(user, book);
}

bool TWLOrderOutcomes::isUnknown(const std::string &user,
                                 const std::string &orderId) const {
  const Book book = load(user);
  auto it = book.orders.find(orderId);
  return it != book.orders.end() && it->second;
}

bool TWLOrderOutcomes::inDoubt(const std::string &user,
                               const std::string &orderId) const {
  return load(user).orders.contains(orderId);
}

void TWLOrderOutcomes::noteUsed(const std::string &user,
                                const std::string &subject, UsedOrder order) {
  if (!isKeptText(subject) || !isKeptText(order.orderId))
    return;
  Book book = load(user);
  book.used[subject] = std::move(order);
  store(user, book);
}

std::optional<TWLOrderOutcomes::UsedOrder>
TWLOrderOutcomes::unknownUsedFor(const std::string &user,
                                 const std::string &subject) const {
  const Book book = load(user);
  auto it = book.used.find(subject);
  if (it == book.used.end())
    return std::nullopt;
  auto order = book.orders.find(it->second.orderId);
  if (order == book.orders.end() || !order->second)
    return std::nullopt;
  return it->second;
}

} // namespace tarnwel
