/*
 * Lets the user choose a collection kind and a merchant in a two-column picker, then creates the
 * order. Loading is chained: the kinds' reply fills merchantTypeList_ and asks for each kind's
 * merchants, and those replies fill the kinds in place and open the picker. Confirming stores the
 * kind in merchantInfo_ and writes the choice into valueLabel_, and nextStep builds the order from
 * both. The order waits in order_ for its reply, which leads to the confirmation screen. The
 * picker callbacks read the same list, so a change to it needs a reload of the column concerned.
 */
#include "tarnwel/payment/TWLCollectionAddViewController.h"

#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLPickerBar.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/payment/TWLCollectionOrderViewController.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

namespace {

constexpr kit::Color kLightGrey = kit::Color::white(2.0 / 3);
constexpr double kPickerHeight = 216;
constexpr int kModeRowTag = 2;

// "确认" while a column has nothing to choose: the mode needs a kind and a merchant.
constexpr const char* kNoTypesMessage = "暂无可选的交易方式";
constexpr const char* kNoMerchantsMessage = "该交易方式暂无可选商户";
// The same while the kinds or their merchants did not come (refused, or no reply): an
// empty column then says nothing of what the service offers.
constexpr const char* kNotLoadedMessage = "交易方式未能加载，请返回后重试";

std::shared_ptr<kit::Label> pickerLabel(double width, std::string text) {
  auto label = kit::Label::make({0, 0, width, 30}, std::move(text));
  label->setFont(kit::Font::named("ArialMT", 14));
  label->setTextColor(kit::Color::black());
  label->setTextAlignment(kit::TextAlignment::Left);
  label->setBackgroundColor(kit::Color::clear());
  return label;
}

// Without a service context the line is dropped.
void log(std::string_view line) {
  if (ServiceContext::exists()) ServiceContext::current().log(line);
}

}  // namespace

TWLCollectionAddViewController::TWLCollectionAddViewController() {
  setModuleName("Collection");
  setTitleText("添加收款详情");
}

// Names TWLInterfaceViewController's version directly, so whatever TWLBaseViewController does at
// this point is passed over.
void TWLCollectionAddViewController::viewWillAppear(bool animated) {
  TWLInterfaceViewController::viewWillAppear(animated);
}

void TWLCollectionAddViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::rgb(240, 240, 240));
  buildModeRow();

  const kit::Size screen = kit::UiContext::current().profile().size;
  const double w = screen.width, h = screen.height;
  nextStepButton_ = TWLCompletionButton::make();
  // A screen 480 points high puts the button at 480 - 370 = 110, one of 568 at 568 - 415 = 153.
  nextStepButton_->setFrame({(w - 291) / 2, h == 480 ? h - 370 : h - 415, 291, 43});
  nextStepButton_->setTitle("下一步");
  auto weak = weakAs<TWLCollectionAddViewController>();
  nextStepButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->nextStep();
  };
  view()->addSubview(nextStepButton_);

  // The picker has to exist before the requests below go out, because handleMerchants uses it
  // without a null check.
  buildPicker();

  // The kinds are asked for twice in a row; both replies are handled alike, each asking
  // for the merchants of every kind it lists.
  for (int i = 0; i < 2; ++i) {
    showWaitView(kWaitTitle);
    interface().fetchCollecMerchantTypeList();
  }
}

void TWLCollectionAddViewController::buildModeRow() {
  const double w = kit::UiContext::current().profile().size.width;
  const kit::Rect frame = TWLCommon::screenIsIphone4() ? kit::Rect{0, 64, w, 35} : kit::Rect{0, 82.5, w, 50};
  const double height = frame.size.height;
  auto weak = weakAs<TWLCollectionAddViewController>();
  // Makes a new recognizer on each call. The row, the caption and the value label each get their
  // own, as both labels take touches themselves and cover much of the row.
  auto openPicker = [weak] {
    return kit::TapGesture::make([weak](kit::TapGesture&) {
      if (auto self = weak.lock()) self->showPicker(true);
    });
  };

  auto row = kit::View::make(frame);
  row->setBackgroundColor(kit::Color::white());
  row->setTag(kModeRowTag);
  row->addGestureRecognizer(openPicker());
  view()->addSubview(row);

  auto caption = kit::Label::make({13, 0, w - 135, height}, "交易方式");
  caption->setFont(kit::Font::named("ArialMT", 15));
  caption->setTextColor(kit::Color::black());
  caption->setTag(kModeRowTag);
  caption->setUserInteractionEnabled(true);
  caption->addGestureRecognizer(openPicker());
  row->addSubview(caption);

  valueLabel_ = kit::Label::make({w - 160, 0, 160, height}, kPlaceholder);
  valueLabel_->setFont(kit::Font::named("ArialMT", 15));
  valueLabel_->setTextColor(kLightGrey);
  valueLabel_->setTag(kModeRowTag);
  valueLabel_->setUserInteractionEnabled(true);
  valueLabel_->addGestureRecognizer(openPicker());
  row->addSubview(valueLabel_);

  auto arrow = kit::ImageView::make({w - 35, 0, 35, height}, "common_arrow_more");
  arrow->setContentMode(kit::ContentMode::Center);
  row->addSubview(arrow);

  auto top = kit::View::make({0, 0, w, 0.5});
  top->setBackgroundColor(kLightGrey);
  row->addSubview(top);
  // This rule belongs to the screen's view, not to the row, hence frame.maxY() as its y; the top
  // rule above is placed in the row's own coordinates.
  auto bottom = kit::View::make({0, frame.maxY(), w, 0.5});
  bottom->setBackgroundColor(kLightGrey);
  view()->addSubview(bottom);
}

void TWLCollectionAddViewController::buildPicker() {
  const kit::Size screen = kit::UiContext::current().profile().size;
  const double w = screen.width, h = screen.height;
  // Moved down by the bar's height, so the picker's lowest kTWLPickerBarHeight points lie below
  // the screen's edge.
  rechargePricePicker_ = kit::PickerView::make({0, h - kPickerHeight + kTWLPickerBarHeight, w, kPickerHeight});
  rechargePricePicker_->setBackgroundColor(kit::Color::white());
  rechargePricePicker_->setDataSource(weakAs<kit::PickerDataSource>());
  rechargePricePicker_->setDelegate(weakAs<kit::PickerDelegate>());
  rechargePricePicker_->setHidden(true);
  view()->addSubview(rechargePricePicker_);

  // Added after the picker, so it lies above it.
  auto weak = weakAs<TWLCollectionAddViewController>();
  pickerMenuLabel_ = makePickerBar(
      rechargePricePicker_->frame().y(), rechargePricePicker_->frame().width(),
      [weak] {
        if (auto self = weak.lock()) self->showPicker(false);
      },
      [weak] {
        if (auto self = weak.lock()) self->confirmPicker();
      });
  view()->addSubview(pickerMenuLabel_);
}

// Picker and bar are shown and hidden together. Closing through the bar's first action ends here
// too and leaves merchantInfo_ and the row's text as they were.
void TWLCollectionAddViewController::showPicker(bool shown) {
  if (rechargePricePicker_) rechargePricePicker_->setHidden(!shown);
  if (pickerMenuLabel_) pickerMenuLabel_->setHidden(!shown);
}

// The result is meant for immediate use: a new kinds reply replaces merchantTypeList_, and a
// pointer into the old list would then dangle. Null before the picker is built.
const TWLCollectionMerchantType* TWLCollectionAddViewController::selectedType() {
  return rechargePricePicker_ ? collectionTypeAt(merchantTypeList_, rechargePricePicker_->selectedRow(0)) : nullptr;
}

// Both columns are checked before anything is written, so a failed confirmation keeps the earlier
// choice and leaves the picker open. listNotLoaded_ only decides which message an empty column
// gets.
void TWLCollectionAddViewController::confirmPicker() {
  const TWLCollectionMerchantType* type = selectedType();
  if (!type) {
    showToast(listNotLoaded_ ? kNotLoadedMessage : kNoTypesMessage);
    return;
  }
  const Dictionary* merchant = collectionMerchantAt(*type, rechargePricePicker_->selectedRow(1));
  if (!merchant) {
    showToast(listNotLoaded_ ? kNotLoadedMessage : kNoMerchantsMessage);
    return;
  }
  merchantInfo_ = *type;
  // This text is more than display: nextStep passes it on as the order's remark and tests it
  // against the placeholder.
  valueLabel_->setText(type->value("merchantValue") + "-" + collectionMerchantName(*merchant));
  showPicker(false);
}

// The row turned in the first column decides whose merchants the second one counts;
// pickerTitleForRow works the same way.
int TWLCollectionAddViewController::pickerNumberOfRows(kit::PickerView& picker, int component) {
  return collectionPickerRows(merchantTypeList_, picker.selectedRow(0), component);
}

std::string TWLCollectionAddViewController::pickerTitleForRow(kit::PickerView& picker, int row, int component) {
  return collectionPickerTitle(merchantTypeList_, picker.selectedRow(0), row, component);
}

std::shared_ptr<kit::View> TWLCollectionAddViewController::pickerViewForRow(kit::PickerView& picker, int row,
                                                                            int component, std::shared_ptr<kit::View>) {
  return pickerLabel(component == 0 ? 120 + 28 : 160, pickerTitleForRow(picker, row, component));
}

// Only a turn of the first column matters, as the second then has to show another kind's
// merchants.
void TWLCollectionAddViewController::pickerDidSelectRow(kit::PickerView& picker, int, int component) {
  if (component == 0) picker.reloadComponent(1);
}

void TWLCollectionAddViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose == "GetMerchantType") {
    handleMerchantTypes(reply);
  } else if (purpose == "GetMerchantInfo") {
    handleMerchants(reply);
  } else if (purpose == "RequestOrder") {
    handleOrder(reply);
  }
}

void TWLCollectionAddViewController::handleMerchantTypes(const XRURLResponse& reply) {
  // A refusal, or no reply, leaves the picker as it was, without a message of its own
  // (the request layer's description, empty after a transport failure, is shown);
  // "确认" on the empty column then says the list did not load.
  if (!respOK()) {
    listNotLoaded_ = true;
    // A toast appears only when there is no response code; a refusal that carries one stays silent
    // until the user confirms an empty column.
    if (respCode().empty()) showToast(respDesc());
    return;
  }
  listNotLoaded_ = false;
  auto types = collectionMerchantTypes(reply.value("data"));
  if (!types) {
    log("GetMerchantType: the reply's data is not a JSON object");
    return;
  }
  // Replaces the whole list, along with merchants already filled into it. That is why each kinds
  // reply asks for the merchants again: with three kinds, two good replies send six requests.
  merchantTypeList_ = std::move(*types);
  for (const TWLCollectionMerchantType& type : merchantTypeList_) {
    showWaitView(kWaitTitle);
    interface().fetchCollecMerchantInfoList(type.value("merchantType"));
  }
  // Only the kinds' column is reloaded; the merchants' column follows when their replies arrive.
  if (rechargePricePicker_) rechargePricePicker_->reloadComponent(0);
}

// Runs once for each merchants reply, in whatever order they come. Each reply that has rows opens
// the picker, even if the user has closed it in the meantime.
void TWLCollectionAddViewController::handleMerchants(const XRURLResponse& reply) {
  if (!respOK()) {
    listNotLoaded_ = true;
    if (respCode().empty()) showToast(respDesc());
    return;
  }
  // A reply without merchants changes nothing.
  auto rows = resultBeanRows(reply.value("data"));
  if (!rows || rows->empty()) return;
  // Gives the index of the kind that was filled, or nothing when no kind matched. The index
  // decides below whether the column on show is out of date.
  std::optional<size_t> filled = collectionFillMerchants(merchantTypeList_, reply.value("data"));
  auto& picker = *rechargePricePicker_;
  if (filled && *filled == 0) {
    // The first kind's merchants: the selection handling of the first row of both
    // columns, which fills the merchants' column; the rows the user turned stay.
    pickerDidSelectRow(picker, 0, 0);
    pickerDidSelectRow(picker, 0, 1);
  } else if (filled && picker.selectedRow(0) == static_cast<int>(*filled)) {
    // The kind on show: its column fills now rather than at the next turn, so that
    // "确认" never takes a merchant the column does not show.
    picker.reloadComponent(1);
  }
  // Whether or not a kind matched.
  showPicker(true);
}

// Needs a confirmed choice: merchantInfo_ supplies the kind's record and the label supplies the
// remark. Turning the picker without confirming changes neither.
void TWLCollectionAddViewController::nextStep() {
  if (!merchantInfo_ || valueLabel_->text().empty() || valueLabel_->text() == kPlaceholder) {
    showToast("请选择交易方式!");
    return;
  }
  showWaitView(kWaitTitle);
  // Stored before the request goes out, since handleOrder combines the reply with it.
  order_ = collectionOrder(merchantInfo_->record, TWLTool::convertMoney(orderAmount_), valueLabel_->text());
  interface().requestOrder(collectionOrderFields(*order_));
}

// Treats a missing order_ like a refusal because it is dereferenced below. A lost reply gets a
// separate text, as the order may exist all the same.
void TWLCollectionAddViewController::handleOrder(const XRURLResponse& reply) {
  if (!respOK() || !order_) {
    showToast(twlReplyLost(reply) ? std::string(kTWLOrderUnknownText) : "生成订单失败！" + respDesc());
    return;
  }
  auto confirmation = std::make_shared<TWLCollectionOrderViewController>();
  confirmation->setRequestOrder(collectionOrderFromReply(reply.response, *order_));
  // Passed on unchanged; this screen makes no use of the value itself.
  confirmation->setPaySuccessfulType(paySuccessfulType_);
  if (auto stack = navigationStack()) stack->push(confirmation, false);
}

}  // namespace tarnwel
