#pragma once
// Reader adapters by class name: the front end creates the adapter it tries from the
// name alone, so an adapter family registers a factory here and the front end needs
// none of its headers.
#include "reader/adapters/CSwiper.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace reader {

class ReaderContext;

class SwiperRegistry final {
public:
  using Factory = std::function<std::shared_ptr<CSwiper>(ReaderContext&)>;

  // Registers (or replaces) the factory of a class name.
  void add(const std::string& className, Factory factory);
  bool has(const std::string& className) const;
  // A new adapter of that class; null when the name is unknown or the factory made none.
  std::shared_ptr<CSwiper> create(const std::string& className, ReaderContext& context) const;

private:
  mutable std::mutex mutex_;
  std::map<std::string, Factory> factories_;
};

}  // namespace reader
