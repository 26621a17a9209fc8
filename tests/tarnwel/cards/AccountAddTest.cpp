// Adding a withdrawal account against the scripted service: the card-number entry, the
// owner by mode and user type, the dependent picks of step two and the bind; and the
// branch picker's paging: a search starts its own listing, a page of an earlier one is
// dropped, one page request at a time.
#include "tarnwel/cards/TWLCardWrites.h"
#include "tarnwel/cards/TWLCardsSupport.h"
#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/cards/TWLWithdrawalAccountAddStepOneViewController.h"
#include "tarnwel/cards/TWLWithdrawalAccountAddStepTwoViewController.h"
#include "tarnwel/cards/TWLWithdrawalViewController.h"
#include "tarnwel/screen/TWLBankBranchListViewController.h"
#include "tarnwel/screen/TWLCitySelectViewController.h"
#include "tarnwel/screen/TWLScreenRegistry.h"

#include "CardsTestSupport.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TipBubble.h"

namespace tarnwel::cardstest {
namespace {

nlohmann::json branchRows(int from, int count, const std::string& word = "") {
  nlohmann::json rows = nlohmann::json::array();
  for (int i = from; i < from + count; ++i)
    rows.push_back({{"bankName", "建设银行" + word + "支行" + std::to_string(i)}, {"bankId", "1051101" + std::to_string(10000 + i)}});
  return rows;
}

TEST(CardNumberEntryTest, GroupsByFourAndRefusesOthers) {
  struct Case {
    std::string text;
    kit::TextRange range;
    std::string replacement;
    std::optional<std::string> result;
  } cases[] = {
      {"", {0, 0}, "1234 5678 9012", "1234 5678 9012"},
      {"", {0, 0}, "1234-5678", std::nullopt},
      {"1234", {4, 0}, "5", "1234 5"},
      {"1234 5", {5, 1}, "", "1234"},
      {"1234 5678 9012 3456 7890 1234", {29, 0}, "5", std::nullopt},
      {"1234 5678 9012 3456 7890 123", {28, 0}, "4", "1234 5678 9012 3456 7890 1234"},
  };
  for (const Case& c : cases) EXPECT_EQ(groupedCardNumber(c.text, c.range, c.replacement), c.result) << c.replacement;
  EXPECT_FALSE(cardNumberLengthValid("1234 5678 9012 34"));
  EXPECT_TRUE(cardNumberLengthValid("1234 5678 9012 345"));
  EXPECT_TRUE(cardNumberLengthValid("1234 5678 9012 3456 7890"));
  EXPECT_FALSE(cardNumberLengthValid("1234 5678 9012 3456 7890 1"));
}

class AccountAddTest : public ::testing::Test {
protected:
  void signIn(const std::string& userType, const std::string& realName) {
    TWLTool::userInfo(Dictionary{{"mobileNo", "13800138000"}, {"customerId", "C1"}, {"token", "T7"},
                                 {"userType", userType}, {"realName", realName}});
    TWLTool::hasLogin(true);
    TWLTool::saveCardSwipingGuideMapShown(true);
  }
  // The words of the note above the withdrawal card list on top; "" when none shows.
  std::string listNoteText() {
    auto list = a.top<TWLWithdrawalViewController>();
    if (!list || !list->listNote() || list->listNote()->subviews().empty()) return {};
    auto label = std::dynamic_pointer_cast<kit::Label>(list->listNote()->subviews().front());
    return label ? label->text() : std::string();
  }
  std::shared_ptr<TWLWithdrawalViewController> list() {
    a.service().answer("GetBankCardList2", rowsReply({cardRow("7", "6222020200000000018")}));
    auto screen = a.open<TWLWithdrawalViewController>();
    a.flush();
    return screen;
  }
  std::shared_ptr<TWLWithdrawalAccountAddStepOneViewController> stepOne() {
    list()->addMenuClicked();
    a.flush();
    return a.top<TWLWithdrawalAccountAddStepOneViewController>();
  }
  // Picks bank 105, Beijing, and the first branch of the first page.
  void pickAll(TWLWithdrawalAccountAddStepTwoViewController& two) {
    two.didSelectBank({{"bankId", "105"}, {"bankName", "中国建设银行"}});
    two.didSelectCity({{"provinceName", "北京市"}, {"provinceCode", "110000"}, {"cityName", "北京市"}, {"cityCode", "110100"}});
    two.didSelectBankBranch({{"bankId", "105110100009"}, {"bankName", "中国建设银行北京中关村支行"}});
  }
  // From the list's add menu: the number typed, on to the second step, bank, city and
  // branch picked.
  std::shared_ptr<TWLWithdrawalAccountAddStepTwoViewController> filledStepTwo(const char* number) {
    auto one = stepOne();
    if (!one || !a.driver().type(*one->accountNoTextField(), number) || !a.driver().tapText("下一步")) return nullptr;
    a.flush();
    auto two = a.top<TWLWithdrawalAccountAddStepTwoViewController>();
    if (two) pickAll(*two);
    return two;
  }
  CardsApp a;
};

TEST_F(AccountAddTest, IndividualBindsInItsOwnNameAndReturnsToTheReloadedList) {
  signIn("00", "演示用户");
  auto one = stepOne();
  ASSERT_TRUE(one);
  EXPECT_EQ(one->titleText(), "添加提款账户");
  EXPECT_EQ(one->cardOwnerTextField()->text(), "演示用户");
  EXPECT_FALSE(one->cardOwnerTextField()->isEnabled());
  EXPECT_EQ(backgroundOf(*one->nextStepButton()), kGreyPixel);
  ASSERT_TRUE(a.driver().type(*one->accountNoTextField(), "62170009876543"));
  EXPECT_EQ(one->accountNoTextField()->text(), "6217 0009 8765 43");
  ASSERT_TRUE(one->accountNoDelegate()->tip());
  // The enlarged number lies under the field it points at, clear of the top bar's title.
  const kit::Rect tip = one->accountNoDelegate()->tip()->frame();
  const kit::Rect field = one->accountNoTextField()->convertTo(one->accountNoTextField()->bounds(), nullptr);
  EXPECT_GE(tip.minY(), field.maxY());
  EXPECT_GE(tip.minY(), one->topBarView()->frame().maxY());
  EXPECT_EQ(backgroundOf(*one->nextStepButton()), kPurplePixel);
  ASSERT_TRUE(a.driver().tapText("下一步"));
  EXPECT_EQ(a.driver().toastText(), kTWLCardNumberLengthText);
  ASSERT_TRUE(a.driver().type(*one->accountNoTextField(), "21098"));
  ASSERT_TRUE(a.driver().tapText("下一步"));
  a.flush();
  auto two = a.top<TWLWithdrawalAccountAddStepTwoViewController>();
  ASSERT_TRUE(two);
  EXPECT_EQ(two->accountNo(), "6217000987654321098");
  EXPECT_EQ(two->cardOwner(), "演示用户");
  EXPECT_EQ(two->bindCardUserType(), "00");

  ASSERT_TRUE(a.driver().tapText("下一步"));
  EXPECT_EQ(a.driver().toastText(), "请选择开户行支行");
  two->navigateToSelect(3);
  EXPECT_EQ(a.driver().toastText(), "请先选择开户行");
  two->didSelectCity({{"provinceName", "北京市"}, {"provinceCode", "110000"}, {"cityName", "北京市"}, {"cityCode", "110100"}});
  two->didSelectBank({{"bankId", "105"}, {"bankName", "中国建设银行"}});
  EXPECT_TRUE(two->bankProvinceId().empty());  // a new bank clears the city
  two->navigateToSelect(3);
  EXPECT_EQ(a.driver().toastText(), "请先选择开户行城市");
  pickAll(*two);
  EXPECT_EQ(backgroundOf(*two->nextStepButton()), kPurplePixel);
  EXPECT_EQ(two->cityNameLabel()->text(), "北京市 北京市");

  a.service().answer("BankCardBind", Answer::ok());
  a.service().answer("GetBankCardList2", rowsReply({cardRow("7", "6222020200000000018"), cardRow("8", "6217000987654321098", "105")}));
  ASSERT_TRUE(a.driver().tapText("下一步"));
  a.advance(1);
  auto bound = a.service().requestsFor("BankCardBind");
  ASSERT_EQ(bound.size(), 1u);
  EXPECT_EQ(bound[0].field("bankType"), "01");
  EXPECT_EQ(bound[0].field("bankId"), "105110100009");
  EXPECT_EQ(bound[0].field("accountNo"), "6217000987654321098");
  EXPECT_EQ(bound[0].field("userType"), "00");
  auto back = a.top<TWLWithdrawalViewController>();
  ASSERT_TRUE(back);
  EXPECT_EQ(a.stack->screens().size(), 2u);
  EXPECT_EQ(back->bankList().size(), 2u);
}

TEST_F(AccountAddTest, MerchantPicksTheEnterpriseNameAndSendsItsOwnerType) {
  signIn("01", "商户法人");
  auto one = stepOne();
  EXPECT_EQ(one->payeeTipLabelText(), "企业账户信息");
  EXPECT_EQ(one->cardOwnerTextField()->text(), "");
  ASSERT_TRUE(a.driver().type(*one->accountNoTextField(), "6225880123456789012"));
  EXPECT_EQ(backgroundOf(*one->nextStepButton()), kGreyPixel);  // no owner yet
  a.service().answer("UserInfoQuery", Answer::ok({{"data", R"({"resultBean":{"realName":"商户法人","customerName":"演示商贸有限公司"}})"}}));
  // The enlarged number shows over the strip above the field, and the strip is still
  // within reach: the tip takes no touch.
  ASSERT_TRUE(kit::TipBubble::shown());
  ASSERT_TRUE(a.driver().tap(*one->ownerPickerStrip()));
  a.flush();
  auto owners = a.top<TWLWithdrawalMerchantCardOwnerViewController>();
  ASSERT_TRUE(owners);
  ASSERT_TRUE(a.driver().selectRow(*owners->tableView(), {0, 1}));
  a.advance(1);
  EXPECT_EQ(one->cardOwnerTextField()->text(), "演示商贸有限公司");
  EXPECT_EQ(one->bindCardUserType(), "01");
  ASSERT_TRUE(a.driver().tapText("下一步"));
  a.flush();
  auto two = a.top<TWLWithdrawalAccountAddStepTwoViewController>();
  ASSERT_TRUE(two);
  pickAll(*two);
  a.service().answer("BankCardBind", Answer::ok());
  a.service().answer("GetBankCardList2", rowsReply({cardRow("7", "6222020200000000018")}));
  two->nextStep();
  a.flush();
  EXPECT_EQ(a.service().requestsFor("BankCardBind")[0].field("userType"), "01");
}

// A binding's reply is lost (or the service says an earlier sending arrived): the card
// may be bound or not, so it is no failure on the form. The screens go back to the list,
// which asks for the cards again; once it answers the person is told what it shows (the
// card bound), or that it could not load and the result is not known. Nothing is bound a
// second time. A plain refusal stays a toast on the form.
TEST_F(AccountAddTest, ABindingWhoseReplyIsLostGoesBackToTheListAskedAgain) {
  struct Case {
    const char* name;
    Answer bind;
    bool listLoads;
    const char* title;
    const char* message;  // nullptr: no alert, the form stays with the refusal's toast
  };
  const Case cases[] = {
      {"lost, the list shows it bound", Answer::failure(), true, kTWLCardBindingDoneTitle,
       kTWLCardBindingDoneMessage},
      {"an earlier sending arrived", Answer::code(kTWLRepeatedRequestCode, "重复交易"), true,
       kTWLCardBindingDoneTitle, kTWLCardBindingDoneMessage},
      {"refused", Answer::code("1009", "该银行卡已绑定"), true, nullptr, nullptr},
      // Last: the binding stays not known (nothing read of it), and a next binding of the
      // list would look it up first.
      {"lost, and the list fails too", Answer::failure(), false, kTWLCardBindingUnknownTitle,
       kTWLCardBindingListFailedMessage},
  };
  signIn("00", "演示用户");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t binds = a.service().requestsFor("BankCardBind").size();
    auto one = stepOne();
    const size_t lists = a.service().requestsFor("GetBankCardList2").size();
    ASSERT_TRUE(one);
    ASSERT_TRUE(a.driver().type(*one->accountNoTextField(), "6217000987654321098"));
    ASSERT_TRUE(a.driver().tapText("下一步"));
    a.flush();
    auto two = a.top<TWLWithdrawalAccountAddStepTwoViewController>();
    ASSERT_TRUE(two);
    pickAll(*two);
    a.service().answer("BankCardBind", c.bind);
    // The list is asked only after a binding not known.
    if (c.message)
      a.service().answer("GetBankCardList2",
                         c.listLoads ? rowsReply(nlohmann::json::array({cardRow("7", "6222020200000000018"),
                                                                        cardRow("8", "6217000987654321098", "105")}))
                                     : Answer::failure());
    auto opened = std::dynamic_pointer_cast<TWLWithdrawalViewController>(a.stack->screens().at(1));
    ASSERT_TRUE(opened);
    const size_t rowsBefore = opened->bankList().size();
    two->nextStep();
    a.advance(1);
    EXPECT_EQ(a.service().requestsFor("BankCardBind").size(), binds + 1);
    if (!c.message) {
      EXPECT_EQ(a.top<TWLWithdrawalAccountAddStepTwoViewController>(), two);
      EXPECT_EQ(a.driver().toastText(), "该银行卡已绑定");
      EXPECT_FALSE(a.driver().alert());
      a.stack->popToRoot(false);
      a.flush();
      continue;
    }
    auto list = a.top<TWLWithdrawalViewController>();
    EXPECT_EQ(list, opened);
    ASSERT_TRUE(list);
    EXPECT_EQ(a.stack->screens().size(), 2u);
    // Asked again for the binding.
    EXPECT_EQ(a.service().requestsFor("GetBankCardList2").size(), lists + 1);
    ASSERT_TRUE(a.driver().alert());
    EXPECT_EQ(a.driver().alert()->title(), c.title);
    EXPECT_EQ(a.driver().alert()->message(), c.message);
    // The service's cards, or the rows shown before when the list could not load.
    EXPECT_EQ(list->bankList().size(), c.listLoads ? 2u : rowsBefore);
    // Settled by the list, only "确定"; else it can be looked up again later.
    ASSERT_TRUE(a.driver().pressAlertButton(c.listLoads ? "确定" : kTWLPaymentCheckLater));
    a.flush();
    EXPECT_FALSE(a.driver().alert());
    a.stack->popToRoot(false);
    a.flush();
  }
}

// "重新查询" on the binding's alert asks the list again and tells its answer: not listed
// while the binding may still arrive is no proof, and the alert says so again with the same
// time and the same ways on; listed, it is bound. Once it can no longer arrive the list is
// asked again by itself, and a list without the card says it was not bound (told then, and
// again to "重新查询").
// The list says above its rows that the binding may still arrive, with the time, for as
// long as it does not show the card and the binding may still arrive.
TEST_F(AccountAddTest, LookingAgainAtALostBindingTellsEachAnswer) {
  struct Case {
    const char* name;
    double waitSeconds;  // before "重新查询"
    bool listed;         // the list asked then shows the card
    const char* title;
    std::string message;  // "%s": until when
    bool toldUnasked;     // the list asked by itself at the end told it first
  };
  const double window = std::chrono::duration<double>(TWLPaymentGate::kMayStillArrive).count();
  const Case cases[] = {
      {"not listed, may still arrive", 60, false, kTWLCardBindingUnknownTitle,
       std::string(kTWLCardBindingInDoubtMessage) + kTWLListChangeArrivingText, false},
      {"listed", 60, true, kTWLCardBindingDoneTitle, kTWLCardBindingDoneMessage, false},
      {"not listed, can no longer arrive", window + 5, false, kTWLCardBindingNotDoneTitle,
       kTWLCardBindingNotDoneMessage, true},
  };
  signIn("00", "演示用户");
  const nlohmann::json other = cardRow("7", "6222020200000000018");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto two = filledStepTwo("6217000987654321098");
    ASSERT_TRUE(two);
    a.service().answer("BankCardBind", Answer::failure());
    a.service().answer("GetBankCardList2", rowsReply({other}));
    const kit::TimePoint sentAt = a.app.app.runtime.now();
    two->nextStep();
    a.flush();
    const std::string first =
        TWLPaymentGate::untilText(std::string(kTWLCardBindingInDoubtMessage) + kTWLListChangeArrivingText, sentAt);
    ASSERT_TRUE(a.driver().alert());
    EXPECT_EQ(a.driver().alert()->message(), first);
    const std::string note = TWLPaymentGate::untilText("尾号1098的卡" + std::string(cards::kCardBindingArrivingNote), sentAt);
    EXPECT_EQ(listNoteText(), note);
    const nlohmann::json rows =
        c.listed ? nlohmann::json::array({other, cardRow("8", "6217000987654321098", "105")}) : nlohmann::json::array({other});
    const size_t lists = a.service().requestsFor("GetBankCardList2").size();
    // The list asked by itself once the binding can no longer arrive, then by "重新查询".
    if (c.toldUnasked) a.service().answer("GetBankCardList2", rowsReply(rows));
    a.service().answer("GetBankCardList2", rowsReply(rows));
    a.advance(c.waitSeconds);
    if (c.toldUnasked) {
      ASSERT_TRUE(a.driver().alert());
      EXPECT_EQ(a.driver().alert()->title(), c.title);
      EXPECT_EQ(a.driver().alert()->message(), c.message);
      ASSERT_TRUE(a.driver().pressAlertButton("确定"));
      a.flush();
    }
    ASSERT_TRUE(a.driver().alert());
    EXPECT_EQ(a.driver().alert()->title(), kTWLCardBindingUnknownTitle);
    ASSERT_TRUE(a.driver().pressAlertButton(kTWLPaymentCheckAgain));
    a.flush();
    EXPECT_EQ(a.service().requestsFor("GetBankCardList2").size(), lists + (c.toldUnasked ? 2 : 1));
    ASSERT_TRUE(a.driver().alert());
    EXPECT_EQ(a.driver().alert()->title(), c.title);
    EXPECT_EQ(a.driver().alert()->message(), TWLPaymentGate::untilText(c.message, sentAt));
    // Not known: the same ways on; known: only to close.
    const bool known = std::string(c.title) != kTWLCardBindingUnknownTitle;
    EXPECT_EQ(listNoteText(), known ? "" : note);
    EXPECT_TRUE(a.driver().pressAlertButton(known ? "确定" : kTWLPaymentCheckLater));
    a.flush();
    EXPECT_FALSE(a.driver().alert());
    EXPECT_EQ(a.service().requestsFor("BankCardBind").size(), static_cast<size_t>(&c - cases) + 1);
    // Done with this case: whatever is still kept can no longer arrive.
    a.stack->popToRoot(false);
    a.advance(window);
    TWLKeptWrites::judge(twlBankCardList("01"), [](const TWLKeptWrite&) { return false; });
  }
}

// A binding whose reply was lost stays not known; a second binding of the withdrawal card
// list looks the list up before anything goes: while the first may still arrive (not
// listed) or the list cannot be read, nothing is sent and the person is told until when;
// once the list shows the first bound, the second goes.
TEST_F(AccountAddTest, ASecondBindingLooksTheFirstUpBeforeItGoes) {
  struct Case {
    const char* name;
    Answer list;  // the list asked before the second binding
    size_t binds;  // bindings sent in all
    std::string told;  // the held alert's words ("%s": until when), or nothing
  };
  const nlohmann::json first = cardRow("8", "6217000987654321098", "105");
  const Case cases[] = {
      {"not listed yet", rowsReply(nlohmann::json::array({cardRow("7", "6222020200000000018")})), 1,
       kTWLListChangeHeldText},
      {"the list cannot be read", Answer::failure(), 1, kTWLListChangeHeldUnreadText},
      {"listed: the first is done", rowsReply(nlohmann::json::array({first})), 2, ""},
  };
  signIn("00", "演示用户");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opens the add screens from a fresh list, fills them in, scripts what the tap on
    // "下一步" is to meet, and taps it.
    auto bind = [&](const char* number, const std::function<void()>& script) {
      auto two = filledStepTwo(number);
      ASSERT_TRUE(two);
      script();
      two->nextStep();
      a.flush();
    };
    const size_t before = a.service().requestsFor("BankCardBind").size();
    // The first binding's reply is lost; the list asked at once does not show it.
    const kit::TimePoint sentAt = a.app.app.runtime.now();
    bind("6217000987654321098", [&] {
      a.service().answer("BankCardBind", Answer::failure());
      a.service().answer("GetBankCardList2", rowsReply({cardRow("7", "6222020200000000018")}));
    });
    if (::testing::Test::HasFatalFailure()) return;
    if (a.driver().alert()) a.driver().pressAlertButton(kTWLPaymentCheckLater);
    a.flush();
    // Another card.
    bind("6217000987654321111", [&] {
      a.service().answer("GetBankCardList2", c.list);
      if (c.binds < 2) return;
      a.service().answer("BankCardBind", Answer::ok());
      a.service().answer("GetBankCardList2", rowsReply(nlohmann::json::array({first})));
    });
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(a.service().requestsFor("BankCardBind").size(), before + c.binds);
    if (!c.told.empty()) {
      ASSERT_TRUE(a.driver().alert());
      EXPECT_EQ(a.driver().alert()->title(), kTWLListChangeHeldTitle);
      EXPECT_EQ(a.driver().alert()->message(), TWLPaymentGate::untilText(c.told, sentAt));
      a.driver().pressAlertButton(0);
    }
    // Done with this case: whatever is still kept can no longer arrive.
    a.stack->popToRoot(false);
    a.advance(std::chrono::duration<double>(TWLPaymentGate::kMayStillArrive).count());
    TWLKeptWrites::judge(twlBankCardList("01"), [](const TWLKeptWrite&) { return false; });
  }
}

TEST_F(AccountAddTest, ReadCardNumberIsTakenAsItComes) {
  signIn("00", "演示用户");
  auto one = stepOne();
  // The reader picture opens the card reading for a number only, this screen its delegate.
  TWLCardReadingOptions asked;
  TWLScreenRegistry::current().add(kTWLScreenCardReading, [&asked](TWLCardReadingOptions options) {
    asked = options;
    return std::make_shared<CardsHome>();
  });
  ASSERT_TRUE(a.driver().tap(*one->swipingcardImageView()));
  a.flush();
  EXPECT_EQ(asked.linkSource, kTWLGetCardNo);
  EXPECT_EQ(asked.delegate.lock().get(), static_cast<TWLSwipingCardViewControllerDelegate*>(one.get()));
  a.stack->pop(false);
  a.flush();
  one->onGetCardNoCompleted("6217000987654321098");
  EXPECT_EQ(one->accountNoTextField()->text(), "6217000987654321098");
  EXPECT_TRUE(one->infomationCompleted());
  ASSERT_TRUE(a.driver().clear(*one->accountNoTextField()));
  EXPECT_FALSE(one->infomationCompleted());
  EXPECT_FALSE(one->accountNoDelegate()->tip());
}

TEST_F(AccountAddTest, TransferModeHandsTheAccountOnWithoutBinding) {
  signIn("00", "演示用户");
  auto two = a.open<TWLWithdrawalAccountAddStepTwoViewController>([](TWLWithdrawalAccountAddStepTwoViewController& s) {
    s.setAccountType(kTWLAccountTypeTransfer);
    s.setAccountNo("6217000987654321098");
    s.setCardOwner("收款人");
  });
  EXPECT_EQ(two->titleText(), "添加转账账户");
  pickAll(*two);
  two->nextStep();
  a.flush();
  auto amount = a.top<TWLServiceTransferRepaymentViewController>();
  ASSERT_TRUE(amount);
  EXPECT_EQ(amount->cardInfo().at("bankName"), "中国建设银行北京中关村支行");
  EXPECT_EQ(amount->cardInfo().at("branchBankId"), "105110100009");
  EXPECT_EQ(amount->cardInfo().at("bankId"), "105");
  EXPECT_EQ(amount->cardInfo().at("name"), "收款人");
  EXPECT_TRUE(a.service().requestsFor("BankCardBind").empty());
}

class BranchPickerTest : public ::testing::Test {
protected:
  BranchPickerTest() {
    a.signIn("13800138000");
    a.service().hold(true);
  }
  // Opens the picker; its first page gets the answer once released.
  void open(const Answer& first) {
    a.service().answer("GetBankBranch", first);
    picker = a.open<TWLBankBranchListViewController>([](TWLBankBranchListViewController& s) {
      s.setBankId("105");
      s.setBankProvinceId("110000");
      s.setBankCityId("110100");
    });
  }
  std::vector<std::string> offsets() {
    std::vector<std::string> out;
    for (const auto& r : a.service().requestsFor("GetBankBranch")) out.push_back(r.field("condition") + "@" + r.field("offset"));
    return out;
  }
  void next(const Answer& answer) { a.service().answer("GetBankBranch", answer); }
  void release() {
    a.service().releaseNext();
    a.flush();
  }
  void search(const std::string& word) {
    picker->searchBar()->setText(word);
    picker->searchBarSearchButtonClicked(*picker->searchBar());
    a.flush();
  }
  CardsApp a;
  std::shared_ptr<TWLBankBranchListViewController> picker;
};

TEST_F(BranchPickerTest, PagesFromTheRowsHeldOneRequestAtATime) {
  open(rowsReply(branchRows(0, 10), "0"));
  EXPECT_EQ(picker->searchBar()->placeholder(), "输入支行关键词");
  EXPECT_EQ(picker->searchBar()->tintColor(), kit::Color::rgb(0, 0, 255)) << "the search bar is tinted blue";
  EXPECT_EQ(offsets(), (std::vector<std::string>{"@0"}));
  next(rowsReply(branchRows(10, 5), "1"));
  release();
  ASSERT_EQ(picker->bankList().size(), 10u);
  a.advance(0.2);  // the last row showed: the next page goes
  picker->tableView()->reloadData();  // and shows again while it is on its way
  a.advance(0.3);
  EXPECT_EQ(offsets(), (std::vector<std::string>{"@0", "@10"}));
  release();
  EXPECT_EQ(picker->bankList().size(), 15u);
  EXPECT_TRUE(picker->allProductsShown());
  EXPECT_EQ(picker->loadingMoreLabel()->text(), "已全部显示");
  a.advance(1);
  EXPECT_EQ(offsets().size(), 2u);
}

// The status bar's activity indicator turns from the last row's showing until the last
// page has come (a further page or a refused one leaves it turning); the keyboard
// manager's toolbar is off while the picker shows and on again once it has gone.
TEST_F(BranchPickerTest, TheActivityIndicatorTurnsUntilTheLastPageAndTheToolbarIsOffWhileShown) {
  auto& flags = kit::DeviceServices::current().flags();
  auto turning = [&] { return flags.networkActivityVisible(); };
  // Short pages: the last row is on the screen after each.
  open(rowsReply(branchRows(0, 5), "0"));
  EXPECT_FALSE(turning()) << "the first page has the wait view";
  EXPECT_FALSE(flags.keyboardToolbarEnabled());
  next(rowsReply(branchRows(5, 2), "0"));
  release();
  EXPECT_TRUE(turning());
  a.advance(0.3);
  EXPECT_TRUE(turning()) << "the page is on its way";
  next(Answer::code("9990", "系统繁忙"));
  release();
  EXPECT_EQ(picker->bankList().size(), 7u);
  EXPECT_TRUE(turning()) << "a page that is not the last leaves it turning";
  a.advance(0.3);
  release();
  EXPECT_TRUE(turning()) << "so does a refused page";
  next(rowsReply(branchRows(7, 1), "1"));
  picker->tableView()->reloadData();
  a.advance(0.3);
  release();
  EXPECT_FALSE(turning()) << "the last page stops it";
  EXPECT_TRUE(picker->allProductsShown());
  EXPECT_FALSE(flags.keyboardToolbarEnabled());

  a.stack->popToRoot(false);
  a.flush();
  EXPECT_TRUE(flags.keyboardToolbarEnabled());
}

TEST_F(BranchPickerTest, ASearchAfterTheLastPagePagesAgain) {
  open(rowsReply(branchRows(0, 3), "1"));
  release();
  ASSERT_TRUE(picker->allProductsShown());
  next(rowsReply(branchRows(0, 10, "朝阳"), "0"));
  search("朝阳");
  EXPECT_TRUE(picker->bankList().empty());
  EXPECT_FALSE(picker->allProductsShown());
  EXPECT_EQ(picker->loadingMoreLabel()->text(), "加载中......");
  next(rowsReply(branchRows(10, 1, "朝阳"), "1"));
  release();
  a.advance(0.3);
  EXPECT_EQ(offsets().back(), "朝阳@10");
}

TEST_F(BranchPickerTest, APageOfAnEarlierKeywordIsDropped) {
  open(rowsReply(branchRows(0, 10), "0"));
  next(rowsReply(branchRows(10, 10), "0"));
  release();
  a.advance(0.3);  // the next page of the first listing is on its way
  ASSERT_EQ(offsets().back(), "@10");
  next(rowsReply(branchRows(0, 2, "海淀"), "1"));
  search("海淀");
  release();  // the old listing's page
  EXPECT_TRUE(picker->bankList().empty());
  release();
  ASSERT_EQ(picker->bankList().size(), 2u);
  EXPECT_EQ(picker->bankList()[0].at("bankName"), "建设银行海淀支行0");
}

TEST_F(BranchPickerTest, AFailedPageKeepsTheRowsAndAsksAgain) {
  open(rowsReply(branchRows(0, 10), "0"));
  next(Answer::code("9990", "系统繁忙"));
  release();
  a.advance(0.3);
  release();
  EXPECT_EQ(a.driver().toastText(), "获取银行信息失败！系统繁忙");
  EXPECT_EQ(picker->bankList().size(), 10u);
  next(rowsReply(branchRows(10, 1), "1"));
  picker->tableView()->reloadData();
  a.advance(0.3);
  EXPECT_EQ(offsets().back(), "@10");
  EXPECT_EQ(offsets().size(), 3u);
}

// A page that could not go out (no network: the request layer alerts, no reply comes)
// is not waited for: the next time the last row shows, it is asked again.
TEST_F(BranchPickerTest, APageNotSentIsAskedAgainLater) {
  open(rowsReply(branchRows(0, 10), "0"));
  release();
  ASSERT_EQ(picker->bankList().size(), 10u);
  a.app.app.network->setStatus(kit::ReachabilityStatus::None);
  a.advance(0.3);
  EXPECT_EQ(offsets().size(), 1u);
  EXPECT_FALSE(picker->isPageRequested());
  a.app.app.network->setStatus(kit::ReachabilityStatus::Wifi);
  next(rowsReply(branchRows(10, 1), "1"));
  picker->tableView()->reloadData();
  a.advance(0.3);
  EXPECT_EQ(offsets(), (std::vector<std::string>{"@0", "@10"}));
}

TEST(CitySelectTest, ReportsTheTablesCodes) {
  CardsApp a;
  struct Receiver final : TWLCitySelectDelegate {
    void didSelectCity(const Dictionary& location) override { got = location; }
    Dictionary got;
  };
  auto receiver = std::make_shared<Receiver>();
  auto screen = a.open<TWLCitySelectViewController>([&](TWLCitySelectViewController& s) { s.setDelegate(receiver); });
  screen->rightMenuClicked();
  EXPECT_EQ(receiver->got.at("provinceCode"), "110000");
  EXPECT_EQ(receiver->got.at("cityCode"), "110100");
  screen = a.open<TWLCitySelectViewController>([&](TWLCitySelectViewController& s) { s.setDelegate(receiver); });
  ASSERT_TRUE(a.driver().pick(*screen->locatePicker()->locatePicker(), "广东省", 0));
  screen->rightMenuClicked();
  EXPECT_EQ(receiver->got.at("provinceName"), "广东省");
  EXPECT_EQ(receiver->got.at("cityName"), "广州市");
  EXPECT_EQ(receiver->got.at("cityCode"), "440100");
}

}  // namespace
}  // namespace tarnwel::cardstest
