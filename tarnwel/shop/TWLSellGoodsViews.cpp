/*
 * Builds the tiles, rows and payment bar of the goods grids, and fetches the pictures the tiles
 * show. A tap on a selling tile goes through its delegate first, and the tile changes its count,
 * border and strip only when the delegate answers true. The count has no field of its own: it is
 * the text of the quantity label. The edit tile keeps no count and passes its delegate the goods
 * id with a code for the mark tapped. A row holds two tiles of one kind, and the picture loader
 * fills views later, as replies come in.
 */
#include "tarnwel/shop/TWLSellGoodsViews.h"

#include "kit/core/Log.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLFormRows.h"
#include "kit/ui/Window.h"
#include "tarnwel/service/ServiceContext.h"

namespace tarnwel {

namespace {

// Marks chosen goods: the quantity badge, and the picture's border once a piece has been taken.
constexpr kit::Color kSgvBlue = kit::Color::rgb(100, 192, 252);

std::shared_ptr<kit::Label> sgvCaption(kit::Rect frame) {
  auto label = kit::Label::make(frame);
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setBackgroundColor(kit::Color::clear());
  label->setFont(kit::Font::named("ArialMT", 14));
  return label;
}

// The picture square shared by both tiles, with the strip inside it.
std::shared_ptr<kit::ImageView> sgvPicture(double width) {
  auto picture = kit::ImageView::make({0, 5, width, width});
  picture->setContentMode(kit::ContentMode::AspectFit);
  picture->setBackgroundColor(kit::Color::white());
  picture->setBorderColor(kTWLFormGrey);
  picture->setBorderWidth(0.5);
  picture->setUserInteractionEnabled(true);
  return picture;
}

// The centre and the strip's top are in the picture's coordinates, so the mark must be added to
// the picture, not to the tile. It is 36 wide: a centre of 18 puts it flush with the left edge,
// and w - 18 flush with the right.
std::shared_ptr<kit::ImageView> sgvMark(double centreX, double stripY, const char* image) {
  auto mark = kit::ImageView::make({centreX - 18, stripY, 36, 30}, image);
  mark->setContentMode(kit::ContentMode::Center);
  mark->setUserInteractionEnabled(true);
  return mark;
}

// What both tiles are made of: the picture with its strip and two marks, and the name
// and price labels under it.
struct SgvParts {
  std::shared_ptr<kit::ImageView> picture;
  std::shared_ptr<kit::View> strip;
  std::shared_ptr<kit::ImageView> leftMark, rightMark;
  std::shared_ptr<kit::Label> name, price;
};

// Adds the picture, strip and labels, but leaves both marks unattached: each tile's constructor
// must add them to the picture itself. For w = 100 the picture spans 5 to 105 in the tile, the
// strip 70 to 100 inside the picture, the name 105 to 125 and the price 125 to 145.
SgvParts sgvParts(kit::View& tile, double w, const char* leftImage, const char* rightImage) {
  SgvParts parts;
  parts.picture = sgvPicture(w);
  tile.addSubview(parts.picture);
  const double stripY = w - 30;
  parts.strip = kit::View::make({0, stripY, w, 30});
  parts.strip->setBackgroundColor(kit::Color::black().withAlpha(0.4));
  parts.picture->addSubview(parts.strip);
  parts.leftMark = sgvMark(18, stripY, leftImage);
  parts.rightMark = sgvMark(w - 18, stripY, rightImage);
  parts.name = sgvCaption({0, parts.picture->frame().maxY(), w, 20});
  tile.addSubview(parts.name);
  parts.price = sgvCaption({0, parts.name->frame().maxY(), w, 20});
  tile.addSubview(parts.price);
  return parts;
}

// The recogniser lives in a view of the tile, so it never outlives the tile.
template <class Tile>
void sgvOnTap(const std::shared_ptr<kit::View>& view, Tile* tile, void (Tile::*method)()) {
  view->addGestureRecognizer(kit::TapGesture::make([tile, method](kit::TapGesture&) { (tile->*method)(); }));
}

}  // namespace

// ---- Pictures.

TWLShopPictureLoader::TWLShopPictureLoader() = default;
TWLShopPictureLoader::~TWLShopPictureLoader() = default;

// Shows the kept picture at once, or the placeholder until the fetch ends. An address is fetched
// once however many views ask for it meanwhile. The loader must be owned by a shared_ptr, since
// the reply finds it through weak_from_this.
void TWLShopPictureLoader::load(const std::shared_ptr<kit::ImageView>& view, const std::string& address,
                                const std::string& placeholder) {
  if (!view) return;
  // Recorded before the cache is looked at, so the latest request for a view wins. If a view asked
  // for A and then for B, A's late reply finds B here and leaves the view alone, even when B came
  // from the cache.
  asked_[view.get()] = {view, address};
  if (auto kept = cache_.find(address); kept != cache_.end()) {
    view->setImage(kit::ImageRef(kept->second, address));
    return;
  }
  view->setImage(placeholder);
  // With a fetch for this address already running, the view only waits: the entry in asked_ lets
  // that reply fill it too. An empty address stays on the placeholder.
  if (address.empty() || !fetching_.insert(address).second) return;
  if (!client_) {
    // The pictures are the payment service's: trusted as its replies are.
    kit::HttpClientOptions options;
    options.caBundle = ServiceContext::current().payment().caBundle;
    client_ = std::make_unique<kit::HttpClient>(options);
  }
  // The reply may come after the screen and its loader are gone; a strong pointer here would keep
  // the loader alive until then.
  std::weak_ptr<TWLShopPictureLoader> weak = weak_from_this();
  client_->send(kit::HttpRequest::get(address), [weak, address](kit::HttpResponse response) {
    auto self = weak.lock();
    if (!self) return;
    // Cleared before the checks below, so that after a failed or unreadable reply the next load of
    // the address asks again. Otherwise it would count as being fetched for as long as the loader
    // lives.
    self->fetching_.erase(address);
    if (!response.ok() || response.status < 200 || response.status >= 300) return;
    std::optional<kit::Image> picture =
        kit::decodeImage(std::span(reinterpret_cast<const uint8_t*>(response.body.data()), response.body.size()));
    if (!picture) return;
    self->cache_[address] = *picture;
    // Every view still waiting for this address gets the picture. Entries of views that have gone
    // are dropped on the way; this is where asked_ shrinks.
    for (auto it = self->asked_.begin(); it != self->asked_.end();) {
      auto view = it->second.first.lock();
      if (!view) {
        it = self->asked_.erase(it);
        continue;
      }
      if (it->second.second == address) view->setImage(kit::ImageRef(*picture, address));
      ++it;
    }
  });
}

// ---- The goods tile.

TWLSellProductView::TWLSellProductView(kit::Rect frame) : kit::View(frame) {
  const double w = frame.width();
  SgvParts parts = sgvParts(*this, w, "sell_minus", "sell_plus");
  productImageView_ = parts.picture;
  rightImageBottomView_ = parts.strip;
  // The badge is 18 high and starts 6 below the strip's top, which leaves 6 of the strip's 30
  // points under it.
  productQuantityLabel_ = kit::Label::make({(w - 28) / 2, w - 30 + 6, 28, 18}, "0");
  productQuantityLabel_->setBackgroundColor(kSgvBlue);
  productQuantityLabel_->setTextColor(kit::Color::white());
  productQuantityLabel_->setFont(kit::Font::named("ArialMT", 13));
  productQuantityLabel_->setTextAlignment(kit::TextAlignment::Center);
  productQuantityLabel_->setCornerRadius(2.5);
  productImageView_->addSubview(productQuantityLabel_);
  rightMinusImageView_ = parts.leftMark;
  rightPlusImageView_ = parts.rightMark;
  productImageView_->addSubview(rightMinusImageView_);
  productImageView_->addSubview(rightPlusImageView_);
  productNameLabel_ = parts.name;
  productPriceLabel_ = parts.price;
  productImageView_->addGestureRecognizer(
      kit::TapGesture::make([this](kit::TapGesture& tap) { pictureTapped(tap.location()); }));
  // The mark lies inside the strip, where pictureTapped takes only the plus mark, so a tap here
  // never counts as an increase.
  sgvOnTap(rightMinusImageView_, this, &TWLSellProductView::reduceProductQuantity);
  // The plus mark has no tap of its own: a tap on it is a tap on the picture, which
  // counts it as an increase (pictureTapped).
  hideEditMenu();
}

void TWLSellProductView::pictureTapped(kit::Point point) {
  // While the strip shows, a tap on it counts only on the plus mark: the quantity and
  // the space between the marks take no piece.
  const double stripTop = productImageView_->bounds().height() - 30;
  // For a picture 100 wide, stripTop is 70 and the plus mark covers x 64 to 100. With the strip
  // showing, (80, 85) adds a piece, (50, 85) does nothing and (50, 40) adds one. With the strip
  // hidden, the whole picture adds.
  if (point.y > stripTop && !rightImageBottomView_->isHidden() && !rightPlusImageView_->frame().contains(point))
    return;
  selectProduct();
}

// Reads the count back from the label. stoi throws on text that does not start with a number or
// does not fit an int, and that counts as 0.
int TWLSellProductView::quantity() const {
  try {
    return std::stoi(productQuantityLabel_->text());
  } catch (...) {
    return 0;
  }
}

// Changes only the label and the strip: the delegate is not told, and the border stays as it is,
// since the two tap handlers colour it.
void TWLSellProductView::setQuantity(int count) {
  productQuantityLabel_->setText(std::to_string(count));
  if (count > 0)
    showEditMenu();
  else
    hideEditMenu();
}

void TWLSellProductView::showEditMenu() {
  // The badge and the marks are siblings of the strip inside the picture, not its children, so
  // hiding the strip alone would leave them showing.
  for (kit::View* v : std::initializer_list<kit::View*>{rightImageBottomView_.get(), rightMinusImageView_.get(),
                                                       productQuantityLabel_.get(), rightPlusImageView_.get()})
    v->setHidden(false);
}

void TWLSellProductView::hideEditMenu() {
  for (kit::View* v : std::initializer_list<kit::View*>{rightImageBottomView_.get(), rightMinusImageView_.get(),
                                                       productQuantityLabel_.get(), rightPlusImageView_.get()})
    v->setHidden(true);
}

// Asks productWillSelected first, then offers the new count with mode "1". A false from either
// leaves the tile untouched, so the count shown does not run ahead of what the delegate accepted.
// From 0, an accepted tap shows 1, turns the border blue and brings up the strip.
void TWLSellProductView::selectProduct() {
  auto owner = delegate_.lock();
  if (!owner || goodId_.empty()) return;
  if (!owner->productWillSelected(goodId_)) return;
  const int next = quantity() + 1;
  if (!owner->didSelectProductByProductId(goodId_, next, "1")) return;
  productImageView_->setBorderColor(kSgvBlue);
  setQuantity(next);
  flyIntoTheBag();
}

void TWLSellProductView::flyIntoTheBag() {
  // A copy of the picture drops into the bag at the payment bar's left end.
  auto window = productImageView_->window();
  if (!window) return;
  // The copy is added to the window, so its start must be in window coordinates; the picture's own
  // frame is relative to its tile.
  const kit::Rect from = productImageView_->convertTo(productImageView_->bounds(), window.get());
  auto flying = kit::ImageView::make(from, productImageView_->image());
  flying->setContentMode(kit::ContentMode::AspectFit);
  window->addSubview(flying);
  const double screenHeight = kit::UiContext::current().profile().size.height;
  std::weak_ptr<kit::ImageView> weak = flying;
  kit::View::animate(
      kit::seconds(1.0),
      [weak, screenHeight] {
        // Shrinks towards the bag icon, which spans x 15 to 45 in a bar 49.5 high: 30 is the
        // icon's middle, and 24.5 from the bottom is about half the bar.
        if (auto view = weak.lock()) view->setFrame({30, screenHeight - 24.5, 5, 5});
      },
      [weak](bool) {
        if (auto view = weak.lock()) view->setHidden(true);
      });
  flyingImageView_ = flying;
}

// Offers one piece less with mode "2", without asking productWillSelected. At 0 nothing is sent,
// so the count cannot go negative. Going from 1 to 0 also hides the strip, through setQuantity,
// and turns the border grey.
void TWLSellProductView::reduceProductQuantity() {
  auto owner = delegate_.lock();
  const int now = quantity();
  if (!owner || goodId_.empty() || now <= 0) return;
  if (!owner->didSelectProductByProductId(goodId_, now - 1, "2")) return;
  setQuantity(now - 1);
  if (now - 1 == 0) {
    kit::logLine("zero");
    productImageView_->setBorderColor(kTWLFormDarkGrey);
  }
}

// ---- The edit tile.

TWLSellProductEditView::TWLSellProductEditView(kit::Rect frame) : kit::View(frame) {
  // Unlike the selling tile, this one is built with its strip and marks showing; hideEditMenu
  // takes them away.
  SgvParts parts = sgvParts(*this, frame.width(), "sell_product_remove", "sell_product_edit");
  productImageView_ = parts.picture;
  rightImageBottomView_ = parts.strip;
  rightMinusImageView_ = parts.leftMark;
  rightPlusImageView_ = parts.rightMark;
  productImageView_->addSubview(rightMinusImageView_);
  productImageView_->addSubview(rightPlusImageView_);
  productNameLabel_ = parts.name;
  productPriceLabel_ = parts.price;
  sgvOnTap(productImageView_, this, &TWLSellProductEditView::selectProduct);
  sgvOnTap(rightMinusImageView_, this, &TWLSellProductEditView::removeProduct);
  sgvOnTap(rightPlusImageView_, this, &TWLSellProductEditView::upateProduct);
}

void TWLSellProductEditView::showEditMenu() {
  // The marks are converted to View pointers because a braced list in a range-for needs elements
  // of one type.
  for (const auto& v : {rightImageBottomView_, std::shared_ptr<kit::View>(rightMinusImageView_),
                        std::shared_ptr<kit::View>(rightPlusImageView_)})
    v->setHidden(false);
}

void TWLSellProductEditView::hideEditMenu() {
  for (const auto& v : {rightImageBottomView_, std::shared_ptr<kit::View>(rightMinusImageView_),
                        std::shared_ptr<kit::View>(rightPlusImageView_)})
    v->setHidden(true);
}

void TWLSellProductEditView::selectProduct() {
  // Only the add tile answers a tap on the picture, with code "1". On a goods tile the picture
  // does nothing and the marks do the work.
  if (!cellForAddProduct_) return;
  if (auto owner = delegate_.lock()) owner->didSelectProductByProductId(goodId_, "1");
}

void TWLSellProductEditView::removeProduct() {
  // The add tile stands for no goods, so its marks send nothing, though the tap is still logged.
  if (auto owner = delegate_.lock(); owner && !cellForAddProduct_) owner->didSelectProductByProductId(goodId_, "2");
  kit::logLine("remove");
  kit::logLine("productId:" + goodId_);
}

void TWLSellProductEditView::upateProduct() {
  // Code "0" asks for the goods to be edited, against "2" for removal and "1" for adding.
  if (auto owner = delegate_.lock(); owner && !cellForAddProduct_) owner->didSelectProductByProductId(goodId_, "0");
  kit::logLine("edit");
  kit::logLine("productId:" + goodId_);
}

// ---- The row.

TWLSellViewCell::TWLSellViewCell(int type) : kit::TableCell(kit::CellStyle::Default, "HistoryCell") {
  // Type 0 gives two selling tiles, any other value two edit tiles. The left edges are always 153
  // apart and rounded down to whole points: a screen 320 wide puts them at 14 and 167.
  const double screen = kit::UiContext::current().profile().size.width;
  const kit::Rect leftFrame{std::floor((screen - 291) / 2), 0, kTileWidth, kTileHeight};
  const kit::Rect rightFrame{std::floor((screen + 15) / 2), 0, kTileWidth, kTileHeight};
  if (type == 0) {
    left_ = TWLSellProductView::make(leftFrame);
    right_ = TWLSellProductView::make(rightFrame);
  } else {
    left_ = TWLSellProductEditView::make(leftFrame);
    right_ = TWLSellProductEditView::make(rightFrame);
  }
  contentView()->addSubview(left_);
  contentView()->addSubview(right_);
  setSelectionStyle(kit::SelectionStyle::None);
}

// ---- Payment bar

TWLSellPaymentBar twlSellPaymentBar(kit::Size screen, kit::Rect countFrame, const std::string& total) {
  // The bar is returned unattached, and the caller adds bar.view. countFrame is relative to the
  // bag icon, because the count label is placed inside it.
  constexpr kit::Color kText = kit::Color::rgb(43, 50, 58);
  TWLSellPaymentBar bar;
  bar.view = kit::View::make({0, screen.height - 49.5, screen.width, 49.5});
  bar.view->setBackgroundColor(kit::Color::white(1, 0.95));
  auto line = kit::View::make({0, 0, screen.width, 0.5});
  line->setBackgroundColor(kit::Color::rgb(128, 128, 137));
  bar.view->addSubview(line);

  bar.shoppingbag = kit::ImageView::make({15, (49.5 - 33) / 2, 30, 33}, "sell_shoppingbag");
  bar.view->addSubview(bar.shoppingbag);
  bar.quantityLabel = kit::Label::make(countFrame, "0");
  bar.quantityLabel->setTextAlignment(kit::TextAlignment::Center);
  bar.quantityLabel->setTextColor(kText);
  bar.quantityLabel->setFont(kit::Font::named("ArialMT", 14));
  bar.quantityLabel->setBackgroundColor(kit::Color::clear());
  bar.shoppingbag->addSubview(bar.quantityLabel);

  bar.payButton = kit::Button::make({screen.width - 75, (49.5 - 35) / 2, 60, 35});
  bar.payButton->setTitle("结账");
  bar.payButton->titleLabel()->setFont(kit::Font::named("ArialMT", 17));
  // The colours are made into pictures so that the pressed state can have its own background.
  bar.payButton->setBackgroundImage(kit::ImageRef(TWLCommon::imageWithColor(kit::Color::rgb(144, 100, 207)), ""));
  bar.payButton->setBackgroundImage(kit::ImageRef(TWLCommon::imageWithColor(kit::Color::rgb(131, 88, 193)), ""),
                                    kit::ControlState::Highlighted);
  bar.payButton->setCornerRadius(2.5);
  // Without clipping, the square background pictures would cover the rounded corners.
  bar.payButton->setClipsToBounds(true);
  bar.view->addSubview(bar.payButton);

  // A margin of 60 on both sides centres the total on the screen rather than in the space left of
  // the button: 320 wide gives a label from 60 to 260, centred at 160.
  bar.totalLabel = kit::Label::make({60, 0, screen.width - 120, 49.5}, total);
  bar.totalLabel->setTextAlignment(kit::TextAlignment::Center);
  bar.totalLabel->setTextColor(kText);
  bar.totalLabel->setFont(kit::Font::named("Arial-BoldMT", 16));
  bar.totalLabel->setBackgroundColor(kit::Color::clear());
  bar.view->addSubview(bar.totalLabel);
  return bar;
}

}  // namespace tarnwel
