/*
 * Builds the chat messages for the four kinds of share by joining fixed sentences with the
 * caller's values. Nothing is stored or sent here, so the same arguments give the same text.
 * Amounts arrive either as whole fen, which formatFenAsYuan turns into yuan, or as yuan text that
 * is already written out.
 */
#include "tarnwel/redenvelope/TWLRedEnvelopeShareTexts.h"

#include "tarnwel/service/TextNumbers.h"

#include <cstdio>
#include <cstdlib>

namespace tarnwel {

std::string twlRedEnvelopeNormalShareText(const std::string& greeting, const std::string& appName, int64_t amountFen,
                                          const std::string& website) {
  return greeting + "\r\r" + "我通过【" + appName + "】给你发了" + formatFenAsYuan(amountFen) + "元红包，赶快去领！\r" +
         "\r" + "如果你还没安装客户端，赶紧来下载：" + "\r" + website;
}

// Each optional field decides whether its part of the message appears. Without passwords the
// result ends after the greeting, and it is an empty string when there is no greeting either.
std::string twlRedEnvelopeLuckyShareText(const TWLRedEnvelopeLuckyShare& share, const std::string& appName,
                                         const std::string& website) {
  std::string text;
  if (share.greeting) text += *share.greeting + "\r\r";
  if (!share.passwords) return text;
  const std::vector<std::string>& passwords = *share.passwords;
  const std::string count = std::to_string(passwords.size());
  // The fen amount wins when both forms are set. The other sentence needs the total and the
  // remaining count together; with only one of them, no amount sentence is written.
  if (share.amountFen) {
    text += "我通过【" + appName + "】给大家发了" + count + "个红包，共计" + formatFenAsYuan(*share.amountFen) +
            "元，赶快去领！\r";
  } else if (share.amountText && share.remainingCount) {
    text += "我通过【" + appName + "】给大家发了" + count + "个红包，共计" + *share.amountText + "元，还剩" +
            *share.remainingCount + "个未领取，赶快去领！\r";
  }
  text += "如果你还没安装客户端，赶紧来下载：\r" + website;
  text += passwords.size() == 1 ? "登录客户端，输入下方的红包密码，即可领取，先到先得！"
                                : "登录客户端，输入下列任意一组红包密码，即可领取，先到先得！";
  text += "\r";
  // The separator goes before each password but the first, so "A" and "B" end the message as
  // "A;\rB" with nothing trailing.
  for (size_t i = 0; i < passwords.size(); ++i) text += (i ? ";\r" : "") + passwords[i];
  return text;
}

std::string twlRedEnvelopeWealthShareText(const std::string& greeting, const std::string& moneyText,
                                          const std::string& appName, const std::string& website,
                                          const std::string& passwords) {
  char money[48];
  // strtod reads the leading number and gives 0 when there is none: "12.5" becomes "12.50" and an
  // empty text "0.00".
  std::snprintf(money, sizeof money, "%.2f", std::strtod(moneyText.c_str(), nullptr));
  return greeting + "\r 我得了一个" + money + "元的现金大红包，我通过【" + appName + "】发给大家，快来领！" + "\r" +
         "下载手机客户端：" + website + "，除了输入下方的密码抢红包，你也可以投资Varkelo赚大钱！\r" + passwords;
}

std::string twlRedEnvelopeOpenedShareText(const std::string& appName, const std::string& amountText,
                                          const std::string& website) {
  return "我通过【" + appName + "】成功领到" + amountText + "元红包！\r" + "\r" +
         "想要和我一样幸运，赶紧点击链接下载客户端，一起玩转红包！\r" + website;
}

}  // namespace tarnwel
