#pragma once
// The roles of one stock-module screen and how they hold each other. A module is a
// wireframe (builds the module and navigates), a screen (the view controller, which
// implements the module's ...ViewInterface), a presenter (implements ...ModuleInterface
// and ...InteractorOutput), an interactor (implements ...InteractorInput) and a manager
// (issues the module's requests through a JQApi of its own).
//
// Ownership runs one way: the screen owns its presenter (its event handler), the
// presenter owns its interactor, the interactor owns its manager. The way back is weak:
// the presenter knows its screen weakly and the interactor its output weakly. Request
// completions hold the interactor weakly, so an answer that arrives after the module
// has gone (the screen was popped, the tab released) is dropped.
//
// Answers arrive on the API client's background queue; interactors read them there and
// presenters touch their screens on the main queue only (updateView()).
#include "kit/core/Runtime.h"
#include "stock/foundation/JQApi.h"

#include <functional>
#include <memory>
#include <utility>

namespace stock {

// The screen's side: the event handler it owns (the presenter, seen through the
// module's ...ModuleInterface).
template <class ModuleInterface>
class JQEventHandling {
public:
  virtual ~JQEventHandling() = default;
  const std::shared_ptr<ModuleInterface>& eventHandler() const { return eventHandler_; }
  void setEventHandler(std::shared_ptr<ModuleInterface> handler) { eventHandler_ = std::move(handler); }

private:
  std::shared_ptr<ModuleInterface> eventHandler_;
};

// The presenter's side: its screen weakly, its interactor owned.
template <class ViewInterface, class InteractorInput>
class JQPresenter {
public:
  virtual ~JQPresenter() = default;

  std::shared_ptr<ViewInterface> viewInterface() const { return viewInterface_.lock(); }
  void setViewInterface(std::weak_ptr<ViewInterface> view) { viewInterface_ = std::move(view); }
  const std::shared_ptr<InteractorInput>& interactor() const { return interactor_; }
  void setInteractor(std::shared_ptr<InteractorInput> interactor) { interactor_ = std::move(interactor); }

protected:
  // Runs the update with the screen on the main queue, later, when the screen is still
  // there then; from any thread.
  void updateView(std::function<void(ViewInterface&)> update) const {
    if (!kit::Runtime::exists()) return;
    std::weak_ptr<ViewInterface> weak = viewInterface_;
    kit::dispatchToMain([weak, update = std::move(update)] {
      if (auto view = weak.lock()) update(*view);
    });
  }

private:
  std::weak_ptr<ViewInterface> viewInterface_;
  std::shared_ptr<InteractorInput> interactor_;
};

// What every interactor is reached through when a completion comes back.
class JQInteractorBase : public std::enable_shared_from_this<JQInteractorBase> {
public:
  virtual ~JQInteractorBase() = default;
};

// The interactor's side: its output weakly, its manager owned. Made with
// std::make_shared (completions need its weak pointer).
template <class InteractorOutput, class Manager>
class JQInteractor : public JQInteractorBase {
public:
  JQInteractor() : manager_(std::make_shared<Manager>()) {}

  std::shared_ptr<InteractorOutput> output() const { return output_.lock(); }
  void setOutput(std::weak_ptr<InteractorOutput> output) { output_ = std::move(output); }
  Manager& manager() { return *manager_; }
  // The manager for a piece of work that may outlive the interactor (its requests still
  // go out through this interactor's manager).
  const std::shared_ptr<Manager>& sharedManager() const { return manager_; }
  void setManager(std::shared_ptr<Manager> manager) { manager_ = std::move(manager); }

protected:
  // A completion for the manager that calls handler(self, answer) only while this
  // interactor exists; a late answer is dropped.
  template <class Self>
  JQApiCallback whileAlive(std::function<void(Self&, const JQApiResponse&)> handler) {
    std::weak_ptr<JQInteractorBase> weak = weak_from_this();
    return [weak, handler = std::move(handler)](const JQApiResponse& response) {
      auto strong = weak.lock();
      if (!strong) return;
      handler(static_cast<Self&>(*strong), response);
    };
  }

private:
  std::weak_ptr<InteractorOutput> output_;
  std::shared_ptr<Manager> manager_;
};

// Wires one module as its wireframe does: the presenter sees the screen, the
// interactor reports to the presenter, the presenter owns the interactor and the
// screen owns the presenter.
template <class Screen, class Presenter, class Interactor>
void jqWireModule(const std::shared_ptr<Screen>& screen, const std::shared_ptr<Presenter>& presenter,
                  const std::shared_ptr<Interactor>& interactor) {
  presenter->setViewInterface(screen);
  interactor->setOutput(presenter);
  presenter->setInteractor(interactor);
  screen->setEventHandler(presenter);
}

}  // namespace stock
