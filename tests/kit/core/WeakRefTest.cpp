/*
 * Checks weak references to objects that carry an anchor, and calls wrapped so that they run just
 * while their object lives. Targets sit in std::optional, so a test can end one object's life at a
 * chosen line and then ask the reference again. A reference is followed from its object being
 * alive, through copies, moves and assignments, to its answering null.
 */
#include "kit/core/WeakRef.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
namespace {

struct Target final : Anchored {
  int value = 0;
};

TEST(WeakRef, YieldsTheObjectOnlyWhileItLives) {
  EXPECT_EQ(WeakRef<Target>().get(), nullptr);
  EXPECT_EQ(WeakRef<Target>(nullptr).get(), nullptr);

  std::optional<Target> target(std::in_place);
  Target other;
  WeakRef<Target> ref(&*target);
  EXPECT_EQ(ref.get(), &*target);
  EXPECT_TRUE(ref);
  EXPECT_TRUE(ref.refersTo(&*target));
  EXPECT_FALSE(ref.refersTo(&other));
  EXPECT_FALSE(ref.refersTo(nullptr));

  // The old address is kept for comparison and is not dereferenced. Once the target has ended,
  // refersTo must answer false even for the very address the reference was made from.
  const Target* was = &*target;
  target.reset();
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(ref.refersTo(was));
}

// Copying or moving makes another object with an anchor of its own, and assignment
// changes no anchor: each reference follows the life of the object it was taken from,
// whichever of the two ends first.
TEST(WeakRef, CopiesAndMovesAreObjectsOfTheirOwn) {
  enum class Making { CopyConstructed, MoveConstructed, CopyAssigned, MoveAssigned };
  const struct {
    Making making;
    const char* name;
  } cases[] = {
      {Making::CopyConstructed, "copy-constructed"},
      {Making::MoveConstructed, "move-constructed"},
      {Making::CopyAssigned, "copy-assigned"},
      {Making::MoveAssigned, "move-assigned"},
  };
  for (const auto& c : cases) {
    for (bool sourceEndsFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (sourceEndsFirst ? ", source ends first" : ", made one ends first"));
      std::optional<Target> source(std::in_place), made;
      source->value = 7;
      WeakRef<Target> toSource(&*source);
      // Stays empty in the two construction cases, where no earlier object exists, so the check on
      // it below is limited to the assignments.
      WeakRef<Target> toMadeBefore;  // taken before an assignment
      switch (c.making) {
        case Making::CopyConstructed: made.emplace(*source); break;
        case Making::MoveConstructed: made.emplace(std::move(*source)); break;
        case Making::CopyAssigned:
          made.emplace();
          toMadeBefore = &*made;
          *made = *source;
          break;
        case Making::MoveAssigned:
          made.emplace();
          toMadeBefore = &*made;
          *made = std::move(*source);
          break;
      }
      EXPECT_EQ(made->value, 7);
      WeakRef<Target> toMade(&*made);
      EXPECT_EQ(toSource.get(), &*source);
      EXPECT_EQ(toMade.get(), &*made);
      if (c.making == Making::CopyAssigned || c.making == Making::MoveAssigned) {
        EXPECT_TRUE(toMadeBefore.refersTo(&*made));
      }

      (sourceEndsFirst ? source : made).reset();
      // Just one of the two has ended here. With sourceEndsFirst true, toSource must be null while
      // toMade still answers, and the other way round.
      EXPECT_EQ(toSource.get() != nullptr, !sourceEndsFirst);
      EXPECT_EQ(toMade.get() != nullptr, sourceEndsFirst);
    }
  }
}

TEST(WeakRef, AWrappedCallRunsOnlyWhileItsObjectLives) {
  std::optional<Target> target(std::in_place);
  std::vector<std::string> heard;
  auto call = target->whileAlive([&heard](const std::string& word, std::unique_ptr<int> number) {
    heard.push_back(word + std::to_string(*number));
  });
  // std::function needs a copyable callable, so the wrapper must be copyable even though the call
  // itself takes a move-only unique_ptr.
  std::function<void(std::string, std::unique_ptr<int>)> held = call;

  call("direct", std::make_unique<int>(1));
  held("held", std::make_unique<int>(2));
  target.reset();
  // Both the wrapper and its copy now drop their calls quietly, so 3 and 4 are not heard.
  call("direct", std::make_unique<int>(3));
  held("held", std::make_unique<int>(4));
  EXPECT_EQ(heard, (std::vector<std::string>{"direct1", "held2"}));
}

}  // namespace
}  // namespace kit
