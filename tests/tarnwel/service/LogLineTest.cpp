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

}  // namespace
}  // namespace tarnwel
