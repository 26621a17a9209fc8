// The five roles of a module on the shared base classes: a small profile module whose
// manager asks for the member's profile. The answer is read on the background queue and
// shown on the main queue; an answer that arrives after the screen has gone reaches
// nothing.
#include "stock/screen/JQModule.h"

#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "stock/foundation/JQApi.h"

#include "../support/StockUiFixture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace stock {
namespace {

// Counts the runs of the interactor's callback. It is atomic because the callback adds to it on
// the background queue while the test reads it elsewhere, and global so that it can still be read
// once the module is gone.
std::atomic<int> gAnswersRead{0};

class ProfileViewInterface {
public:
  virtual ~ProfileViewInterface() = default;
  virtual void showNickName(const std::string& nickName) = 0;
};
class ProfileModuleInterface {
public:
  virtual ~ProfileModuleInterface() = default;
  virtual void viewDidLoad() = 0;
};
class ProfileInteractorInput {
public:
  virtual ~ProfileInteractorInput() = default;
  virtual void findProfile() = 0;
};
// The way back up: the interactor reports through this interface and so knows nothing of the
// presenter's class.
class ProfileInteractorOutput {
public:
  virtual ~ProfileInteractorOutput() = default;
  virtual void foundNickName(const std::string& nickName) = 0;
};

class ProfileManager {
public:
  void profile(JQApiCallback completion) {
    api_.get("/user/profile", JQApiRequest::newBuilder().defaultEnv().build(), std::move(completion));
  }

private:
  JQApi api_;
};

class ProfileInteractor final : public JQInteractor<ProfileInteractorOutput, ProfileManager>,
                                public ProfileInteractorInput {
public:
  void findProfile() override {
    // whileAlive ties the callback to the interactor's life: once the interactor is gone, an
    // answer no longer runs the body, so self is valid inside it.
    manager().profile(whileAlive<ProfileInteractor>([](ProfileInteractor& self, const JQApiResponse& response) {
      // Counted before the success check, so a refused answer counts too, and a count of 0 means
      // the body never ran.
      ++gAnswersRead;
      if (!response.succeeded()) return;
      // The output is tested because the presenter may have gone by now. An answer without a
      // nickName is passed on as an empty string.
      if (auto out = self.output()) out->foundNickName(response.response.value("nickName", ""));
    }));
  }
};

class ProfilePresenter final : public JQPresenter<ProfileViewInterface, ProfileInteractorInput>,
                               public ProfileModuleInterface,
                               public ProfileInteractorOutput {
public:
  void viewDidLoad() override { interactor()->findProfile(); }
  void foundNickName(const std::string& nickName) override {
    // The name is captured by copy, since the update runs on the main queue and may do so after
    // this call has returned and the reference has ended.
    updateView([nickName](ProfileViewInterface& view) { view.showNickName(nickName); });
  }
};

class ProfileScreen final : public kit::Screen,
                            public JQEventHandling<ProfileModuleInterface>,
                            public ProfileViewInterface {
public:
  void showNickName(const std::string& nickName) override { shown = nickName; }
  std::string shown;

protected:
  // Loading the view starts the whole chain, from presenter to interactor to manager, so the
  // module must be wired before anyone asks for the view.
  void viewDidLoad() override { eventHandler()->viewDidLoad(); }
};

// The returned pointer is the only strong hold on the module: letting go of it takes down the
// presenter and the interactor as well.
std::shared_ptr<ProfileScreen> buildModule() {
  auto screen = std::make_shared<ProfileScreen>();
  jqWireModule(screen, std::make_shared<ProfilePresenter>(), std::make_shared<ProfileInteractor>());
  return screen;
}

class ModuleRolesTest : public testing::StockUiTest {
protected:
  void SetUp() override {
    JQApi::start();
    gAnswersRead = 0;
  }
  void TearDown() override { JQApi::shutdown(); }
};

TEST_F(ModuleRolesTest, OwnershipRunsFromTheScreenDown) {
  auto screen = buildModule();
  std::weak_ptr<ProfileModuleInterface> presenter = screen->eventHandler();
  // A raw pointer on purpose of the check: a shared_ptr held here would keep the presenter alive
  // past the reset and fail the test. It must not be used after the reset.
  auto* concrete = dynamic_cast<ProfilePresenter*>(screen->eventHandler().get());
  ASSERT_TRUE(concrete);
  std::weak_ptr<ProfileInteractorInput> interactor = concrete->interactor();
  EXPECT_EQ(concrete->viewInterface().get(), static_cast<ProfileViewInterface*>(screen.get()));
  screen.reset();
  EXPECT_TRUE(presenter.expired()) << "the screen owned its presenter and nothing else did";
  EXPECT_TRUE(interactor.expired()) << "the presenter owned its interactor";
}

TEST_F(ModuleRolesTest, AnswerReachesTheScreenOnTheMainQueue) {
  transport->answer("GET", "/user/profile", testing::ScriptedTransport::ok({{"nickName", "老王"}}));
  auto screen = buildModule();
  // Asking for the view loads it, which sends the request; the drain then runs both the background
  // reading and the update on the main queue.
  screen->view();
  runtime.drain();
  EXPECT_EQ(gAnswersRead, 1);
  EXPECT_EQ(screen->shown, "老王");
}

TEST_F(ModuleRolesTest, ALateAnswerAfterTheModuleHasGoneIsDropped) {
  auto screen = buildModule();
  screen->view();
  // No answer has been scripted, so the request is still waiting when the screen is let go, and
  // the reply comes afterwards.
  ASSERT_EQ(transport->pendingCount(), 1u);
  screen.reset();
  ASSERT_TRUE(transport->replyPending("GET", "/user/profile", testing::ScriptedTransport::ok({{"nickName", "x"}})));
  runtime.drain();
  EXPECT_EQ(gAnswersRead, 0);
}

}  // namespace
}  // namespace stock
