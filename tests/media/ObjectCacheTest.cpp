#include <gtest/gtest.h>

#include <map>

#include "vexa/core/XGeometry.h"
#include "vexa/media/XObjectCache.h"

namespace vx {
namespace {

// A cache of strings whose build costs the test sets: the factory advances a fake clock by the key's cost.
struct Fixture {
    int64_t now = 1000;
    std::map<int, int64_t> costs;
    int built = 0;
    TXObjectCache<TXSize, std::string> cache{
        [this](const TXSize& key) {
            ++built;
            now += costs.count(key.Width) ? costs[key.Width] : 10;
            return std::make_shared<std::string>(std::to_string(key.Width));
        },
        TXObjectCache<TXSize, std::string>::kDefaultCapacity, [this] { return now; }};

    // Six entries, keys 1..6 costing 10, 20, .. 60.
    void FillSix() {
        for (int i = 1; i <= 6; ++i) {
            costs[i] = 10 * i;
            cache.Get({i, 100});
        }
    }
};

TEST(ObjectCacheTest, HitsShareTheValueAndCountUses) {
    Fixture f;
    auto a = f.cache.Get({1, 2});
    auto b = f.cache.Get({1, 2});
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(f.built, 1);
    const TXCacheAlgorithm* alg = f.cache.Algorithm({1, 2});
    ASSERT_NE(alg, nullptr);
    EXPECT_EQ(alg->UseCount, 2u);
    EXPECT_EQ(alg->Cost, 10);
    EXPECT_EQ(alg->LastUse, f.now);
    // The key is both lengths.
    f.cache.Get({2, 1});
    EXPECT_EQ(f.built, 2);
    EXPECT_EQ(f.cache.Count(), 2);
}

TEST(ObjectCacheTest, FullCacheKeepsTheCheaperEntries) {
    struct Case {
        int64_t cost;
        bool kept;
        bool mostExpensiveKept;
    };
    // Cheaper than the most expensive (60): replaces it. Equal: replaces it. Dearer: handed out, not kept.
    for (const Case& c : {Case{5, true, false}, Case{59, true, false}, Case{60, true, false},
                          Case{61, false, true}, Case{1000, false, true}}) {
        Fixture f;
        f.FillSix();
        ASSERT_EQ(f.cache.Count(), 6);
        f.costs[7] = c.cost;
        auto value = f.cache.Get({7, 100});
        ASSERT_TRUE(value);
        EXPECT_EQ(*value, "7");
        EXPECT_EQ(f.cache.Count(), 6);
        EXPECT_EQ(f.cache.Contains({7, 100}), c.kept) << c.cost;
        EXPECT_EQ(f.cache.Contains({6, 100}), c.mostExpensiveKept) << c.cost;
        for (int i = 1; i <= 5; ++i) EXPECT_TRUE(f.cache.Contains({i, 100})) << c.cost;
        // The value not kept lives on with its holder.
        f.cache.Clear();
        EXPECT_EQ(*value, "7");
    }
}

TEST(ObjectCacheTest, LoweringTheCapacityDropsTheMostExpensive) {
    Fixture f;
    f.FillSix();
    f.cache.Get({6, 100});  // being used does not protect an entry: only its cost counts
    f.cache.SetCapacity(4);
    EXPECT_EQ(f.cache.Count(), 4);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(f.cache.Contains({i, 100}), i <= 4) << i;
    f.cache.SetCapacity(10);
    EXPECT_EQ(f.cache.Count(), 4);
    // No limit at 0.
    f.cache.SetCapacity(0);
    for (int i = 10; i < 30; ++i) f.cache.Get({i, 1});
    EXPECT_EQ(f.cache.Count(), 24);
}

TEST(ObjectCacheTest, UseCountOverflowIsCounted) {
    TXCacheAlgorithm alg{UINT32_MAX - 1, 0, 0, 0};
    alg.Use(5);
    EXPECT_EQ(alg.UseCount, UINT32_MAX);
    alg.Use(6);
    EXPECT_EQ(alg.UseCount, 0u);
    EXPECT_EQ(alg.OverflowCount, 1u);
    EXPECT_EQ(alg.LastUse, 6);
    EXPECT_TRUE(TXCacheLTEComparer()(TXCacheAlgorithm{0, 0, 0, 1}, TXCacheAlgorithm{0, 0, 0, 2}));
    EXPECT_FALSE(TXCacheLTEComparer()(TXCacheAlgorithm{0, 0, 0, 2}, TXCacheAlgorithm{0, 0, 0, 2}));
}

}  // namespace
}  // namespace vx
