#include "stock/views/JQInterfaceCatalogue.h"

#include <utility>

namespace stock {

namespace {

// Only the ways to make the classes: the same for every run of the module in the process.
JQInterfaceCatalogue::Screens& screens() {
  static JQInterfaceCatalogue::Screens installed;
  return installed;
}

JQInterfaceCatalogue::Views& views() {
  static JQInterfaceCatalogue::Views installed;
  return installed;
}

}  // namespace

void JQInterfaceCatalogue::install(Screens screenFactories, Views viewFactories) {
  screens() = std::move(screenFactories);
  views() = std::move(viewFactories);
}

const JQInterfaceCatalogue::ScreenFactory* JQInterfaceCatalogue::screen(std::string_view className) {
  auto it = screens().find(className);
  return it == screens().end() ? nullptr : &it->second;
}

const JQInterfaceCatalogue::ViewFactory* JQInterfaceCatalogue::view(std::string_view className) {
  auto it = views().find(className);
  return it == views().end() ? nullptr : &it->second;
}

}  // namespace stock
