/*
 * Fetches pictures for image views, sharing one request among the views that wait for the same
 * address. setImage records what the view wants, answers from the cache if it can, and otherwise
 * queues the view; arrived then decodes, caches and hands out the picture.
 */
#include "stock/views/JQImageLoader.h"

#include "kit/gfx/ImageCodec.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQTransport.h"
#include "stock/views/BundleResourceLoader.h"

namespace stock {

JQImageLoader& JQImageLoader::shared() {
  std::shared_ptr<void>& slot = JQContext::current().moduleObject("JQImageLoader");
  if (!slot) slot = std::make_shared<JQImageLoader>();
  return *std::static_pointer_cast<JQImageLoader>(slot);
}

const kit::Image* JQImageLoader::cachedImage(const std::string& address) const {
  auto it = cache_.find(address);
  return it == cache_.end() ? nullptr : &it->second;
}

void JQImageLoader::setImage(const std::shared_ptr<kit::ImageView>& view, const std::string& address,
                             kit::ImageRef placeholder) {
  if (!view) return;
  // Entries of views that have gone are dropped as new ones come.
  std::erase_if(asked_, [](const auto& entry) { return entry.second.first.expired(); });
  // Recorded even when the cache answers or the address is empty, so that an older fetch arriving
  // later cannot replace what the view now shows.
  asked_[view.get()] = {view, address};
  if (const kit::Image* image = cachedImage(address)) {
    view->setImage(*image);
    return;
  }
  if (!placeholder.empty()) view->setImage(std::move(placeholder));
  if (address.empty() || !JQContext::exists()) return;
  auto& views = waiting_[address];
  views.push_back(view);
  if (views.size() > 1) return;  // on its way already
  // The request holds the loader weakly, so a response that comes after the loader has gone is
  // dropped.
  std::weak_ptr<void> alive = JQContext::current().moduleObject("JQImageLoader");
  JQContext::current().transport()->send(kit::HttpRequest::get(address), [alive, address](kit::HttpResponse response) {
    auto self = alive.lock();
    if (!self) return;
    const bool ok = response.ok() && response.status >= 200 && response.status < 300;
    static_cast<JQImageLoader*>(self.get())->arrived(address, response.body, ok);
  });
}

void JQImageLoader::arrived(const std::string& address, const std::string& body, bool ok) {
  // The waiting list is taken out before success is known; otherwise a failed address would look
  // in flight forever and never be requested again.
  auto waiting = waiting_.extract(address);
  std::optional<kit::Image> image;
  if (ok) {
    image = kit::decodeImage(std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()),
                             static_cast<int>(BundleResourceLoader::screenScale()));
  }
  if (!image) return;
  // Only a new address joins the order, so each is listed once and cache and order stay the same
  // size. The 33rd picture pushes out the earliest to arrive, however recently that one was used.
  if (cache_.insert_or_assign(address, *image).second) order_.push_back(address);
  while (order_.size() > kCachedPictures) {
    cache_.erase(order_.front());
    order_.pop_front();
  }
  if (waiting.empty()) return;
  for (const auto& weak : waiting.mapped()) {
    auto view = weak.lock();
    if (!view) continue;
    auto asked = asked_.find(view.get());
    // A view that asked for A and then B is skipped when A arrives, though A stays cached.
    if (asked == asked_.end() || asked->second.second != address) continue;
    view->setImage(*image);
  }
}

}  // namespace stock
