// The electronic receipt: the slip's values over the slip form, after a payment and
// from the records, the chip-card toast once, the whole slip saved to the photo album,
// the stored signature fetched from its address in preference to the drawn one, the
// ways out, and the map screen that centres once.
#include <atomic>
#include "tarnwel/payment/TWLCollectionSignedPurchaseViewController.h"

#include "PaymentTestSupport.h"
#include "kit/gfx/ImageCodec.h"
#include "tarnwel/auth/TWLUserCreditCardAuthenticationAccountPayViewController.h"
#include "kit/testing/ScreenDump.h"
#include "tarnwel/payment/TWLCollectionLocationViewController.h"
#include "tarnwel/payment/TWLMapView.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace tarnwel::paymenttest {
namespace {

// One "GetSignSalesSlipInfo" entry as the payment service sends it.
TWLModelTransaction slip() {
  // Each value is written as label, bar, value, bar, and the receipt shows the part between the
  // bars. The amount is in fen, so 1257 is shown as RMB:12.57. These sixteen entries fill
  // seventeen labels, because the amount is shown twice.
  return TWLModelTransaction::transactionWithInfo({
      {"hostMerchantName", "商户名称|上海演示便利店|"},
      {"acqMerchantId", "商户编号|898310048990001|"},
      {"acqTermId", "终端编号|10000001|"},
      {"account", "卡号|621700*********1098|"},
      {"bankName", "发卡行|中国建设银行|"},
      {"acqBranchName", "收单行|银联商务|"},
      {"tradeType", "交易类型|消费|"},
      {"valid", "有效期|2030/06|"},
      {"batchNo", "批次号|000001|"},
      {"hostLogNo", "凭证号|000042|"},
      {"hostAuthCode", "授权码|A1B2C3|"},
      {"operatorNum", "操作员|01|"},
      {"date", "日期/时间|2026/01/15 10:00:00|"},
      {"orderId", "订单号|20260115000000000042|"},
      {"hostRefNo", "参考号|260115100000|"},
      {"amount", "金额|1257|"},
  });
}

// One solid colour, so sampling a single pixel inside the signature is enough to tell whose
// picture was drawn.
kit::Image inkPicture(kit::Color colour) { return kit::Image::solid({200, 30}, colour, 2); }

// The receipt is handed back before it is pushed, so a test can still set a chip-card message or a
// payment type that has to be there when the screen opens.
std::shared_ptr<TWLCollectionSignedPurchaseViewController> afterPayment() {
  auto receipt = std::make_shared<TWLCollectionSignedPurchaseViewController>();
  receipt->setSignedPurchaseType("0");
  receipt->setShowBottomMenu(true);
  receipt->setTransaction(slip());
  receipt->setSignImage(inkPicture(kit::Color::black()));
  return receipt;
}

TEST(ReceiptScreenTest, SlipValuesStandOverTheForm) {
  PaymentApp a;
  auto receipt = a.push(afterPayment());
  EXPECT_EQ(receipt->titleText(), "电子收据");
  const auto& labels = receipt->valueLabels();
  // An assertion, not an expectation, because labels 0, 15 and 16 are indexed below and a shorter
  // list would be read past its end.
  ASSERT_EQ(labels.size(), 17u);
  const std::vector<std::string> shown = [&] {
    std::vector<std::string> out;
    for (const auto& label : labels) out.push_back(label->text());
    return out;
  }();
  // The labels stand in the order of the entries in slip(). The amount comes last and twice, at 15
  // and 16, which differ in font size (10 and 14 points).
  EXPECT_EQ(shown, (std::vector<std::string>{"上海演示便利店", "898310048990001", "10000001", "621700*********1098",
                                             "中国建设银行", "银联商务", "消费", "2030/06", "000001", "000042",
                                             "A1B2C3", "01", "2026/01/15 10:00:00", "20260115000000000042",
                                             "260115100000", "RMB:12.57", "RMB:12.57"}));
  EXPECT_EQ(labels[0]->center(), (kit::Point{128.5, 15}));
  EXPECT_EQ(labels[0]->font(), kit::Font::named("Arial-BoldMT", 14));
  EXPECT_EQ(labels[15]->font(), kit::Font::named("Arial-BoldMT", 10));
  EXPECT_EQ(labels[16]->font(), kit::Font::named("Arial-BoldMT", 14));
  EXPECT_EQ(labels[16]->textColor(), kit::Color::rgb(51, 157, 255));
  // Of the 568 points of height, 64 go to the title bar and 58 to the bottom menu, which leaves
  // 446 for the slip.
  EXPECT_EQ(receipt->scrollView()->frame(), (kit::Rect{0, 64, 320, 568 - 64 - 58}));
  EXPECT_EQ(receipt->scrollView()->contentSize(), (kit::Size{320, 435}));
  // The expected picture is built anew here, so this compares the contents of the two images and
  // not their identity.
  EXPECT_EQ(receipt->signImageView()->image().image, inkPicture(kit::Color::black()));
  a.driver().saveScreenshot(screenshotPath("electronic_receipt"));
}

TEST(ReceiptScreenTest, AfterPaymentAndFromTheRecords) {
  struct Case {
    const char* type;
    bool bottomMenu;
    bool mapIcon;
  };
  for (const Case& c : {Case{"0", true, true}, Case{"1", false, false}}) {
    SCOPED_TRACE(c.type);
    PaymentApp a;
    auto receipt = std::make_shared<TWLCollectionSignedPurchaseViewController>();
    receipt->setSignedPurchaseType(c.type);
    receipt->setShowBottomMenu(c.bottomMenu);
    receipt->setTransaction(slip());
    a.push(receipt);
    EXPECT_EQ(static_cast<bool>(receipt->mapIconView()), c.mapIcon);
    EXPECT_EQ(static_cast<bool>(a.driver().findText("保存电子收据")), c.bottomMenu);
    EXPECT_EQ(static_cast<bool>(a.driver().findText("完成")), c.bottomMenu);
    // The bottom menu and the back button exclude each other: after a payment the person leaves by
    // 完成, from the records by the back button.
    EXPECT_EQ(receipt->backButton()->isHidden(), c.bottomMenu);
    EXPECT_EQ(receipt->scrollView()->frame().height(), 568 - 64 - (c.bottomMenu ? 58 : 0));
  }
}

TEST(ReceiptScreenTest, ChipCardMessageShowsOnceWhenTheReceiptOpens) {
  {
    PaymentApp a;
    auto receipt = afterPayment();
    receipt->setIcTransactionCompletedMessage("交易成功，请移出卡片！");
    a.push(receipt);
    EXPECT_EQ(a.driver().toastText(), "交易成功，请移出卡片！");
    // Shown on the receipt's own view, not over the whole window.
    ASSERT_TRUE(a.driver().toast());
    EXPECT_EQ(a.driver().toast()->superview(), receipt->view());
    // The first toast has to be gone before the map opens, or its text would still be found after
    // the return and pass for a second one.
    a.advance(4);
    // Back from the map screen: no second toast.
    ASSERT_TRUE(a.driver().tap(*receipt->mapIconView()));
    a.advance(1);
    // If the map had not opened, the pop below would take away the receipt instead, and the
    // missing toast would prove nothing.
    ASSERT_TRUE(a.top<TWLCollectionLocationViewController>());
    a.stack->pop(false);
    a.flush();
    EXPECT_EQ(a.driver().toastText(), "");
  }
  // The same receipt without a chip-card message: no toast, so the one above came from the message
  // and not from opening the screen.
  PaymentApp b;
  b.push(afterPayment());
  EXPECT_EQ(b.driver().toastText(), "");
}

TEST(ReceiptScreenTest, SavesTheWholeSlipToTheAlbumAndKeepsTheScrollPosition) {
  PaymentApp a;
  auto receipt = a.push(afterPayment());
  auto& album = a.app.device.photoAlbum();
  // Scrolled off its top on purpose: saving lays the slip out whole, and this offset and the frame
  // copied below show that both are put back afterwards.
  receipt->scrollView()->setContentOffset({0, 40});
  const kit::Rect frame = receipt->scrollView()->frame();

  ASSERT_TRUE(a.driver().tapText("保存电子收据"));
  a.flush();
  EXPECT_EQ(a.driver().toastText(), "保存成功!");
  ASSERT_EQ(album.saved().size(), 1u);
  const kit::Image& saved = album.saved()[0];
  // The whole content of 320 by 435 points at two pixels a point, so 640 by 870, not the 446
  // points of the visible frame.
  EXPECT_EQ(saved.width(), 640);
  EXPECT_EQ(saved.height(), 870);
  // The slip was laid out whole from its top, whatever the scroll position: the form
  // above the scrolled-off 40 points and the signature are in the picture.
  EXPECT_EQ(saved.pixel(320, 24).alpha, 255);
  // The point is converted into the scroll view's content, which is what the picture shows, and
  // then doubled from points to pixels. Window coordinates would be off by the title bar and the
  // scroll offset.
  const kit::Point signature = receipt->signImageView()->convertTo(kit::Point{100, 15}, receipt->scrollView().get());
  EXPECT_EQ(saved.pixel(static_cast<int>(signature.x * 2), static_cast<int>(signature.y * 2)),
            kit::Pixel::from(kit::Color::black()));
  EXPECT_EQ(receipt->scrollView()->contentOffset(), (kit::Point{0, 40}));
  EXPECT_EQ(receipt->scrollView()->frame(), frame);

  // Lets the success toast go first, so the text read next belongs to the save that fails.
  a.advance(4);
  album.setFailure(kit::PhotoAlbumError::Denied);
  ASSERT_TRUE(a.driver().tapText("保存电子收据"));
  a.flush();
  EXPECT_EQ(a.driver().toastText(), "保存失败!");
  EXPECT_EQ(album.saved().size(), 1u);
}

// A loopback server for the stored signature picture.
class PictureServer final {
public:
  explicit PictureServer(std::string png) : png_(std::move(png)) {
    // This is the one path with a handler; a request for another path, such as /signature/2.png,
    // gets the library's 404.
    server_.Get("/signature/1.png", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(png_, "image/png");
    });
    // Every answer waits until the test opens the gate, so the screen is seen while it fetches.
    server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
      while (!open_) std::this_thread::sleep_for(1ms);
      // Unhandled passes the request on to normal routing once the gate is open, so the wait
      // applies to found and missing pictures alike.
      return httplib::Server::HandlerResponse::Unhandled;
    });
    // Bound before the thread starts, so the port is known by the time url() can be called. The
    // system picks a free one, and test runs side by side do not collide.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // The constructor waits until the server runs, since a stop() that came earlier would have
    // nothing to stop and the join would then wait on a server that goes on listening.
    auto limit = std::chrono::steady_clock::now() + 10s;
    while (!server_.is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  }
  ~PictureServer() {
    // The gate opens first: a request still waiting in the handler would keep its worker busy, and
    // the join below would not return. The join must also come before the members go, since the
    // handlers use them through this.
    open_ = true;
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void setOpen(bool open) { open_ = open; }

private:
  std::string png_;
  // Written by the test and read by the server's worker threads, hence atomic.
  std::atomic<bool> open_{false};
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
};

TEST(ReceiptScreenTest, StoredSignatureFromItsAddressWinsOverTheDrawnOne) {
  const kit::Image stored = inkPicture(kit::Color::rgb(0, 0, 255));
  // PNG loses nothing, so the fetched picture can be compared with this one as a whole.
  const auto png = kit::encodePng(stored);
  PictureServer server(std::string(png.begin(), png.end()));

  struct Case {
    const char* what;
    std::string path;
    bool fetched;
  };
  for (const Case& c : {Case{"stored", "/signature/1.png", true}, Case{"missing", "/signature/2.png", false}}) {
    SCOPED_TRACE(c.what);
    PaymentApp a;
    auto receipt = std::make_shared<TWLCollectionSignedPurchaseViewController>();
    receipt->setSignedPurchaseType("1");
    receipt->setShowBottomMenu(false);
    receipt->setTransaction(slip());
    // Set in both cases, so the missing one shows that a failed fetch does not bring the drawn
    // signature back.
    receipt->setSignImage(inkPicture(kit::Color::black()));
    receipt->setSignImageUrl(server.url(c.path));
    // Closed before the push, because opening the screen starts the fetch, and the case before
    // left the gate open.
    server.setOpen(false);
    a.push(receipt);
    EXPECT_TRUE(receipt->isFetchingSignature());
    EXPECT_FALSE(receipt->signImageView()->image().image);
    server.setOpen(true);
    // The answer comes from another thread over a socket, so one flush is not enough: the run loop
    // turns and drains until the fetch has ended, for ten seconds at most.
    ASSERT_TRUE(a.app.app.runtime.runLoop().runUntil(
        [&] {
          a.app.app.drain();
          return !receipt->isFetchingSignature();
        },
        10s));
    if (c.fetched) {
      EXPECT_EQ(receipt->signImageView()->image().image, stored);
    } else {
      EXPECT_FALSE(receipt->signImageView()->image().image);
    }
  }
}

TEST(ReceiptScreenTest, CompleteLeavesForTheRootOrTheMembershipFeePage) {
  struct Case {
    const char* what;
    int paySuccessfulType;
    bool feePageInStack;
    const char* expectedTop;  // "root", "fee" or "receipt"
  };
  // The fee page is in the stack in the ordinary case too, which shows that the type decides and
  // not the page's presence. With type 2 and no such page, 完成 leaves the receipt where it is.
  const Case cases[] = {{"ordinary", 0, true, "root"},
                        {"membership-fee payment", 2, true, "fee"},
                        {"membership-fee payment, no page", 2, false, "receipt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaymentApp a;
    std::shared_ptr<TWLUserCreditCardAuthenticationAccountPayViewController> fee;
    if (c.feePageInStack) fee = a.open<TWLUserCreditCardAuthenticationAccountPayViewController>();
    // A second PlainScreen between the root and the receipt: the top is compared with a.home
    // itself, so going back just one screen would fail.
    a.push(std::make_shared<PlainScreen>("请刷卡"));
    auto receipt = afterPayment();
    receipt->setPaySuccessfulType(c.paySuccessfulType);
    a.push(receipt);
    ASSERT_TRUE(a.driver().tapText("完成"));
    a.advance(1);
    const std::string top = c.expectedTop;
    if (top == "root") {
      EXPECT_EQ(a.top<PlainScreen>(), a.home);
      EXPECT_TRUE(a.stack->lastOperation().animated);
    } else if (top == "fee") {
      EXPECT_EQ(a.top<TWLUserCreditCardAuthenticationAccountPayViewController>(), fee);
      EXPECT_FALSE(a.stack->lastOperation().animated);
    } else {
      EXPECT_EQ(a.top<TWLCollectionSignedPurchaseViewController>(), receipt);
    }
  }
}

TEST(ReceiptScreenTest, MapCentresOnTheFirstPositionOnly) {
  PaymentApp a;
  auto receipt = a.push(afterPayment());
  ASSERT_TRUE(a.driver().tap(*receipt->mapIconView()));
  a.advance(1);
  auto map = a.top<TWLCollectionLocationViewController>();
  ASSERT_TRUE(map);
  EXPECT_EQ(map->titleText(), "电子收据");
  EXPECT_FALSE(map->showBottomMenu());
  EXPECT_FALSE(map->backButton()->isHidden());
  ASSERT_TRUE(map->mapView());
  EXPECT_EQ(map->mapView()->frame(), (kit::Rect{0, 64, 320, 568 - 64}));
  EXPECT_TRUE(map->mapView()->showsUserLocation());

  auto& location = a.app.device.location();
  ASSERT_TRUE(location.answerAuthorisation(true));
  a.flush();
  ASSERT_TRUE(location.supply(kit::LocationFix{31.23, 121.47, 10}));
  a.flush();
  EXPECT_TRUE(map->userLocationFound());
  // The region takes the first fix as its centre with a span of 0.01 degrees each way.
  EXPECT_EQ(map->mapView()->region(), (TWLMapRegion{31.23, 121.47, 0.01, 0.01}));
  ASSERT_TRUE(location.supply(kit::LocationFix{31.30, 121.50, 10}));
  a.flush();
  // The second fix moves the user's location and is logged with six decimals, but the region
  // stays, so a map the person has moved would not jump back.
  EXPECT_EQ(map->mapView()->region(), (TWLMapRegion{31.23, 121.47, 0.01, 0.01}));
  EXPECT_EQ(map->mapView()->userLocation()->latitude, 31.30);
  EXPECT_NE(std::find(a.app.app.log.begin(), a.app.app.log.end(), "lat:31.300000"), a.app.app.log.end());

  // The map is drawn, opaque: the receipt's buttons do not show through it (nor are they
  // offered), and the phone's position is a blue mark on it.
  EXPECT_FALSE(map->mapView()->backgroundColor().isClear());
  EXPECT_FALSE(a.driver().findText("完成"));
  EXPECT_FALSE(a.driver().findText("保存电子收据"));
  // A fix 0.002 degrees from the region's centre, so its mark lies on the visible map; the one
  // before, 0.07 degrees of latitude away, lies outside it.
  ASSERT_TRUE(location.supply(kit::LocationFix{31.232, 121.472, 10}));
  a.flush();
  const kit::Image shot = kit::renderWindow(a.window(), 2);
  // A null target converts to window coordinates, and the doubling below matches the scale the
  // window was rendered at.
  const kit::Point mark = map->mapView()->convertTo(map->mapView()->pointOf(31.232, 121.472), nullptr);
  const kit::Pixel blue = shot.pixel(static_cast<int>(2 * mark.x), static_cast<int>(2 * mark.y));
  EXPECT_LT(blue.red, 100);
  EXPECT_GT(blue.blue, 200);
  // Point (231, 531) lies in the bottom 58 points, where the receipt underneath has its button.
  // Violet has far more blue than red, so a small difference means the map covers it.
  const kit::Pixel underButton = shot.pixel(2 * (320 - 153 + 64), 2 * (568 - 58 + 21));
  EXPECT_LT(std::abs(underButton.red - underButton.blue), 40) << "the violet 完成 button shows through";

  // Leaving the map hands the location service back and stops the updates it started.
  a.stack->pop(false);
  a.flush();
  // The test's own reference has to go as well, or the screen would live on after the pop and what
  // it does when destroyed would not be seen.
  map.reset();
  a.flush();
  EXPECT_FALSE(location.isUpdating());
  // A handler left behind would be called with the next fix after its screen is gone.
  EXPECT_FALSE(location.onUpdate);
}

}  // namespace
}  // namespace tarnwel::paymenttest
