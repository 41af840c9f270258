/*
 * Checks how the progress manager turns node positions into one 0–1000 position and which changes
 * it announces. Each test gets a gear with no engine, so notifications arrive at once. An observer
 * registered for every aspect copies positions, section names and styles into vectors that the
 * tests then compare. Tests start a root with StartProgress, move it or open sub-steps that map
 * onto a share of the parent, and read the manager's position, current node and error state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "vexa/core/XProgress.h"

namespace vx {
namespace {

// Progress gear without an engine: its notifications are delivered at once.
class ProgressTest : public ::testing::Test {
protected:
    // A fresh gear and empty vectors for each test keep one test's notifications out of another's
    // expectations.
    void SetUp() override {
        gear.reset(New<TXProgressGear>());
        gear->AddAnyObserver(TXObserverHandler::Of<&ProgressTest::Record>(this));
    }
    void Record(IXNotification* n) {
        // The three checks are independent, so a notification carrying several of these aspects
        // lands in each matching list.
        if (auto* p = AspectAs<TXProgressChangedAspect>(n)) positions.push_back(p->Position);
        if (auto* s = AspectAs<TXProgressSectionChangedAspect>(n)) sections.push_back(s->Section);
        if (auto* s = AspectAs<TXProgressStyleChangedAspect>(n)) styles.push_back(s->Style);
    }
    TXProgressManager& M() { return gear->Manager(); }

    std::unique_ptr<TXProgressGear> gear;
    std::vector<int32_t> positions;
    std::vector<std::string> sections;
    std::vector<int> styles;
};

// The root's default Max is 1000, so 5000 is clamped to 1000 both on the node and in the reported
// position.
TEST_F(ProgressTest, PositionAboveMaxReportsTheEnd) {
    TXProgress* root = M().StartProgress("load");
    root->SetPosition(5000);
    EXPECT_EQ(root->Position, 1000u);
    EXPECT_EQ(positions.back(), 1000);
}

// With the root at 500 of 1000, a 50% sub-step starts at offset 500 and spans 500, ending at 1000.
// Moving the child to its own Max therefore reports 500 + 500 = 1000.
TEST_F(ProgressTest, SubStepTakesItsShareOfTheParent) {
    TXProgress* root = M().StartProgress("load");
    root->SetPosition(500);
    EXPECT_EQ(positions, (std::vector<int32_t>{500}));
    TXProgress* child = root->BeginSubStep(50);
    EXPECT_EQ(child->Offset, 500);
    EXPECT_EQ(child->Span, 500);
    EXPECT_EQ(child->ParentEnd, 1000);
    EXPECT_EQ(M().Current(), child);
    child->SetPosition(child->Max);
    EXPECT_EQ(positions.back(), 1000);
}

// With Max 4, each next step spans 1000 / 4 = 250, and finishing it reports its end: 250, 500,
// 750, 1000.
TEST_F(ProgressTest, NextStepsMoveThroughQuarters) {
    TXProgress* root = M().StartProgress("items");
    root->SetMax(4);
    for (int i = 0; i < 4; ++i) {
        TXProgress* child = root->BeginNextStep();
        EXPECT_EQ(child->Span, 250);
        child->Finish();
    }
    EXPECT_EQ(positions, (std::vector<int32_t>{250, 500, 750, 1000}));
}

// 200 is binary 11001000, and its low seven bits give 72, so the child spans 72% of 1000 = 720
// from offset 0.
TEST_F(ProgressTest, OnlyTheLowSevenBitsOfAPercentageCount) {
    TXProgress* root = M().StartProgress("x");
    TXProgress* child = root->BeginSubStep(200);
    EXPECT_EQ(child->Span, 720);
    EXPECT_EQ(child->ParentEnd, 720);
}

TEST_F(ProgressTest, RoundingIsToNearestWithTiesToEven) {
    struct Case {
        uint32_t max, position;
        int32_t span, expected;
    };
    // Span × p ÷ Max of 0.5, 1.5, 2.5 and 3.5 round to 0, 2, 2 and 4.
    for (const Case& c : std::vector<Case>{{2, 1, 1, 0},
                                           {2, 1, 3, 2},
                                           {2, 1, 5, 2},
                                           {2, 1, 7, 4},
                                           {3, 1, 1000, 333},
                                           {3, 2, 1000, 667},
                                           {1000, 999, 1, 1},
                                           {1000, 500, 1, 0}}) {
        TXProgress node;
        node.Max = c.max;
        node.Span = c.span;
        EXPECT_EQ(node.ManagerPosition(c.position), c.expected) << c.position << "/" << c.max;
    }
    TXProgress node;
    node.Max = 5;
    node.SetPercent(50);  // 2.5 → 2
    EXPECT_EQ(node.Position, 2u);
}

// 300 after 600 would move backwards, so it is neither stored nor announced. 0 is allowed as a
// reset, but only when it changes the position.
TEST_F(ProgressTest, ReportsOnlyMoveForwardExceptAReset) {
    TXProgress* root = M().StartProgress("x");
    root->SetPosition(600);
    root->SetPosition(300);
    EXPECT_EQ(M().GetPosition(), 600);
    M().ReportPosition(0);
    EXPECT_EQ(M().GetPosition(), 0);
    M().ReportPosition(0);  // no change: not announced again
    EXPECT_EQ(positions, (std::vector<int32_t>{600, 0}));
}

// Starting again announces the section and a style of 0 each time, even for the same section, and
// leaves the position at 400. Setting the same style twice adds only one entry: three starts plus
// one change make four.
TEST_F(ProgressTest, StartAnnouncesTheSectionOnceAndKeepsThePosition) {
    TXProgress* root = M().StartProgress("load");
    root->SetPosition(400);
    M().StartProgress("load");
    M().StartProgress("save");
    EXPECT_EQ(sections, (std::vector<std::string>{"load", "load", "save"}));
    EXPECT_EQ(styles, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(M().GetPosition(), 400);
    M().SetStyle(1);
    M().SetStyle(1);
    EXPECT_EQ(styles.back(), 1);
    EXPECT_EQ(styles.size(), 4u);
}

// Finishing the root jumps to 1000 even at position 1 of 3, and clears the current node.
TEST_F(ProgressTest, RootFinishEndsTheOperation) {
    TXProgress* root = M().StartProgress("x");
    root->SetMax(3);
    root->SetPosition(1);
    positions.clear();
    root->Finish();
    EXPECT_EQ(M().GetPosition(), 1000);
    EXPECT_EQ(M().Current(), nullptr);
}

// Only the first Terminate stores its error and notifies. Cancel still replaces the error
// afterwards, but it sends no second termination.
TEST_F(ProgressTest, TerminateActsOnceAndCancelAlways) {
    int terminated = 0;
    struct Counter {
        int* n;
        TXErrorData last;
        void On(IXNotification* n2) {
            ++*n;
            last = AspectAs<TXOperationTerminatedAspect>(n2)->Error;
        }
    } counter{&terminated, {}};
    M().AddObserver<TXOperationTerminatedAspect>(TXObserverHandler::Of<&Counter::On>(&counter));
    M().StartProgress("x");
    EXPECT_TRUE(M().Running());
    M().Terminate(TXErrorData{44, 0, "first"});
    M().Terminate(TXErrorData{45, 0, "second"});
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(M().GetError().code, 44);
    EXPECT_EQ(counter.last.message, "first");
    EXPECT_FALSE(M().Running());
    M().Cancel();
    EXPECT_EQ(M().GetError().code, errCancelled);
    EXPECT_TRUE(M().GetCancelled());
    EXPECT_EQ(terminated, 1);
}

// A Max of 0 is ignored and 1000 is kept. A smaller Max pulls a larger position down to it, so 900
// becomes 10.
TEST_F(ProgressTest, MissingMaxIsIgnored) {
    TXProgress node;
    node.SetMax(0);
    EXPECT_EQ(node.Max, 1000u);
    node.Position = 900;
    node.SetMax(10);
    EXPECT_EQ(node.Position, 10u);
}

}  // namespace
}  // namespace vx
