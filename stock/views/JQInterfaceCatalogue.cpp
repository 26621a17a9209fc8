#include "stock/views/JQInterfaceCatalogue.h"

#include <utility>

namespace stock {

namespace {

// Only the ways to make the classes: the same for every run of the module in the process.
JQInterfaceCatalogue::Screens& installedScreens() {
  static JQInterfaceCatalogue::Screens installed;
  return installed;
}

JQInterfaceCatalogue::Views& installedViews() {
  static JQInterfaceCatalogue::Views installed;
  return installed;
}

}  // namespace

void JQInterfaceCatalogue::install(Screens screenFactories, Views viewFactories) {
  installedScreens() = std::move(screenFactories);
  installedViews() = std::move(viewFactories);
}

const JQInterfaceCatalogue::ScreenFactory* JQInterfaceCatalogue::screen(std::string_view className) {
  auto it = installedScreens().find(className);
  return it == installedScreens().end() ? nullptr : &it->second;
}

const JQInterfaceCatalogue::ViewFactory* JQInterfaceCatalogue::view(std::string_view className) {
  auto it = installedViews().find(className);
  return it == installedViews().end() ? nullptr : &it->second;
}

}  // namespace stock
