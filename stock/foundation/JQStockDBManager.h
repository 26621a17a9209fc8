#pragma once
// The local index of all listed stocks in "stock.sqlite" (documents folder): search by
// code, name and pinyin, the search history and the favourite marks, without a request.
// Once a day the index is refilled from GET /stocks; the refill updates rows before it
// inserts, so marks survive it.
//
// Favourite marks: 0 none; 50000 downward for the server's favourites in the server's
// order; a local yyyyMMddHHmmss stamp for a stock marked here, which sorts first.
//
// One connection, guarded by a mutex, serves every caller (main thread, search queues,
// completions, the refill): the refill writes through it too rather than through a
// second connection of its own, so that its writes and the marks never meet as two
// writers refusing each other (busy) on one file. The refill runs in one transaction;
// a statement refused because another process holds the file is dropped like any other.
#include "stock/foundation/JQStock.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace stock {

class JQStockDBManager final : public std::enable_shared_from_this<JQStockDBManager> {
public:
  explicit JQStockDBManager(std::filesystem::path file);
  ~JQStockDBManager();
  JQStockDBManager(const JQStockDBManager&) = delete;
  JQStockDBManager& operator=(const JQStockDBManager&) = delete;

  static JQStockDBManager& sharedInstance();
  const std::filesystem::path& file() const { return file_; }

  // The daily refill: unless today's list is stored already, downloads it and writes it
  // on the background queue.
  void syncStockDatabase();

  // Stocks whose code, pinyin or name contains the keyword ("%" and "_" act as SQL
  // wildcards; ASCII letters match in either case), in table order. Nothing when the
  // file cannot be opened.
  std::optional<std::vector<JQStock>> queryStock(std::string_view keyword);
  // Up to n stocks picked from a search, the latest first.
  std::optional<std::vector<JQStock>> querySearchHistoryStock(int64_t n);
  void updateSearchTimeForStock(int32_t market, std::string_view code);
  bool favedStock(int32_t market, std::string_view code);
  void favStock(int32_t market, std::string_view code);
  void deFavStock(int32_t market, std::string_view code);
  // Favourites, highest mark first, skipping `offset` rows.
  std::optional<std::vector<JQStock>> findLocalFavedStockListWithPageIndex(int64_t offset, int64_t count);
  std::optional<std::vector<JQStock>> findViewedStockListWithPageIndex(int64_t offset, int64_t count);
  // Replaces every favourite mark with the list's (no transaction).
  void updateFavFromRemote(const std::vector<JQStock>& stocks);
  void updateViewTime(int32_t market, std::string_view code);
  // Clears every mark a member left (favourites, searches, views): another member's
  // login must find none of them.
  void forgetMemberMarks();

  // Writes a downloaded list as the stocks of the day (yyyyMMdd): one transaction that
  // updates each listed stock's name, pinyin and date, or inserts it unmarked. False
  // when the transaction could not be run.
  bool refillWithItems(const nlohmann::json& items, const std::string& today);

  // Money requests whose outcome is not known, kept in the table kept_outcome by the
  // request's name and the member's id, so that they outlive the application: written
  // when a request goes out (each write its own transaction, committed to the disk
  // before it returns), dropped when a lookup settles it. Another member's login leaves
  // them (they belong to the money, not to the screens). keepOutcome and forgetOutcome
  // say whether the write was made; keptOutcome gives the record, nothing when none is
  // kept or the file cannot be read.
  bool keepOutcome(const std::string& name, const std::string& member, const std::string& record);
  std::optional<std::string> keptOutcome(const std::string& name, const std::string& member);
  bool forgetOutcome(const std::string& name, const std::string& member);

private:
  // Opens the file once, creating the table and its index when they are missing.
  bool openLocked();
  void ensureTable();
  bool ensureKeptTable();
  std::optional<std::vector<JQStock>> selectStocks(const char* sql, const std::vector<nlohmann::json>& arguments);
  void execute(const char* sql, const std::vector<nlohmann::json>& arguments);
  int64_t stampNow() const;

  const std::filesystem::path file_;
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  bool keptTable_ = false;
};

}  // namespace stock
