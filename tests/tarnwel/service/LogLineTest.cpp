#include "tarnwel/service/LogLine.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

TEST(LogLine, MasksCardNumbersAndLeavesOtherNumbers) {
  struct Case {
    const char* line;
    const char* logged;
  };
  for (const Case& c : {
           Case{"creditNumber=\"6258091234567893\"", "creditNumber=\"625809******7893\""},
           Case{"6225880123456789012=2912", "622588*********9012=2912"},
           Case{"<a>6217000987654321098</a><b>6222020200000000018</b>",
                "<a>621700*********1098</a><b>622202*********0018</b>"},
           Case{"x123456789012345y", "x123456*****2345y"},  // the shortest number masked
           // A mobile number, a time, an amount and a run longer than any card stay whole.
           Case{"phone=\"13800138000\" time=\"20261213214500\" amt=100056",
                "phone=\"13800138000\" time=\"20261213214500\" amt=100056"},
           Case{"12345678901234567890", "12345678901234567890"},
           Case{"", ""},
       })
    EXPECT_EQ(maskedCardNumbers(c.line), c.logged) << c.line;
}

TEST(LogLine, MasksCredentialsWhereverTheyStand) {
  struct Case {
    const char* line;
    const char* logged;
  };
  for (const Case& c : {
           // A session token or key keeps its first and last four characters.
           Case{R"(<VxPay phone="13800138000" token="25d1a0b2c3d4e5f60718293a4b5c6454" customerId="1">)",
                R"(<VxPay phone="13800138000" token="25d1************************6454" customerId="1">)"},
           Case{"<token>25d1a0b2c3d4e5f60718293a4b5c6454</token><AuthKey>a691ffffeeeeddddccccbbbbaaaa8cc6</AuthKey>",
                "<token>25d1************************6454</token><AuthKey>a691************************8cc6</AuthKey>"},
           // One too short to keep both ends is masked whole.
           Case{"token='abcdefgh'", "token='********'"},
           // SMS and payment codes, passwords and PINs are masked whole, in any case.
           Case{"<mobileMac>246810</mobileMac><mobileMac>2468</mobileMac>",
                "<mobileMac>******</mobileMac><mobileMac>****</mobileMac>"},
           Case{"<PASSWORD>x1</PASSWORD> cardPassword=\"654321\" newPassword=abc&next=1",
                "<PASSWORD>**</PASSWORD> cardPassword=\"******\" newPassword=***&next=1"},
           Case{R"({"token": "0123456789abcdef", "pin":123456, "name":"王"})",
                R"({"token": "0123********cdef", "pin":******, "name":"王"})"},
           // The reader's card record holds the card number as character codes.
           Case{"<cardInfo>FE0000641F133632313730303039383736353433323130393828</cardInfo>",
                "<cardInfo>FE00********************************************3828</cardInfo>"},
           // The identity digits of a repayment's check, sent and listed back.
           Case{"<customerPid>070011</customerPid><userName>王</userName>",
                "<customerPid>******</customerPid><userName>王</userName>"},
           Case{R"({"resultBean":[{"cardNo":"1","customerPid":"120023"}]})",
                R"({"resultBean":[{"cardNo":"1","customerPid":"******"}]})"},
           // Names that merely contain a credential's name, and empty values, stay.
           Case{"<tokenType>bearer</tokenType> keyIndex=\"3\" mytoken=\"x\" token=\"\"",
                "<tokenType>bearer</tokenType> keyIndex=\"3\" mytoken=\"x\" token=\"\""},
           // An element cut off at the line's end is masked to the end.
           Case{"<mobileMac>2468", "<mobileMac>****"},
           // The red envelope's opening passwords, asked with their code and listed in a reply.
           Case{"<checkCode>HB000002</checkCode>", "<checkCode>********</checkCode>"},
           Case{R"(application="GetRedPackCheckCode.Rsp"><data>{"greets":"好","resultBean":["HB000001","HB000002"]})",
                R"(application="GetRedPackCheckCode.Rsp"><data>{"greets":"好","resultBean":["********","********"]})"},
           Case{R"(application="GetRedPackList.Rsp"><data>{"resultBean":["a"]})",
                R"(application="GetRedPackList.Rsp"><data>{"resultBean":["a"]})"},
       })
    EXPECT_EQ(maskedCredentials(c.line), c.logged) << c.line;
}

TEST(LogLine, TheLogLineMasksCardsAndCredentialsTogether) {
  EXPECT_EQ(maskedLogLine(R"(<cardNo>6222020200000000018</cardNo><mobileMac>111111</mobileMac>)"),
            R"(<cardNo>622202*********0018</cardNo><mobileMac>******</mobileMac>)");
}

}  // namespace
}  // namespace tarnwel
