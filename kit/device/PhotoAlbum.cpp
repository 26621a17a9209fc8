/*
 * Keeps saved pictures in memory and reports each outcome later.
 */
#include "kit/device/PhotoAlbum.h"

namespace kit {

void PhotoAlbum::save(Image picture, Completion completion) {
  // A failure set by the driver takes precedence over the empty-picture error.
  std::optional<PhotoAlbumError> error = failure_;
  if (!error && picture.isEmpty()) error = PhotoAlbumError::WriteFailed;
  if (!error) saved_.push_back(std::move(picture));
  if (completion) detail::deliverLater(*this, [completion = std::move(completion), error] { completion(error); });
}

}  // namespace kit
