#include "reader/adapters/AudioSwiper.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "reader/HexText.h"
#include "reader/adapters/SwiperSupport.h"

namespace reader {

namespace {

constexpr const char* kIcRefused = "IC卡写回失败";
constexpr const char* kIssuerDataMalformed = "发卡行数据格式错误";
constexpr const char* kPrintFailed = "打印失败";
constexpr const char* kCommandNotSent = "命令失败";

std::vector<std::string> stringList(const std::string& key) {
  std::vector<std::string> list;
  auto stored = kit::Runtime::current().defaults().array(key);
  for (const auto& entry : stored) list.push_back(entry.is_string() ? entry.get<std::string>() : std::string());
  return list;
}

}  // namespace

AudioSwiper::AudioSwiper(vcom& session, int communicationMode, int volume) : mvcom_(session.shared_from_this()) {
  mvcom_->openFor(this);
  mvcom_->setCommmunicatinMode(communicationMode);
  mvcom_->setVloumn(volume);
}

AudioSwiper::~AudioSwiper() {
  if (mvcom_ && mvcom_->eventListener() == this) mvcom_->setEventListener(nullptr);
}

std::shared_ptr<vcom> AudioSwiper::session() const {
  std::lock_guard lock(sessionMutex_);
  return mvcom_;
}

void AudioSwiper::closeDevice() {
  // Another adapter may have taken the session since: then it is theirs to keep open.
  if (auto session = letGoOfSession()) session->closeFor(this);
}

std::shared_ptr<vcom> AudioSwiper::letGoOfSession() {
  std::lock_guard lock(sessionMutex_);
  return std::move(mvcom_);
}

int AudioSwiper::exchange(const std::function<int(CommandSet&)>& command) {
  auto s = session();
  if (!s) return -1;
  s->StopRec();
  int sent = command(s->commands());
  if (sent != 0 && s->micIn()) {
    fail(kErrorCommandNotSent, kCommandNotSent);
    return sent;
  }
  s->StartRec();
  return sent;
}

void AudioSwiper::onGetKsnAndVersionCompleted(const std::vector<std::string>& ksnAndVersion) {
  if (ksnAndVersion.size() >= 2) {
    trace("ksn is " + ksnAndVersion[0]);
    trace("version is " + ksnAndVersion[1]);
  }
}

void AudioSwiper::fail(int code, const std::string& text) {
  {
    // A failure ends what was asked of the reader, a parameter load included.
    std::lock_guard lock(loadMutex_);
    endParameterLoad();
  }
  if (auto receiver = delegate()) receiver->onError(code, text);
}

// --- The parameter load ------------------------------------------------------------

void AudioSwiper::startParameterLoad() {
  if (auto receiver = delegate()) receiver->onStartUpdateTerminalParameters();
  {
    std::lock_guard lock(loadMutex_);
    keyList_ = stringList(kTWLSwiperParameterList);
    aidList_ = stringList(kTWLSwiperAidList);
    uploadParametersType_ = 0;
    uploadTotalCount_ = static_cast<int>(keyList_.size() + aidList_.size());
    currentCount_ = 0;
    pageNum_ = 0;
    loading_ = true;
  }
  if (auto s = session()) s->StopRec();
  onBackground([](AudioSwiper& self) { self.parameterStep(); });
}

void AudioSwiper::parameterStep() {
  int type = 0;
  int page = 0;
  bool finished = false;
  std::vector<std::uint8_t> bytes;
  {
    std::lock_guard lock(loadMutex_);
    for (;;) {
      const auto& list = uploadParametersType_ == 0 ? keyList_ : aidList_;
      if (pageNum_ >= static_cast<int>(list.size())) {
        pageNum_ = 0;
        if (uploadParametersType_ == 0) {
          uploadParametersType_ = 1;
          continue;
        }
        loading_ = false;
        break;
      }
      page = pageNum_++;
      ++currentCount_;
      auto entry = bytesFromHex(list[static_cast<std::size_t>(page)]);
      if (!entry) {
        // A stored entry that is not hexadecimal text cannot be loaded; the next one can.
        trace("参数格式错误 " + std::to_string(page));
        continue;
      }
      type = uploadParametersType_;
      bytes = std::move(*entry);
      break;
    }
    finished = !loading_;
  }
  if (finished) {
    if (auto receiver = delegate()) receiver->onUploadParamFinished();
    return;
  }
  exchange([&](CommandSet& c) { return c.updateTerminalParameters(type, page, bytes, 6); });
}

void AudioSwiper::parameterLoaded() {
  float progress = 0;
  {
    std::lock_guard lock(loadMutex_);
    if (!loading_) return;
    trace("参数下载回调" + std::to_string(pageNum_));
    progress = uploadTotalCount_ > 0 ? static_cast<float>(currentCount_) / static_cast<float>(uploadTotalCount_) : 1;
  }
  if (auto receiver = delegate()) receiver->onLoadParamProgress(progress);
  onBackground([](AudioSwiper& self) { self.parameterStep(); });
}

void AudioSwiper::parameterTimedOut() {
  // The load is over: what the reader says after this is no step of it.
  std::lock_guard lock(loadMutex_);
  endParameterLoad();
}

void AudioSwiper::endParameterLoad() {
  loading_ = false;
  pageNum_ = 0;
  uploadParametersType_ = 0;
}

bool AudioSwiper::parameterLoading() {
  std::lock_guard lock(loadMutex_);
  return loading_;
}

void AudioSwiper::onBackground(std::function<void(AudioSwiper&)> step) {
  kit::Runtime::current().globalQueue().async([weak = weak_from_this(), step = std::move(step)] {
    if (auto self = weak.lock()) step(*self);
  });
}

// --- Second issuance and printing --------------------------------------------------

void AudioSwiper::sendIssuerData(const std::string& issuerData, const std::string& responseCode) {
  if (!isICType()) {
    if (auto receiver = delegate()) receiver->onICResponse();
    return;
  }
  auto issuer = bytesFromHex(issuerData);
  if (!issuer) {
    fail(kErrorIcRefused, kIssuerDataMalformed);
    return;
  }
  auto code = responseCodeBytes(responseCode);
  exchange([&](CommandSet& c) { return c.secondIssuance(code, *issuer, 10); });
}

void AudioSwiper::chipCardAnswered(int result) {
  // The card refused the issuer's answer (-1), did not know the command (-2) or failed
  // otherwise (-3): the write-back did not happen, which the user must hear.
  if (result < 0) {
    fail(kErrorIcRefused, kIcRefused);
    return;
  }
  if (auto receiver = delegate()) receiver->onICResponse();
}

bool AudioSwiper::printSlip(const std::vector<std::string>& lines) {
  auto s = session();
  if (!s) {
    fail(kErrorSlipRefused, kPrintFailed);
    return true;
  }
  s->StopRec();
  int sent = s->commands().rmPrint3(lines, 2, 400);
  if (sent == 0) {
    s->StartRec();
    return true;
  }
  // Without a reader the session has said so already; otherwise the slip itself was
  // refused (too long, a line without its code) and nothing was sent.
  s->StopRec();
  if (s->micIn()) fail(kErrorSlipRefused, kPrintFailed);
  return true;
}

}  // namespace reader
