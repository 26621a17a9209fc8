#pragma once
// The users' small shops: every user has one, its id the user's mobile number, holding
// goods in the order they were added. A goods item has a 12-digit id text, a name, a
// price in fen and a JPEG picture that the service serves itself.
#include <cstdint>
#include <string>
#include <vector>

namespace sim::payment {

// A shop checkout is a goods collection ("商品收款") whose orderDesc names the shop.
inline constexpr const char* kShopMerchantId = "0003000001";
inline constexpr const char* kShopProductId = "0000000001";
// The lists hand out this many goods a page.
inline constexpr int kShopPageSize = 10;
// A unit price from 0.10 to 20000.00 yuan.
inline constexpr int64_t kShopMinPriceFen = 10;
inline constexpr int64_t kShopMaxPriceFen = 2000000;
// The upper-case MD5 of "goodPic": the default digest that, with the marker "goodPic"
// as the picture, keeps a changed goods item's picture.
inline constexpr const char* kDefaultUnchangedPictureDigest = "B87B6503C1A224CEB69CD40F9D4C5267";

struct GoodsRecord {
  std::string goodId;  // 12 digits
  std::string shopId;  // the owner's mobile number
  std::string name;
  int64_t priceFen = 0;
};

struct GoodsPage {
  std::vector<GoodsRecord> goods;
  bool last = true;
};

}  // namespace sim::payment
