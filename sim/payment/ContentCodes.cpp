// What the payment service says to every client, signed in or not: the newest client
// release, the help pages with the service phone numbers, the public notices, and the
// activity and banner pictures, which the service also serves itself.
#include "sim/payment/PaymentService.h"

#include "sim/payment/RequestFields.h"

#include "kit/gfx/ImageCodec.h"

#include <nlohmann/json.hpp>

namespace sim::payment {
namespace {

// Longest notice code a client can send: it must fit a 64-bit integer.
constexpr size_t kMaxNoticeCodeDigits = 18;

// The text as HTML: markup characters escaped, each line break a "<br>".
std::string htmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\n': out += "<br>"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

kit::Pixel pixelOf(uint32_t rgb) {
  return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), 255};
}

// The picture's colour with a band of the same colour half-way to white across its middle.
kit::Image drawPicture(const PictureRecord& picture) {
  const kit::Pixel base = pixelOf(picture.colour);
  const kit::Pixel band{static_cast<uint8_t>((base.red + 255) / 2), static_cast<uint8_t>((base.green + 255) / 2),
                        static_cast<uint8_t>((base.blue + 255) / 2), 255};
  std::vector<kit::Pixel> pixels;
  pixels.reserve(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    const bool inBand = y >= picture.height * 2 / 5 && y < picture.height * 3 / 5;
    pixels.insert(pixels.end(), static_cast<size_t>(picture.width), inBand ? band : base);
  }
  return kit::Image::fromPixels(picture.width, picture.height, std::move(pixels));
}

}  // namespace

void PaymentService::setBaseUrl(std::string baseUrl) {
  std::lock_guard lock(mutex_);
  baseUrl_ = std::move(baseUrl);
}

std::string PaymentService::pictureUrl(const PictureRecord& picture) const {
  return baseUrl_ + "/pictures/" + picture.name + ".png";
}

std::optional<std::vector<uint8_t>> PaymentService::picturePng(const std::string& name) {
  std::optional<PictureRecord> picture;
  {
    std::lock_guard lock(mutex_);
    picture = store_->picture(name);
  }
  if (!picture) return std::nullopt;
  kit::Bytes png = kit::encodePng(drawPicture(*picture));
  if (png.empty()) return std::nullopt;
  return png;
}

std::optional<std::string> PaymentService::helpPageHtml(const std::string& paramId) {
  std::optional<HelpPage> page;
  {
    std::lock_guard lock(mutex_);
    page = store_->helpPage(paramId);
  }
  if (!page) return std::nullopt;
  const std::string title = htmlEscape(page->title);
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
         "content=\"width=device-width\"><title>" +
         title + "</title></head>\n<body><h1>" + title + "</h1><p>" + htmlEscape(page->body) + "</p></body></html>\n";
}

std::string PaymentService::clientUpdate(const ReceivedRequest& request, Effects& effects) {
  std::optional<ClientRelease> release = store_->latestClientRelease();
  if (!release) return refuse(request, kSystemError, "no client release: " + store_->lastError(), effects);
  nlohmann::json notes = nlohmann::json::array();
  for (const std::string& line : release->notes) notes.push_back(nlohmann::json{{"updateContent", line}});
  nlohmann::json summary{{"version", release->version}, {"must", release->must},
                         {"updateUrl", baseUrl_ + release->updatePath}};
  nlohmann::json data{{"summary", summary}, {"resultBean", notes}};
  effects.log.push_back("ClientUpdate2 0000 " + release->version);
  return writeReply(request.code, kOk, {{"data", jsonText(data)}});
}

// The whole help list whatever help version the client has; the client merges it.
std::string PaymentService::userNote(const ReceivedRequest& request, Effects& effects) {
  std::optional<std::vector<HelpPage>> pages = store_->helpPages();
  std::optional<std::string> version = store_->setting("helpVersion");
  std::optional<std::string> phone = store_->setting("appPhone");
  if (!pages || !version || !phone) {
    return refuse(request, kSystemError, "no help list: " + store_->lastError(), effects);
  }
  nlohmann::json list = nlohmann::json::array();
  for (const HelpPage& page : *pages) {
    list.push_back(nlohmann::json{{"paramId", page.paramId}, {"insUrl", baseUrl_ + "/help/" + page.paramId}});
  }
  nlohmann::json data{{"summary", nlohmann::json{{"version", *version}, {"appPhone", *phone}}}, {"resultBean", list}};
  effects.log.push_back("GetUserNote 0000 " + *version);
  return writeReply(request.code, kOk, {{"data", jsonText(data)}});
}

// The notices newer than the client's highest code, oldest first. Codes are numbers
// here; the client keeps its highest one as text.
std::string PaymentService::publicNotices(const ReceivedRequest& request, Effects& effects) {
  const std::string after = request.field("noticeCode");
  if (!allDigits(after, 1, kMaxNoticeCodeDigits)) return refuse(request, kBadField, "noticeCode " + after, effects);
  std::optional<std::vector<NoticeRecord>> notices = store_->noticesAfter(std::stoll(after), stamp());
  if (!notices) return refuse(request, kSystemError, "no notices: " + store_->lastError(), effects);
  nlohmann::json list = nlohmann::json::array();
  for (const NoticeRecord& notice : *notices) {
    list.push_back(nlohmann::json{{"noticeCode", std::to_string(notice.code)},
                                  {"title", notice.title},
                                  {"noticeContent", notice.content},
                                  {"effectTime", notice.effectTime}});
  }
  effects.log.push_back("GetPublicNotice 0000 after " + after + ": " + std::to_string(notices->size()));
  return writeReply(request.code, kOk, {{"data", jsonText(nlohmann::json{{"resultBean", list}})}});
}

std::string PaymentService::activePictures(const ReceivedRequest& request, Effects& effects) {
  const std::string flag = request.field("flag");
  if (flag != "activePic") return refuse(request, kBadField, "flag " + flag, effects);
  std::optional<std::vector<PictureRecord>> pictures = store_->pictures(flag);
  if (!pictures) return refuse(request, kSystemError, "no pictures: " + store_->lastError(), effects);
  nlohmann::json list = nlohmann::json::array();
  for (const PictureRecord& picture : *pictures) {
    list.push_back(nlohmann::json{{"goodpic", pictureUrl(picture)}, {"goodname", picture.name}});
  }
  effects.log.push_back("GetActivePictures 0000 " + std::to_string(pictures->size()));
  return writeReply(request.code, kOk, {{"data", jsonText(nlohmann::json{{"resultBean", list}})}});
}

// The pictures of one place, such as the home banner (flag "1"); an empty list for a
// place without pictures.
std::string PaymentService::publicPictures(const ReceivedRequest& request, Effects& effects) {
  const std::string flag = request.field("flag");
  if (flag.empty()) return shopBanner(request, effects);
  std::optional<std::vector<PictureRecord>> pictures = store_->pictures(flag);
  if (!pictures) return refuse(request, kSystemError, "no pictures: " + store_->lastError(), effects);
  nlohmann::json list = nlohmann::json::array();
  for (const PictureRecord& picture : *pictures) {
    list.push_back(nlohmann::json{{"goodpic", pictureUrl(picture)}, {"goodname", picture.name}});
  }
  effects.log.push_back("SelectPublicPic 0000 flag " + flag + ": " + std::to_string(pictures->size()));
  return writeReply(request.code, kOk, {{"data", jsonText(nlohmann::json{{"listGoods", list}})}});
}

}  // namespace sim::payment
