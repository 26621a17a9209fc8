#include "sim/payment/MoneyRules.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>

namespace sim::payment {
namespace {

// Every collection is an order of one merchant; the product names the kind.
constexpr const char* kCollectionMerchantId = "0003000001";

constexpr std::array<CollectionType, 3> kTypes{{
    {"01", "商品收款", kCollectionMerchantId, "0000000001"},
    {"02", "餐饮服务", kCollectionMerchantId, "0000000002"},
    {"03", "生活服务", kCollectionMerchantId, "0000000003"},
}};

constexpr std::array<CollectionMerchant, 8> kMerchants{{
    {"01", "服装鞋帽"},
    {"01", "日用百货"},
    {"01", "数码家电"},
    {"02", "中式餐饮"},
    {"02", "快餐小吃"},
    {"02", "茶饮咖啡"},
    {"03", "美容美发"},
    {"03", "家政维修"},
}};

// Collections pay this many thousandths of the order amount.
constexpr int64_t kCollectionFeePerMille = 5;

// The payments to a mobile number by card and the utility bills: each product charges its share of the
// amount, in ten-thousandths, up to its cap (0: none).
struct FeeProduct {
  std::string_view merchantId;
  int64_t perTenThousand;
  int64_t capFen;
};
constexpr std::array<FeeProduct, 6> kFeeProducts{{
    {"0001000003", 49, 0},
    {"0001000004", 100, 3500},
    {"0001000005", 78, 0},
    {"0001000006", 125, 0},
    {"0002000031", 100, 0},
    {"0002000021", 100, 0},  // utility bills
}};

// The simulator's own hexadecimal, on purpose: sharing the application's would let a fault in it hide.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string hexOf(std::string_view bytes, const char* digits) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 0x0F];
  }
  return out;
}

void appendClean(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '|') {
      out += "｜";
    } else if (c == ',') {
      out += "，";
    } else {
      out += c;
    }
  }
}

}  // namespace

std::span<const CollectionType> collectionTypes() { return kTypes; }

std::vector<CollectionMerchant> collectionMerchants(std::string_view merchantTypeId) {
  std::vector<CollectionMerchant> found;
  for (const CollectionMerchant& merchant : kMerchants)
    if (merchantTypeId == merchant.merchantTypeId) found.push_back(merchant);
  return found;
}

bool isCollectionMerchant(std::string_view merchantId) { return merchantId == kCollectionMerchantId; }

int64_t orderFeeFen(std::string_view merchantId, int64_t orderAmtFen) {
  if (orderAmtFen <= 0) return 0;
  if (isCollectionMerchant(merchantId)) return (orderAmtFen * kCollectionFeePerMille + 999) / 1000;
  for (const FeeProduct& product : kFeeProducts) {
    if (product.merchantId != merchantId) continue;
    const int64_t fee = (orderAmtFen * product.perTenThousand + 9999) / 10000;
    return product.capFen > 0 && fee > product.capFen ? product.capFen : fee;
  }
  return 0;
}

std::optional<int64_t> parseFen(std::string_view text) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string yuanText(int64_t fen) {
  char text[32];
  const char* sign = fen < 0 ? "-" : "";
  const int64_t magnitude = fen < 0 ? -fen : fen;
  std::snprintf(text, sizeof text, "%s%lld.%02lld", sign, static_cast<long long>(magnitude / 100),
                static_cast<long long>(magnitude % 100));
  return text;
}

std::string maskedCardNo(const std::string& pan) {
  if (pan.size() <= 10) return pan;
  return pan.substr(0, 6) + std::string(pan.size() - 10, '*') + pan.substr(pan.size() - 4);
}

std::string maskedMobileNo(const std::string& mobileNo) {
  if (mobileNo.size() <= 7) return mobileNo;
  return mobileNo.substr(0, 3) + "****" + mobileNo.substr(7);
}

std::string captioned(std::string_view caption, std::string_view value) {
  std::string out;
  appendClean(out, caption);
  out += '|';
  appendClean(out, value);
  out += '|';
  return out;
}

// The simulator's own hexadecimal, on purpose: sharing the application's would let a fault in it hide.
std::string hexLower(std::string_view bytes) { return hexOf(bytes, "0123456789abcdef"); }
std::string hexUpper(std::string_view bytes) { return hexOf(bytes, "0123456789ABCDEF"); }

std::optional<std::string> bytesOfHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = hexValue(hex[i]);
    int low = hexValue(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
  }
  return out;
}

// The simulator's own MD5, on purpose: sharing the application's would let a fault in it hide.
std::string md5Upper(std::string_view bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), md, &length, EVP_md5(), nullptr) != 1) return {};
  return hexUpper(std::string_view(reinterpret_cast<const char*>(md), length));
}

std::string dataText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace sim::payment
