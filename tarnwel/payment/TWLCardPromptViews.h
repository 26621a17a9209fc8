#pragma once
// What the card-payment screen lays over the key window while it works with the
// reader: a dimmed cover over everything (the top bar included) and, in front of it,
// the swipe prompt of a stripe reader, the swipe-or-insert prompt of a chip reader, or
// the synchronisation panel of a chip-key load. The panels are 20 points in from both
// sides, with rounded corners on a light grey; titles are Arial bold, hints Arial.
#include "kit/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {
class Label;
class ProgressView;
class TapGesture;
}  // namespace kit

namespace tarnwel {

// The screen under a prompt, black at alpha 0.7, filling the key window. It takes
// every touch; a tap runs the tap action while one is set.
class TWLDimmedCover final : public kit::View {
public:
  explicit TWLDimmedCover(std::function<void()> onTap = {});
  static std::shared_ptr<TWLDimmedCover> make(std::function<void()> onTap = {}) {
    return std::make_shared<TWLDimmedCover>(std::move(onTap));
  }
  // From now on a tap does nothing.
  void removeTapAction();
  bool hasTapAction() const { return tap_ != nullptr; }

private:
  std::shared_ptr<kit::TapGesture> tap_;
};

// The panel of the prompts: x 20, the screen's width less 40, corner radius 6,
// background (234, 234, 234).
kit::Rect promptPanelFrame(double y, double height);
bool screenIs640x1136();
bool screenIs640x960();

// The prompt to swipe (stripe readers) or to swipe or insert (chip readers) the card.
// The first line names the reader: "请使用刷卡器 :" and the Bluetooth reader last
// opened, or "请在设备上刷卡" ("请在设备上刷卡或插卡" for a chip reader) while a
// headset is on the audio route.
class TWLSwipePromptView final : public kit::View {
public:
  enum class Kind { Stripe, Chip };
  static constexpr const char* kTitle = "请使用刷卡器 :";
  static constexpr const char* kOnDevice = "请在设备上刷卡";
  static constexpr const char* kOnChipDevice = "请在设备上刷卡或插卡";
  static constexpr const char* kSwipeHint =
      "刷卡时自左向右平稳、匀速刷卡，磁条面向终端感应面，将卡片紧贴卡槽底部，刷卡时不要提起或翘起卡片。";
  static constexpr const char* kInsertHint =
      "插卡时将芯片紧贴感应面垂直插入，交易过程中请勿拔卡，直至交易完成看到拔卡提示后方可移出卡片。";

  TWLSwipePromptView(Kind kind, bool headset, const std::string& readerName);
  static std::shared_ptr<TWLSwipePromptView> make(Kind kind, bool headset, const std::string& readerName) {
    return std::make_shared<TWLSwipePromptView>(kind, headset, readerName);
  }

  Kind promptKind() const { return kind_; }
  const std::shared_ptr<kit::Label>& titleLabel() const { return title_; }
  // The reader's name, or the on-device text with a headset.
  const std::shared_ptr<kit::Label>& readerLabel() const { return reader_; }

private:
  Kind kind_;
  std::shared_ptr<kit::Label> title_;
  std::shared_ptr<kit::Label> reader_;
};

// The panel shown while a chip reader loads its keys and applications: a title, a
// hint, a progress bar and "已完成 N%".
class TWLSwipeProgressView final : public kit::View {
public:
  static constexpr const char* kTitle = "刷卡器数据同步中";
  static constexpr const char* kHint = "首次使用IC卡刷卡设备需与您的手机进行数据同步，请耐心等待。";

  TWLSwipeProgressView();
  static std::shared_ptr<TWLSwipeProgressView> make() { return std::make_shared<TWLSwipeProgressView>(); }

  // 0 to 1: the bar (animated) and the text.
  void setProgress(double progress);
  const std::shared_ptr<kit::ProgressView>& progressView() const { return progressView_; }
  const std::shared_ptr<kit::Label>& progressLabel() const { return progressLabel_; }

private:
  std::shared_ptr<kit::ProgressView> progressView_;
  std::shared_ptr<kit::Label> progressLabel_;
};

}  // namespace tarnwel
