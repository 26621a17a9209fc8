#pragma once
// The simulated payment service's records in one SQLite file: users with their login
// password (PBKDF2 under a salt of its own), account balances in fen, bound bank cards and orders;
// the application content (client release, help pages, notices, pictures), payment
// devices, delivery addresses and password changes. A fresh file gets the schema, the
// demo user and the content; a file of an older schema is upgraded. Not thread-safe by
// itself: the service serialises every call. The file is readable by its owner only.
#include "sim/payment/AccountRecords.h"
#include "sim/payment/PaymentOptions.h"
#include "sim/payment/LotteryStore.h"
#include "sim/payment/RedPackStore.h"
#include "sim/payment/ShopGoods.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace sim::payment {

// The demo user made with a fresh file.
inline constexpr const char* kDemoMobileNo = "13800138000";
inline constexpr const char* kDemoPassword = "123456";
// A second user made with a fresh file: someone the demo user can pay by mobile number.
inline constexpr const char* kPayeeMobileNo = "13900139000";
inline constexpr const char* kPayeeRealName = "收款演示";
// A merchant user (user type "01") made with a fresh file, with the demo user's password.
// As the user query defines them for a merchant: the real name is its legal person's,
// the customer name the enterprise's (the name of its enterprise account).
inline constexpr const char* kMerchantMobileNo = "13700137000";
inline constexpr const char* kMerchantRealName = "商户法人";
inline constexpr const char* kMerchantCustomerName = "演示商贸有限公司";

struct UserRecord {
  std::string customerId;
  std::string mobileNo;
  std::string userName;
  std::string realName;
  std::string customerName;
  std::string userType;    // "00" individual, "01" merchant, "02" public, "03" other
  std::string authenFlag;  // "0" not authenticated ... "3" approved, "4" failed, "5" photos uploading
  std::string checkRange;
  std::string remark;
  std::string vipLevel;
  std::string certPid;
  std::string customerAddr;
  std::string businessLicence;
  std::string authKey;
  int64_t dailyCashLimitFen = 0;
};

// A login password as the store keeps it: its salt and its hash.
struct SaltedHash {
  std::string salt;
  std::string hash;
};

struct Balance {
  int64_t availableFen = 0;
  int64_t cashAvailableFen = 0;
};

struct OrderRecord {
  std::string orderId;  // made by the store
  std::string customerId;
  std::string merchantId;
  std::string merchantName;
  std::string productId;
  int64_t orderAmtFen = 0;
  int64_t realAmtFen = 0;
  std::string orderDesc;
  std::string orderRemark;
  std::string mobileNo;
  std::string payTool;
  std::string partnerId;
  std::string status;  // "0" created, "1" paid
  std::string createdAt;  // yyyyMMddHHmmss
};

// --- Money (PaymentLedger.cpp) ---------------------------------------------------

// The record kinds of paid orders: money collected by the user, paid from the user's
// balance, withdrawn, and services paid by card.
inline constexpr const char* kRecordIncome = "IN";
inline constexpr const char* kRecordExpense = "OUT";
inline constexpr const char* kRecordWithdrawal = "DEAW";
inline constexpr const char* kRecordService = "DETAIL";

// One paid order as the records and the sales slip show it.
struct PaymentRecord {
  OrderRecord order;
  int64_t serial = 0;      // the payment's number, from 1
  std::string kind;        // one of the record kinds
  std::string payType;     // "01" card, "02" account balance
  std::string account;     // the card number, or the payer's mobile number
  std::string cardExpiry;  // YYMM of a card payment
  std::string bankName;    // the card's bank
  int64_t amountFen = 0;   // what was charged: the order amount and its fee
  std::string transLogNo;
  std::string paidAt;  // yyyyMMddHHmmss
  bool hasSignature = false;
  std::string cashType;  // a withdrawal's: "0" normal, "1" real time; "" for other payments
};

// What paying one order moves: the charge comes from a card's bank account or from
// the customer's balance; a collection credits the customer's balance.
struct Settlement {
  PaymentRecord payment;  // the order's id and customer, and how it is paid
  std::string cardPan;    // debited at the bank when not empty
  bool debitBalance = false;
  int64_t creditFen = 0;  // credited to the customer's balance
  // A red envelope paid with the order (RedPackStore.cpp): its shares, empty otherwise.
  std::vector<RedPackShare> redPackShares;
  // A collection, a goods sale or a payment to a mobile number that names another user
  // than the payer (ShopStore.cpp): the payee is credited the order amount with an
  // income record of its own; empty otherwise.
  std::string payeeCustomerId;
  // A repayment or transfer credits the order amount to this card's bank account when
  // it is a test card (any other card has no account here); empty otherwise.
  std::string creditPan;
  // The wealth book's state after the payment (an investment recorded, an envelope paid,
  // a repayment made), kept in the same transaction; empty for other payments.
  std::string wealthState;
};
enum class SettleResult { Settled, AlreadyPaid, NoFunds, Failed };

// One guard of the service (GuardStore.cpp): a count (wrong tries, codes sent) and an
// instant in milliseconds since the epoch (the end of a lock, when a code was sent,
// until when a trace number is remembered). A guard never set reads as zeros.
struct GuardRecord {
  int64_t count = 0;
  int64_t untilMs = 0;
};

// The identity data of a real-name authentication form as the user record keeps it.
struct IdentityData {
  std::string userType;      // "00" individual, "01" merchant
  std::string realName;      // the individual's name, or the merchant's name
  std::string customerName;  // the individual's or the legal person's name
  std::string certPid;
  std::string customerAddr;     // merchants only
  std::string businessLicence;  // merchants only
};

// A credit card put forward for senior authentication. The number is kept only as its
// digest and masked; the status is -1 waiting for the membership fee, 0 in review,
// 1 approved, 2 refused.
struct CreditCardRecord {
  int64_t id = 0;
  std::string customerId;
  std::string panDigest;
  std::string maskedPan;
  std::string bankName;
  std::string expiry;  // "MM/YY" as the user gave it
  std::string cardExpiry;  // "MM/YY" of the card itself
  int status = -1;
  std::string rejectReason;
  int64_t feeFen = 0;            // the fee paid for the review, refunded on refusal
  int64_t ordersSeen = 0;        // fee orders up to this row do not count for the card
  std::optional<int64_t> reviewDueMs;
  std::optional<int64_t> validUntilMs;
};

// --- Bound bank cards and withdrawals (BankCardStore.cpp) ------------------------

// A bank card bound to a user for one purpose (bind type "01" withdrawal, "02"
// transfer, "04" credit card). The card index is the service's number of the binding.
struct BoundCardRecord {
  int64_t cardIdx = 0;
  std::string customerId;
  std::string bindType;
  std::string accountNo;
  std::string holderName;
  std::string branchId;  // the branch's own id (BankBranches.h)
  std::string flagInfo;  // "01": the automatic-settlement card
  std::string remark;
};
enum class BindResult { Bound, Duplicate, Failed };

// One withdrawal of the balance to a bound card.
struct WithdrawalRecord {
  std::string customerId;
  std::string mobileNo;
  BoundCardRecord card;
  std::string bankName;
  int64_t amountFen = 0;
  std::string cashType;          // "0" normal, "1" real time
  int64_t realTimeLimitFen = 0;  // what real-time withdrawals may reach in one day
  std::string transLogNo;
  std::string at;  // yyyyMMddHHmmss
};
enum class WithdrawResult { Done, NoFunds, OverDailyLimit, Failed };

// --- Repayment and payee cards (RepaymentStore.cpp) -------------------------------

// A card bound for credit-card repayment (trade code "01") or as a transfer payee
// ("02"); the identity digits are "" until the holder's have been checked.
struct RepaymentCardRecord {
  std::string customerId;
  std::string tradeCode;
  std::string cardNo;
  std::string holderName;
  std::string bankName;
  std::string bankId;
  std::string customerPid;
};

// --- Utility bills (BillStore.cpp) ------------------------------------------------

// The merchant of utility-bill orders; their orderDesc is "productId|balance|account|
// contractNo|provinceId|cityId|projectType|chargeCompanyCode" ("(null)" for a bill
// without a contract number), and paying one settles the bill of the account.
inline constexpr const char* kBillMerchantId = "0002000021";

// --- Partner web shops (PartnerOrderStore.cpp) ------------------------------------

// The merchants of the partner shops' orders: a movie order names its partner order in
// the third "|" field of orderDesc, a farm order in the third of orderRemark.
inline constexpr const char* kMovieMerchantId = "0002000034";
inline constexpr const char* kFarmMerchantId = "0002000040";

// The stock partner's member number of the demo user; each customer that opens the
// partner's service later gets a number of its own above it.
inline constexpr int32_t kFirstPartnerMember = 1001;

// An order placed on a partner site ("M000001" on the movie site, "F000001" in the mall).
struct PartnerOrderRecord {
  std::string orderId;
  int64_t amountFen = 0;
  std::string mobileNo;  // who ordered
  // Farm orders: the consignee and the mall's figures, as the mall wrote them.
  std::string receiveMobileNo, receiveName, receiveAddress, promotion, noPromotion, freight;
  std::string paidOrderId;  // the service order that paid it; "" while open
};

// The partner order a service order names; "" for other merchants.
std::string partnerOrderIdOf(const OrderRecord& order);

// One bill of a charging unit's account.
struct BillRecord {
  std::string account;
  std::string unitCode;   // the charging unit's payunitid
  std::string productId;  // the account class's productid
  std::string accountName;
  int64_t balanceFen = 0;
  std::string contractNo;   // "" when the bill has none
  std::string paidOrderId;  // "" while open
};

// One page of records, newest first.
struct RecordPage {
  std::vector<PaymentRecord> rows;
  bool last = true;       // no older record of the kind
  int64_t totalFen = 0;   // the amount of every record of the kind
};

class PaymentStore final {
public:
  // Opens or creates the file (":memory:" for a private in-memory store); nothing,
  // with the reason in error, when it cannot or the file holds an unknown schema.
  // createdAt (yyyyMMddHHmmss) stamps the demo records of a fresh file.
  // Card numbers are kept as their HMAC-SHA256 under cardDigestKey (bank accounts),
  // masked (payments, devices, the card table) or, for bound cards whose number the card
  // list gives back, as digest and enciphered under a key derived from cardDigestKey; a
  // file that holds them in clear is converted. Login passwords are hashed with
  // passwordIterations rounds of PBKDF2-HMAC-SHA256.
  static std::unique_ptr<PaymentStore> open(const std::string& path, const std::string& createdAt,
                                            std::string& error,
                                            const std::string& cardDigestKey = kDefaultCardDigestKey,
                                            int passwordIterations = kDefaultPasswordIterations);
  ~PaymentStore();

  // The digest under which the bank account of a card number is kept.
  std::string cardDigest(const std::string& pan) const;
  // A bound card's number, which the card list gives back in full, is kept enciphered
  // (AES-256-GCM under a key derived from cardDigestKey); "" when it cannot be sealed,
  // nothing when the text does not open under the key.
  std::string sealCardNo(const std::string& pan) const;
  std::optional<std::string> openCardNo(const std::string& sealed) const;

  // The wealth book's state as JSON text ("" when none is kept yet), and keeping a new
  // one; nothing or false when the store fails (GuardStore.cpp). A settlement can carry
  // the state, which then changes with the payment.
  std::optional<std::string> wealthState();
  bool writeWealthState(const std::string& state);

  // The card number a repayment or transfer order credits, kept sealed by order id
  // (RepaymentStore.cpp); nothing when none is kept or it does not open.
  bool keepRepaymentCard(const std::string& orderId, const std::string& cardNo);
  std::optional<std::string> repaymentCard(const std::string& orderId);

  // Guards by kind and key (GuardStore.cpp); nothing or false when the store fails.
  std::optional<GuardRecord> guard(const std::string& kind, const std::string& key);
  bool setGuard(const std::string& kind, const std::string& key, const GuardRecord& record);
  bool clearGuard(const std::string& kind, const std::string& key);
  // Removes the guards of a kind whose instant is before beforeMs.
  bool sweepGuards(const std::string& kind, int64_t beforeMs);
  PaymentStore(const PaymentStore&) = delete;
  PaymentStore& operator=(const PaymentStore&) = delete;

  std::optional<UserRecord> userByMobile(const std::string& mobileNo);
  std::optional<UserRecord> userByCustomerId(const std::string& customerId);
  // Login passwords. Hashing is slow on purpose and reads nothing of the file, so it may
  // run on any thread while the store serves others: a new salt and the password's hash
  // under it (nothing without random bytes); the hash of a password in the scheme of a
  // kept one. Then, in turn with the other calls: the salt and hash kept for a user; and
  // whether the password, whose hash in the kept one's scheme is `computed`, is the
  // user's (a kept hash changed meanwhile is compared anew; one of an older scheme is
  // replaced by one of the configured count).
  std::optional<SaltedHash> hashNewPassword(const std::string& password) const;
  static std::string hashLike(const SaltedHash& kept, const std::string& password);
  std::optional<SaltedHash> storedPassword(const std::string& mobileNo);
  bool passwordMatches(const std::string& mobileNo, const SaltedHash& kept, const std::string& computed,
                       const std::string& password);

  // A new individual user with an empty balance; nothing when the mobile number is
  // taken or the write fails.
  std::optional<UserRecord> createUser(const std::string& mobileNo, const std::string& userName,
                                       const SaltedHash& password, const std::string& createdAt);

  std::optional<Balance> balance(const std::string& customerId);

  // Stores the order and gives it its number: the creation date and the row number in
  // twelve digits. Nothing when the write fails.
  std::optional<OrderRecord> createOrder(OrderRecord order);
  std::optional<OrderRecord> order(const std::string& orderId);

  // Application content, payment devices, delivery addresses and password changes. A
  // list is nothing when the store cannot be read and empty when there is nothing in it.
  std::optional<ClientRelease> latestClientRelease();
  // A service setting ("helpVersion", "appPhone"); "" when it is not set.
  std::optional<std::string> setting(const std::string& name);
  std::optional<std::vector<HelpPage>> helpPages();
  std::optional<HelpPage> helpPage(const std::string& paramId);
  // The notices with a code above `after` that are in effect at `now`, oldest first.
  std::optional<std::vector<NoticeRecord>> noticesAfter(int64_t after, const std::string& now);
  std::optional<std::vector<PictureRecord>> pictures(const std::string& flag);
  std::optional<PictureRecord> picture(const std::string& name);
  std::optional<std::vector<DeviceRecord>> devices(const std::string& customerId);
  std::optional<std::vector<AddressRecord>> addresses(const std::string& customerId);
  // The customer's own address with that id; nothing for an unknown id or another's.
  std::optional<AddressRecord> address(int64_t id, const std::string& customerId);
  // Stores a new address (id 0) or changes the customer's own one. The customer has at
  // most one default: a new default clears the old one, and a customer's first address
  // is the default whatever its status. Nothing when the address is not the
  // customer's or the write fails.
  std::optional<AddressRecord> saveAddress(AddressRecord address, const std::string& at);
  // Deletes the customer's own address; when it was the default the oldest remaining
  // one becomes the default. False when there is no such address of the customer.
  bool deleteAddress(int64_t id, const std::string& customerId);
  // Replaces the login password and records the change ("change" by the user,
  // "retrieve" after a forgotten password).
  bool setPassword(const std::string& customerId, const SaltedHash& password, const std::string& kind,
                   const std::string& at);
  // --- Money (PaymentLedger.cpp). Each write is one transaction: a refusal or a
  // failure leaves the file as it was.
  // A test card's balance at its bank; nothing for an unknown card.
  std::optional<int64_t> cardBalance(const std::string& pan);
  // Marks the order paid, debits the charge (never below zero), credits any
  // collection and keeps the payment record.
  SettleResult settle(const Settlement& settlement);
  std::optional<PaymentRecord> payment(const std::string& orderId);
  // The customer's records of the kind paid before the moment (yyyyMMddHHmmss), newest
  // first: `pageSize` of them, and the rest of the last one's second, so that a page
  // never ends inside a second the next cursor would skip. Nothing when reading fails.
  std::optional<RecordPage> records(const std::string& customerId, const std::string& kind,
                                    const std::string& before, int pageSize);
  // The cardholder's signature (PNG bytes) of an order; a new upload replaces it.
  bool saveSignature(const std::string& orderId, const std::string& png, const std::string& longitude,
                     const std::string& latitude, const std::string& at);
  std::optional<std::string> signature(const std::string& orderId);
  // Chip readers (by PSAM number) that have loaded the keys and applications.
  std::optional<bool> terminalLoaded(const std::string& psamId);
  bool markTerminalLoaded(const std::string& psamId, const std::string& at);
  // Collection reasons of a customer: the new one's id; whether the customer's reason
  // was found and changed.
  std::optional<int64_t> addCollectionReason(const std::string& customerId, const std::string& reason,
                                             const std::string& status, const std::string& at);
  std::optional<bool> updateCollectionReason(const std::string& customerId, int64_t reasonId,
                                             const std::string& reason, const std::string& status,
                                             const std::string& at);

  // --- Authentication (AuthStore.cpp).
  // The signature under the real-name agreement; a new one replaces it.
  bool saveIdentitySignature(const std::string& customerId, const std::string& png, const std::string& at);
  std::optional<bool> hasIdentitySignature(const std::string& customerId);
  // Writes the form's data, sets the status "1" and forgets earlier photos and review.
  bool saveIdentity(const std::string& customerId, const IdentityData& identity);
  // Keeps one identity photo (JPEG bytes) of a slot "01" to "04"; the slots now on file.
  std::optional<std::vector<std::string>> saveIdentityPicture(const std::string& customerId, const std::string& slot,
                                                              const std::string& jpeg, const std::string& at);
  std::optional<std::string> identityPicture(const std::string& customerId, const std::string& slot);
  // Sets the status with its check range and remark; a due time (milliseconds since
  // the epoch) starts a review, none ends it.
  bool setAuthentication(const std::string& customerId, const std::string& authenFlag, const std::string& checkRange,
                         const std::string& remark, std::optional<int64_t> reviewDueMs);
  std::optional<int64_t> identityReviewDue(const std::string& customerId);
  // Credit cards of senior authentication: the card last checked, the user's cards,
  // one card, a new or replaced card (its id), a change of state, a deletion.
  bool saveCreditCardCheck(const std::string& customerId, const std::string& panDigest);
  std::optional<std::string> lastCreditCardCheck(const std::string& customerId);
  std::optional<std::vector<CreditCardRecord>> creditCards(const std::string& customerId);
  std::optional<int64_t> saveCreditCard(const CreditCardRecord& card, const std::string& png, const std::string& at);
  bool updateCreditCard(const CreditCardRecord& card);
  bool deleteCreditCard(const std::string& customerId, int64_t id);
  // The first paid membership-fee order of the customer after row `afterRow` whose
  // description names the card (its masked number or digest): row and amount.
  std::optional<std::pair<int64_t, int64_t>> paidMembershipFee(const std::string& customerId,
                                                                const std::string& merchantId,
                                                                const std::string& productId,
                                                                const CreditCardRecord& card, int64_t afterRow);
  std::optional<int64_t> lastOrderRow();
  // Gives the fee back to the customer's balance together with the card's refusal.
  bool refuseCreditCard(const CreditCardRecord& card);

  // Bound bank cards (BankCardStore.cpp). Lists are nothing when the store cannot be read.
  std::optional<std::vector<BoundCardRecord>> boundCards(const std::string& customerId, const std::string& bindType);
  std::optional<BoundCardRecord> boundCard(const std::string& customerId, int64_t cardIdx);
  // Stores the binding (its card index made by the store); Duplicate when the customer
  // has the number bound for the purpose already.
  BindResult bindCard(BoundCardRecord& card, const std::string& at);
  // Whether the customer's own binding was found and removed.
  std::optional<bool> unbindCard(const std::string& customerId, int64_t cardIdx);
  // Marks the customer's card as the automatic-settlement card; false when the customer
  // has one already or the card is not the customer's.
  std::optional<bool> markSettlementCard(const std::string& customerId, int64_t cardIdx);
  // Debits the balance and what may be withdrawn, keeps the withdrawal as a paid order
  // with its record, in one transaction; a real-time withdrawal must also fit the day's
  // limit with the day's other real-time withdrawals.
  WithdrawResult withdraw(const WithdrawalRecord& withdrawal);
  // Repayment and payee cards (RepaymentStore.cpp), in the order bound. Saving a card
  // bound already updates its holder and bank, and its identity digits when given.
  std::optional<std::vector<RepaymentCardRecord>> repaymentCards(const std::string& customerId,
                                                                 const std::string& tradeCode);
  bool saveRepaymentCard(const RepaymentCardRecord& card, const std::string& at);
  // Every user registered under the real name (people may share one), in the order
  // registered; nothing when reading fails.
  std::optional<std::vector<UserRecord>> usersByRealName(const std::string& realName);
  // Whether the customer's card was found and removed.
  std::optional<bool> deleteRepaymentCard(const std::string& customerId, const std::string& tradeCode,
                                          const std::string& cardNo);
  // The bill of an account; nothing for an unknown account or when reading fails.
  std::optional<BillRecord> bill(const std::string& account);
  // Partner shop orders, made by the partner sites and numbered per prefix ("M000001").
  std::optional<PartnerOrderRecord> createPartnerOrder(char prefix, PartnerOrderRecord order);
  std::optional<PartnerOrderRecord> partnerOrder(const std::string& orderId);
  // The stock partner's member number of a customer: nothing before the customer opened
  // the partner's service (or when the store fails); opening gives the customer's
  // number, a new one the first time, kept with the customer for good.
  std::optional<int32_t> partnerMember(const std::string& customerId);
  std::optional<int32_t> openPartnerMember(const std::string& customerId, const std::string& at);

  // Red envelopes (RedPackStore.cpp): see RedPackStore.h.
  std::optional<RedPackPage> redPackRecords(const std::string& customerId, bool sent, int64_t offset, int pageSize);
  std::optional<RedPackRecord> redPack(const std::string& orderId);
  RedPackOpen openRedPack(const std::string& customerId, const std::string& password, int64_t nowEpoch,
                          const std::string& at, RedPackShareRecord& opened);
  // Gives the open shares of envelopes paid 24 hours or more before the moment back to
  // their senders and marks them expired; false when the write fails.
  bool expireRedPacks(int64_t nowEpoch);
  std::optional<bool> redPackPasswordTaken(const std::string& password);
  // How many shares with a password were ever issued.
  std::optional<int64_t> redPackPasswordCount();

  // The lottery (LotteryStore.cpp): see LotteryStore.h. A saved bet's message id;
  // one bet; a page of the customer's paid and void bets, newest first; a page of the
  // draws, newest first; the last drawn issue ("" before any); the draws of issues now
  // due with the settlement of their paid bets, in one transaction.
  std::optional<std::string> saveLotteryBet(LotteryBetRecord bet);
  std::optional<LotteryBetRecord> lotteryBet(const std::string& messageId);
  std::optional<LotteryPage<LotteryBetRecord>> lotteryBets(const std::string& customerId, int64_t offset, int pageSize);
  std::optional<LotteryPage<LotteryDraw>> lotteryDraws(int64_t offset, int pageSize);
  std::optional<std::string> lastLotteryDraw();
  bool drawLottery(const std::vector<LotteryDraw>& draws);
  // Shops (ShopStore.cpp): a shop's goods in the order added whose name contains the
  // text, from the 1-based offset; a goods item and its JPEG by id; adding, changing
  // (the picture too when one is given) and deleting the shop's own goods. The change
  // and the deletion answer false when the goods item is not the shop's.
  std::optional<GoodsPage> shopGoods(const std::string& shopId, const std::string& nameContains, int64_t offset,
                                     int pageSize);
  std::optional<GoodsRecord> goods(const std::string& goodId);
  std::optional<std::string> goodsPicture(const std::string& goodId);
  std::optional<GoodsRecord> addGoods(GoodsRecord goods, const std::string& jpeg);
  bool updateGoods(const GoodsRecord& goods, const std::optional<std::string>& jpeg);
  bool deleteGoods(const std::string& goodId, const std::string& shopId);

  // Text of the last SQLite failure, for the log.
  const std::string& lastError() const { return lastError_; }

private:
  explicit PaymentStore(sqlite3* db) : db_(db) {}
  bool exec(const char* sql);
  // Runs the statements in one transaction: all of them or none.
  bool execAtomically(const char* sql);
  bool createGuardTables();
  bool createTopUpHelpPages();
  // Brings a file of an older schema version (0 for a new file) to the current one.
  bool upgradeSchema(const std::string& createdAt);
  bool createUserSchema(const std::string& createdAt);
  bool createContentSchema(const std::string& createdAt);
  bool createPayee(const std::string& createdAt);
  // The first user whose column holds the value; nothing when none.
  std::optional<UserRecord> userWhere(const char* column, const std::string& value);
  std::optional<std::vector<UserRecord>> usersWhere(const char* column, const std::string& value);
  std::optional<UserRecord> insertUser(const UserRecord& user, const SaltedHash& password,
                                       const std::string& createdAt);
  // The money tables, made in files of every schema version, and the test cards' banks.
  bool createMoneyTables();
  // The authentication tables and help pages, made in files of every schema version.
  bool createAuthTables();
  // The bill table with its demo bills and the bill pages' help texts, made in files of
  // every schema version (BillStore.cpp).
  bool createBillTables();
  // The red-envelope tables and help pages, made in files of every schema version.
  bool createRedPackTables();
  bool createWealthContent();  // WealthContent.cpp
  // The repayment-card table and the repayment and transfer help pages.
  bool createRepaymentTables();
  // Inside settle's transaction: the shares of a red-envelope order, and the normal
  // envelope's receiver credited.
  SettleResult settleRedPack(const Settlement& settlement);
  // Inside settle's transaction: settles the bill a bill order names.
  SettleResult settleBill(const OrderRecord& order);
  // The partner order and member tables; a file made just now numbers members from the
  // demo user's on.
  bool createPartnerOrderTables(bool freshFile);
  // Inside settle's transaction: marks paid the partner order a service order names.
  SettleResult settlePartnerOrder(const OrderRecord& order);
  // The lottery tables and help pages, made in files of every schema version; a new
  // file also gets the past draws and the demonstration user's past bets.
  bool createLotteryTables(const std::string& createdAt);
  bool insertLotteryBet(const LotteryBetRecord& bet);
  // Commits the open transaction when ok, else rolls it back keeping the reason.
  bool endLotteryTransaction(bool ok);
  // Inside settle's transaction: marks paid the bet a lottery order names.
  SettleResult settleLotteryBet(const Settlement& settlement);
  // The goods table with the demo payee's shop, made in files of every schema version;
  // inside settle's transaction, the owner's side of a sale another user paid.
  bool createShopTables();
  SettleResult settlePayee(const Settlement& settlement);

  // The bound-card and withdrawal tables, the merchant user, the demo user's withdrawal
  // card and the withdrawal help pages, made in files of every schema version.
  bool createBankCardTables(const std::string& createdAt);

  std::vector<unsigned char> sealKey() const;
  // Files of earlier versions hold card numbers in clear: the device and card tables
  // keep them masked, the bound cards digested and sealed.
  bool protectStoredCardNumbers();
  sqlite3* db_ = nullptr;
  std::string lastError_;
  std::string cardDigestKey_;
  int passwordIterations_ = kDefaultPasswordIterations;
};

}  // namespace sim::payment
