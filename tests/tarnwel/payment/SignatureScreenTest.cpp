// The cardholder's signature: laid out in landscape over the portrait screen, no upload
// before a touch on the pad, the upload's fields, a refused upload, the clear button's two steps and
// the close icon that leaves the card-payment screen too.
#include "tarnwel/payment/TWLCollectionUserSignatureViewController.h"

#include "PaymentTestSupport.h"
#include "kit/core/Dates.h"
#include "kit/core/Defaults.h"
#include "kit/gfx/ImageCodec.h"
#include "tarnwel/controls/TWLSignatureView.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLConnectionTool.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace tarnwel::paymenttest {
namespace {

// Keeps each picture the screen hands over, so a test can count the finishes as well as compare
// the image; an empty list shows that the screen never reported a signature.
class RecordingDelegate final : public TWLCollectionUserSignatureViewControllerDelegate {
public:
  void userSignatureFinished(const kit::Image& image) override { images.push_back(image); }
  std::vector<kit::Image> images;
};

// Reads two digits at a time, so "8950" gives the bytes 0x89 and 0x50. A last odd digit is dropped
// without a word, and std::stoi throws on a pair that starts with no hex digit; a test that must
// notice either checks the text itself.
std::vector<uint8_t> bytesOfHex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Works the digest out with OpenSSL directly, so the expected value does not come from the
// application's own code. MD5 fills 16 bytes, which become 32 upper-case digits.
std::string md5Upper(const std::vector<uint8_t>& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
  // Two digits and the terminating zero that snprintf writes; "%02X" keeps the leading zero, so
  // 0x0A becomes "0A".
  char text[3];
  std::string out;
  for (unsigned i = 0; i < size; ++i) {
    std::snprintf(text, sizeof text, "%02X", digest[i]);
    out += text;
  }
  return out;
}

// Opens the signature screen over two plain ones, the order and the card payment, so that a test
// can tell from the top of the stack how far the screen went back: one step after a stored upload,
// two after the close icon.
class SignatureScreenTest : public ::testing::Test {
protected:
  SignatureScreenTest() {
    opener = a.push(std::make_shared<PlainScreen>("确认订单"));
    cardPayment = a.push(std::make_shared<PlainScreen>("请刷卡"));
    screen = std::make_shared<TWLCollectionUserSignatureViewController>();
    screen->setOrderId("20260101000000000042");
    screen->setMerchantId("0002000001");
    screen->setTotal("100");
    screen->setDelegate(delegate);
    a.push(screen);
  }

  kit::Window& window() { return a.window(); }
  // Asked of the screen on each call, because the second clear puts a new pad in place of the old
  // one; a pointer kept from before would then show the erased drawing.
  std::shared_ptr<TWLSignatureView> pad() const { return screen->signatureCanvasView(); }
  // Signs the way the terminal's "draw" does, so that its stroke is known to leave ink.
  void sign() { ASSERT_TRUE(a.driver().drawSignature(*pad())); }
  // True says only that the tap was delivered, not that anything was uploaded; the tests flush
  // before they look at the outcome.
  bool confirm() { return static_cast<bool>(a.driver().tap(*screen->signatureConfirmButton())); }

  PaymentApp a;
  std::shared_ptr<PlainScreen> opener;
  std::shared_ptr<PlainScreen> cardPayment;
  // Made by its initializer, before the constructor's body hands it to the screen.
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<TWLCollectionUserSignatureViewController> screen;
};

TEST_F(SignatureScreenTest, LandscapeLayoutFillsThePortraitScreen) {
  const auto& surface = screen->landscapeView();
  // The portrait screen's 320 x 568 with its sides exchanged.
  EXPECT_EQ(surface->bounds().size, (kit::Size{568, 320}));
  EXPECT_EQ(screen->view()->frame(), (kit::Rect{0, 0, 320, 568}));
  // Turned a quarter clockwise: the surface's top-left corner is the screen's top-right.
  const kit::Point corner = surface->convertTo(kit::Point{0, 0}, nullptr);
  // Compared with a tolerance, since a point taken through a rotation may be off by a rounding
  // error.
  EXPECT_NEAR(corner.x, 320, 1e-6);
  EXPECT_NEAR(corner.y, 0, 1e-6);
  // Centred across the surface: 12.5 + 543 + 12.5 = 568.
  EXPECT_EQ(pad()->frame(), (kit::Rect{12.5, 55.5, 543, 170}));
  EXPECT_EQ(screen->amountLabel()->text(), "1.00");
  EXPECT_EQ(screen->amountLabel()->center(), (kit::Point{292, 28}));
  EXPECT_TRUE(a.driver().findText("RMB"));
  EXPECT_TRUE(a.driver().findText("根据持卡人协议，本人同意通过" + TWLTool::whiteLabelText(kTWLIPAppName) +
                                  "支付上述金额"));
  EXPECT_EQ(screen->dateTimeLabel()->text(),
            kit::formatDate(a.app.app.runtime.now(), "yyyy-MM-dd HH:mm:ss", ServiceContext::current().timeZone()));
  EXPECT_EQ(screen->signatureConfirmButton()->currentTitle(), "支付确认");
  EXPECT_EQ(backgroundOf(*screen->signatureConfirmButton()), pixelOf(kit::Color::rgb(248, 155, 59)));
  EXPECT_FALSE(screen->topBarView());

  sign();
  a.driver().saveScreenshot(screenshotPath("cardholder_signature"));
}

TEST_F(SignatureScreenTest, AmountIsTheTotalInYuan) {
  // Totals are in fen: "7" is padded to "0.07", and an empty or non-numeric total shows as zero.
  const std::pair<const char*, const char*> cases[] = {{"12345", "123.45"}, {"100", "1.00"}, {"", "0.00"},
                                                       {"abc", "0.00"}, {"7", "0.07"}};
  for (const auto& [total, shown] : cases)
    EXPECT_EQ(TWLBaseSignatureViewController::amountText(total), shown) << total;
}

// Opens the base screen by itself, without the fixture, since the fixture's screen has a total and
// uploads.
TEST(SignatureBaseTest, HiddenAmountLeavesTheRestInPlaceAndConfirmDoesNothing) {
  PaymentApp a;
  auto base = a.open<TWLBaseSignatureViewController>();
  EXPECT_FALSE(base->amountLabel());
  EXPECT_FALSE(a.driver().findText("RMB"));
  EXPECT_EQ(base->signatureCanvasView()->frame(), (kit::Rect{12.5, 55.5, 543, 170}));
  // Draws first, so that the silence after confirm cannot be put down to an empty pad.
  strokeAcross(a.window(), *base->signatureCanvasView(), {60, 60}, {400, 120}, 40);
  ASSERT_TRUE(a.driver().tap(*base->signatureConfirmButton()));
  a.flush();
  EXPECT_EQ(a.driver().toastText(), "");
  EXPECT_TRUE(a.service().requests().empty());
  EXPECT_EQ(a.top<TWLBaseSignatureViewController>(), base);
}

// Confirm before any touch has ended on the pad asks for a signature; a tap leaves the
// pad's transparent picture, which is uploaded as the signature given.
TEST_F(SignatureScreenTest, NothingDrawnAsksForASignatureATapUploadsTheBlankPicture) {
  ASSERT_TRUE(confirm());
  a.flush();
  EXPECT_EQ(a.driver().toastText(), "请先签名！");
  EXPECT_FALSE(screen->lastStep());
  EXPECT_TRUE(a.service().requestsFor("UserSignatureUpload").empty());
  a.advance(4);

  a.service().answer("UserSignatureUpload", Answer::ok());
  // The point is in the pad's own coordinates and has to be converted, as the pad lies turned on
  // the window.
  window().tap(pad()->convertTo(kit::Point{200, 80}, nullptr));
  ASSERT_TRUE(pad()->incrementalImage());
  // Copied before confirm, so the comparison does not depend on the pad once the upload has gone
  // through.
  const kit::Image blank = *pad()->incrementalImage();
  ASSERT_TRUE(confirm());
  a.flush();
  const auto uploads = a.service().requestsFor("UserSignatureUpload");
  ASSERT_EQ(uploads.size(), 1u);
  const std::vector<uint8_t> png = bytesOfHex(uploads[0].field("signPicAscii"));
  const auto sent = kit::decodePng(png, blank.scale());
  ASSERT_TRUE(sent);
  EXPECT_EQ(*sent, blank);
  EXPECT_EQ(sent->size(), pad()->bounds().size);
  const auto pixels = sent->pixels();
  // Transparent, not merely white. all_of also holds for no pixels at all, which the size check
  // above rules out.
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](const kit::Pixel& p) { return p.alpha == 0; }));
  ASSERT_EQ(delegate->images.size(), 1u);
}

TEST_F(SignatureScreenTest, UploadCarriesThePngItsDigestAndThePosition) {
  a.service().answer("UserSignatureUpload", Answer::ok());
  sign();
  const kit::Image drawn = *pad()->incrementalImage();
  ASSERT_TRUE(confirm());
  // This and the wait text are checked before the flush, while the upload is still unanswered.
  EXPECT_TRUE(screen->lastStep());
  EXPECT_EQ(a.driver().waitView()->text(), "请稍候...");
  // A second tap while the upload is on its way sends nothing more.
  screen->sign();
  a.flush();

  auto uploads = a.service().requestsFor("UserSignatureUpload");
  ASSERT_EQ(uploads.size(), 1u);
  const std::vector<std::string> fields{"longitude", "latitude", "merchantId", "orderId", "signPicAscii", "picSign"};
  std::vector<std::string> sent;
  for (const auto& [key, value] : uploads[0].body)
    if (std::find(fields.begin(), fields.end(), key) != fields.end()) sent.push_back(key);
  // Other fields of the body are passed over, but these six must all be there and in this order.
  EXPECT_EQ(sent, fields);
  // No position has been stored in this test, so both coordinates go out as "0".
  EXPECT_EQ(uploads[0].field("longitude"), "0");
  EXPECT_EQ(uploads[0].field("latitude"), "0");
  EXPECT_EQ(uploads[0].field("merchantId"), "0002000001");
  EXPECT_EQ(uploads[0].field("orderId"), "20260101000000000042");
  const std::string hex = uploads[0].field("signPicAscii");
  EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  const std::vector<uint8_t> png = bytesOfHex(hex);
  // Would fail if bytesOfHex had dropped an odd digit.
  EXPECT_EQ(hex.size(), png.size() * 2);
  // The digest is taken over the PNG's bytes, not over their hex text.
  EXPECT_EQ(uploads[0].field("picSign"), md5Upper(png));
  EXPECT_EQ(kit::decodePng(png, drawn.scale()), drawn);

  // Stored: the delegate gets the picture and the screen pops, without animation.
  ASSERT_EQ(delegate->images.size(), 1u);
  EXPECT_EQ(delegate->images[0], drawn);
  EXPECT_EQ(a.top<PlainScreen>(), cardPayment);
  EXPECT_FALSE(a.stack->lastOperation().animated);
}

TEST_F(SignatureScreenTest, StoredPositionTravelsWithTheUpload) {
  kit::Defaults& defaults = a.app.app.runtime.defaults();
  // Stored after the fixture has opened the screen, so the upload must not rely on a position read
  // at opening.
  defaults.setString(kTWLCurrentLocationLongitude, "121.473701");
  defaults.setString(kTWLCurrentLocationLatitude, "31.230416");
  a.service().answer("UserSignatureUpload", Answer::ok());
  sign();
  ASSERT_TRUE(confirm());
  a.flush();
  auto uploads = a.service().requestsFor("UserSignatureUpload");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].field("longitude"), "121.473701");
  EXPECT_EQ(uploads[0].field("latitude"), "31.230416");
}

TEST_F(SignatureScreenTest, RefusedUploadKeepsTheDrawingThenClearErasesInTwoSteps) {
  a.service().answer("UserSignatureUpload", Answer::code("2010", "签名图片有误"));
  sign();
  ASSERT_TRUE(confirm());
  a.flush();
  EXPECT_EQ(a.driver().toastText(), "保存签名失败！签名图片有误");
  EXPECT_EQ(a.top<TWLCollectionUserSignatureViewController>(), screen);
  // The refusal does not step back to signing by itself, which is why the first clear below only
  // does that.
  EXPECT_TRUE(screen->lastStep());
  EXPECT_TRUE(delegate->images.empty());

  // The first clear returns to signing and keeps the drawing; the second erases it.
  auto firstPad = pad();
  ASSERT_TRUE(a.driver().tap(*screen->clearSignatureButton()));
  EXPECT_FALSE(screen->lastStep());
  EXPECT_EQ(pad(), firstPad);
  EXPECT_TRUE(pad()->hasSignature());
  ASSERT_TRUE(a.driver().tap(*screen->clearSignatureButton()));
  // firstPad keeps the old pad alive, so the new one cannot have the same address by chance.
  EXPECT_NE(pad(), firstPad);
  EXPECT_FALSE(pad()->hasSignature());
  EXPECT_EQ(pad()->frame(), firstPad->frame());

  // The new pad takes a signature, and confirm sends again.
  a.service().answer("UserSignatureUpload", Answer::ok());
  sign();
  EXPECT_TRUE(pad()->hasSignature());
  ASSERT_TRUE(confirm());
  a.flush();
  // The refused upload and the accepted one; only the accepted one reached the delegate.
  EXPECT_EQ(a.service().requestsFor("UserSignatureUpload").size(), 2u);
  EXPECT_EQ(delegate->images.size(), 1u);
}

TEST_F(SignatureScreenTest, CloseIconLeavesTheCardPaymentScreenToo) {
  sign();
  ASSERT_TRUE(a.driver().tap(*screen->closeIconView()));
  // The pop is animated, so time has to pass before the stack is looked at.
  a.advance(1);
  EXPECT_EQ(a.top<PlainScreen>(), opener);
  // Of four screens, the signature and the card payment are gone; the opener and the one beneath
  // it stay.
  EXPECT_EQ(a.stack->screens().size(), 2u);
  EXPECT_TRUE(a.stack->lastOperation().animated);
  EXPECT_TRUE(delegate->images.empty());
  EXPECT_TRUE(a.service().requestsFor("UserSignatureUpload").empty());
}

}  // namespace
}  // namespace tarnwel::paymenttest
