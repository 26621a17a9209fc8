#pragma once
// The writes of the own shop's goods list (save, change, delete) as they are kept while
// their outcome is not known (TWLKeptWrites), what the list's records say of each, and
// the look-up that reads the whole list for them. The list comes in pages: a write is
// judged only against every page, read to the last; a list that could not be read to its
// end proves nothing.
#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/service/TWLBaseInterface.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/shop/TWLShopBag.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarnwel {

inline constexpr const char* kTWLGoodsList = "goods";

// A goods item as the editor sends it: its name and its unit price ("12.50").
std::string twlGoodsSignature(const std::string& name, int64_t priceFen);
// The kept items: a new goods item by what it says, a change or a deletion by its id
// (a change keeps what it says as its detail).
inline std::string twlGoodsAddItem(const std::string& signature) { return "add:" + signature; }
inline std::string twlGoodsChangeItem(const std::string& goodId) { return "mod:" + goodId; }
inline std::string twlGoodsDeleteItem(const std::string& goodId) { return "del:" + goodId; }

// Whether the whole list shows the kept write done: a new goods item when a record says
// what it said; a change when the record of its id says what the change said; a
// deletion when no record has its id.
bool twlGoodsListShows(const std::vector<TWLShopGoods>& goods, const TWLKeptWrite& kept);

// Reads the own shop's whole goods list ("GetGoodsList"), page after page to the one
// marked last, through an interface of its own (the screen's paging goes on beside it).
class TWLGoodsLookUp final : public TWLInterfaceDelegate {
public:
  // Pages read at most: a list longer than that is not read to its end.
  static constexpr int kMaxPages = 200;

  TWLGoodsLookUp() : interface_(this) {}

  // Every record of every page, once the last page came.
  std::function<void(const std::vector<TWLShopGoods>& goods)> onLoaded;
  // A page was refused, lost, not sent, or the list did not end: nothing is proven.
  std::function<void()> onFailed;

  // Starts reading from the first page; with a reading on its way, that one answers.
  // False when the request did not go out (onFailed is not called then).
  bool start();
  bool running() const { return running_; }

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;

private:
  bool askPage();
  void fail();

  TWLInterface interface_;
  std::vector<TWLShopGoods> goods_;
  size_t records_ = 0;
  int pages_ = 0;
  bool running_ = false;
};

}  // namespace tarnwel
