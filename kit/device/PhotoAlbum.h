#pragma once
// The photo album. The application saves a picture and hears, on the main queue at a
// later turn of the run loop, that it was saved or why not. The driver can make saves
// fail (the user denied access, the album could not be written) and sees what was saved.
#include "kit/device/Presentation.h"
#include "kit/gfx/Image.h"

#include <functional>
#include <optional>
#include <vector>

namespace kit {

enum class PhotoAlbumError { Denied, WriteFailed };

class PhotoAlbum final : public Anchored {
public:
  using Completion = std::function<void(std::optional<PhotoAlbumError>)>;  // nothing: saved

  PhotoAlbum() = default;
  PhotoAlbum(const PhotoAlbum&) = delete;
  PhotoAlbum& operator=(const PhotoAlbum&) = delete;

  // An empty picture is not saved and fails with WriteFailed.
  void save(Image picture, Completion completion);

  // The driver's side. Nothing: saves succeed.
  void setFailure(std::optional<PhotoAlbumError> failure) { failure_ = failure; }
  const std::vector<Image>& saved() const { return saved_; }

private:
  std::optional<PhotoAlbumError> failure_;
  std::vector<Image> saved_;
};

}  // namespace kit
