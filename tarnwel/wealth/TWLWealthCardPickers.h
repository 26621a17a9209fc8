#pragma once
// The bank, city and branch of a new wealth card, chosen with the shared pickers: the
// ids as chosen (unset until a choice), the names to show, and the opening of each
// picker in its order (a branch needs a bank and a province first). Used by the change
// and the binding of a wealth card.
#include "tarnwel/service/Fields.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class NavigationStack;
}

namespace tarnwel {

class TWLBankSelectDelegate;
class TWLBankBranchSelectDelegate;
class TWLCitySelectDelegate;

struct TWLWealthCardPickers {
  std::optional<std::string> bankId;
  std::optional<std::string> bankProvinceId;
  std::optional<std::string> bankCityId;
  std::optional<std::string> bankBranchId;
  std::string bankName, cityName, branchName;
  // A new bank empties the city and branch; when set, the province as well.
  bool bankClearsProvince = false;

  // Opens the picker of the tag (1 bank, 2 city, 3 branch), pushed without animation;
  // the toast that says what to choose first, when the branch cannot be chosen yet.
  std::optional<std::string> open(kit::NavigationStack& stack, int tag, std::weak_ptr<TWLBankSelectDelegate> bank,
                                  std::weak_ptr<TWLCitySelectDelegate> city,
                                  std::weak_ptr<TWLBankBranchSelectDelegate> branch) const;
  void didSelectBank(const Dictionary& bank);
  void didSelectCity(const Dictionary& location);
  void didSelectBankBranch(const Dictionary& branch);
  bool complete() const;
};

}  // namespace tarnwel
