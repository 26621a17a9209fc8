#pragma once
// What a screen of another area may set on a home screen: whether it shows its main
// page (the service grid) or, on the older home, its user panel, when it next appears.
namespace tarnwel {

class TWLHomeMainPage {
public:
  virtual ~TWLHomeMainPage() = default;
  virtual void setMainPage(bool mainPage) = 0;
};

// Tells the first screen of the application's navigation stack, when it is a home
// screen, which page to show when it next appears; nothing before start-up.
void twlSetRootMainPage(bool mainPage);

}  // namespace tarnwel
