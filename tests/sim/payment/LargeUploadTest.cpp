// Picture uploads travel as hexadecimal text inside the form body: a signature of a
// real pad's size (tens of kilobytes) reaches the service and is checked like any
// other, rather than being turned away for the size of the form.
#include "sim/payment/MoneyRules.h"
#include "tests/sim/payment/SimulatorFixture.h"

#include <gtest/gtest.h>

namespace {

using testenv::Reply;
using testenv::Request;

class LargeUploadTest : public testenv::SimulatorFixture {};

TEST_F(LargeUploadTest, SignatureOfARealPadsSizeIsAccepted) {
  Reply login = loginDemo();
  Request order = asUser(login, "RequestOrder");
  order.field("merchantId", "0002000001").field("productId", "0000000000").field("orderAmt", "1250");
  order.field("orderDesc", "测试订单").field("orderRemark", "").field("payTool", "01");
  Reply made = send(order);
  ASSERT_EQ(made["respCode"], "0000") << made["respDesc"];

  std::string png = std::string("\x89PNG\r\n\x1A\n", 8);
  for (int i = 0; png.size() < 30000; ++i) png += static_cast<char>((i * 131 + 7) & 0xFF);
  Request upload = asUser(login, "UserSignatureUpload");
  upload.field("longitude", "0").field("latitude", "0").field("merchantId", made["merchantId"]);
  upload.field("orderId", made["orderId"]).field("signPicAscii", sim::payment::hexUpper(png));
  upload.field("picSign", testenv::md5Upper(png));
  Reply stored = send(upload);
  EXPECT_EQ(stored["respCode"], "0000") << stored["respDesc"];
}

}  // namespace
