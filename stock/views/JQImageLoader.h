#pragma once
// Pictures from the network for image views (banners, avatars): a picture is fetched
// once per address through the module's transport, decoded as PNG or JPEG and kept by
// address; an image view asking for it shows it when it arrives. A view keeps what it
// shows (its placeholder) when the address cannot be fetched or decoded, and a view
// that has gone, or has since asked for another address, is left alone. Main thread.
#include "kit/ui/ImageView.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace stock {

class JQImageLoader final {
public:
  // How many pictures are kept; the oldest goes first.
  static constexpr size_t kCachedPictures = 32;

  // The module's loader (one per stock context).
  static JQImageLoader& shared();

  // Shows the picture at the address in the view: at once when it is kept, else once it
  // has arrived. The placeholder, when given, shows meanwhile.
  void setImage(const std::shared_ptr<kit::ImageView>& view, const std::string& address,
                kit::ImageRef placeholder = {});
  // The picture kept for the address, if any.
  const kit::Image* cachedImage(const std::string& address) const;

private:
  void arrived(const std::string& address, const std::string& body, bool ok);

  std::map<std::string, kit::Image> cache_;
  std::deque<std::string> order_;
  // Views waiting for an address being fetched.
  std::map<std::string, std::vector<std::weak_ptr<kit::ImageView>>> waiting_;
  // The address each view asked for last.
  std::map<const kit::ImageView*, std::pair<std::weak_ptr<kit::ImageView>, std::string>> asked_;
};

}  // namespace stock
