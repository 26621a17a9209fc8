#pragma once
// The column of the delivery-address screens, shared by the detail screen (read-only)
// and the editor: a white panel of rows between grey bands and thin lines: the
// receiver's name, the mobile number, the region, the postal code and the street
// address in a text view.
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"
#include "tarnwel/controls/UIPlaceHolderTextView.h"
#include "tarnwel/models/TWLModelAddress.h"

#include <memory>

namespace tarnwel {

struct TWLAddressForm {
  std::shared_ptr<kit::View> panel;
  std::shared_ptr<kit::TextField> nameTextField;
  std::shared_ptr<kit::TextField> phoneTextField;
  std::shared_ptr<kit::Label> addressInfoLabel;
  std::shared_ptr<kit::TextField> postalCodeTextField;
  std::shared_ptr<UIPlaceHolderTextView> addressDetailTextView;
  // The bottom of the line under the text view, in the panel.
  double bottom = 0;

  // The panel as wide as the screen, its text view `detailHeight` high, the fields
  // filled from the address. The region label is left empty for the screen to fill.
  static TWLAddressForm make(double width, double detailHeight, const TWLModelAddress& address);
};

}  // namespace tarnwel
