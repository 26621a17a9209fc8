#pragma once
// What a screen of another area may set on a home screen: whether it shows its main
// page (the service grid) or, on the older home, its user panel, when it next appears.
namespace tarnwel {

class TWLHomeMainPage {
public:
  virtual ~TWLHomeMainPage() = default;
  virtual void setMainPage(bool mainPage) = 0;
};

}  // namespace tarnwel
