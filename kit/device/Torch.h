#pragma once
// The camera's torch. A device may have none (settable by the driver); then every
// change is refused and the mode stays off.
namespace kit {

enum class TorchMode { Off, On, Auto };

class Torch final {
public:
  bool hasTorch() const { return hasTorch_; }
  TorchMode mode() const { return mode_; }
  // False (nothing changes) without a torch.
  bool setMode(TorchMode mode) {
    if (!hasTorch_) return false;
    mode_ = mode;
    return true;
  }

  // The driver's side. Taking the torch away turns it off.
  void setHasTorch(bool has) {
    hasTorch_ = has;
    if (!has) mode_ = TorchMode::Off;
  }

private:
  bool hasTorch_ = true;
  TorchMode mode_ = TorchMode::Off;
};

}  // namespace kit
