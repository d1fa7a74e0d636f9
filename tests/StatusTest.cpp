/*
 * Checks the text form of search counters, the rounding of evaluation weights into 32-bit
 * integers, and that copying a search state shares its history table while its position stack and
 * counters stay separate.
 */
#include "Search/Status.h"
#include "Search/StatusExtras.h"
#include "Search/History.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

TEST(Stats, TextNamesBothCountersAndIsEnclosedAtPrecedenceEleven) {
    EXPECT_EQ(show(Stats{12, 0}), "Stats {nodes = 12, maxmvs = 0}");
    EXPECT_EQ(showsPrec(10, Stats{12, 0}, "."), "Stats {nodes = 12, maxmvs = 0}.");
    // Precedence 11 or higher wraps the record in parentheses and 10 or lower leaves it bare; the
    // tail string is appended after the closing parenthesis either way.
    EXPECT_EQ(showsPrec(11, Stats{12, 0}, "."), "(Stats {nodes = 12, maxmvs = 0}).");
    EXPECT_EQ(show(Stats{-5, 0}), "Stats {nodes = -5, maxmvs = 0}");
    const std::vector<Stats> two{{1, 0}, {2, 0}};
    EXPECT_EQ(showList(two, "t"), "[Stats {nodes = 1, maxmvs = 0},Stats {nodes = 2, maxmvs = 0}]t");
    EXPECT_EQ(showList(std::vector<Stats>{}, ""), "[]");
}

TEST(EvalState, WeightsRoundHalvesToTheEvenNeighbour) {
    const struct {
        double value;
        int32_t weight;
    } cases[] = {{2.5, 2},   {3.5, 4},   {-2.5, -2}, {0.49, 0},  {0.5, 0},  {1.5, 2},
                 {-0.5, 0},  {-1.5, -2}, {7.0, 7},   {-7.51, -8}, {1e12, std::numeric_limits<int32_t>::max()},
                 {-1e12, std::numeric_limits<int32_t>::min()},   {std::numeric_limits<double>::quiet_NaN(), 0}};
    // Halves go to the even neighbour (2.5 to 2, 3.5 to 4, -1.5 to -2), values beyond the int32
    // range clamp to its ends, and NaN gives 0.
    for (const auto& c : cases) EXPECT_EQ(roundWeight(c.value), c.weight) << c.value;
}

TEST(MyState, CopiesShareTheHistoryTableButNotTheirStacks) {
    MyState a{{emptyPos}, Cache{}, historyNew(), Stats{0, 0}, EvalState{{2.5}, {2}}};
    for (int32_t v : *a.history) ASSERT_EQ(v, 0);
    EXPECT_EQ(a.history->size(), 81920u);
    // Copying copies the history handle, so the write through b at the last slot shows in a, while
    // the position stack and counters are copied by value.
    MyState b = a;
    (*b.history)[81919] = 42;
    EXPECT_EQ((*a.history)[81919], 42);
    b.posStack.push_back(emptyPos);
    b.posStack.back().zobkey = 7;
    b.mstats.nodes = 3;
    EXPECT_EQ(a.posStack.size(), 1u);
    EXPECT_EQ(currentPos(b).zobkey, 7u);
    EXPECT_EQ(a.mstats.nodes, 0);
    MyState c{{emptyPos}, a.ttable, historyNew(), Stats{0, 0}, a.evalState};
    EXPECT_EQ((*c.history)[81919], 0);  // a new position gets a fresh table
}

}  // namespace
