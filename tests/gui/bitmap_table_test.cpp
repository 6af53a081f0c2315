// A program's picture table as the toolkit searches it: the nearest density, ties to the denser,
// whatever the order of the rows, and a defined answer for numbers and scales it does not hold.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "gui/BitmapResources.h"

namespace {

// Distinct bytes per row, so the row found is known by its data.
const unsigned char kOne[1] = {1}, kOneAndAHalf[2] = {2, 2}, kTwo[3] = {3, 3, 3}, kOnlyOne[1] = {4}, kOnlyTwo[1] = {5};

const std::vector<BitmapEntry> kRows = {
    {7, 1.0, kOne, sizeof kOne},         {7, 1.5, kOneAndAHalf, sizeof kOneAndAHalf}, {7, 2.0, kTwo, sizeof kTwo},
    {8, 1.0, kOnlyOne, sizeof kOnlyOne}, {9, 2.0, kOnlyTwo, sizeof kOnlyTwo},
};

struct FindCase {
    int id;
    double scale;
    const unsigned char* data;  // null: not found
    size_t size;
    double foundScale;
};

class TableFind : public testing::TestWithParam<FindCase> {};

TEST_P(TableFind, GivesTheNearestDensityInEitherRowOrder) {
    const FindCase& c = GetParam();
    const std::vector<BitmapEntry> reversed(kRows.rbegin(), kRows.rend());
    for (const std::vector<BitmapEntry>* rows : {&kRows, &reversed}) {
        const CBitmapTable table(rows->data(), rows->size());
        const BitmapResource found = table.find(c.id, c.scale);
        EXPECT_EQ(found.data, c.data) << "id " << c.id << " at " << c.scale;
        EXPECT_EQ(found.scale, c.foundScale);
        EXPECT_EQ(found.size, c.size);
    }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Rows, TableFind,
                         testing::Values(FindCase{7, 1.0, kOne, 1, 1.0}, FindCase{7, 1.2, kOne, 1, 1.0},
                                         // Halfway between two densities: the denser.
                                         FindCase{7, 1.25, kOneAndAHalf, 2, 1.5}, FindCase{7, 1.75, kTwo, 3, 2.0},
                                         FindCase{7, 1.5, kOneAndAHalf, 2, 1.5}, FindCase{7, 4.0, kTwo, 3, 2.0},
                                         FindCase{7, 0.0, kOne, 1, 1.0}, FindCase{7, -3.0, kOne, 1, 1.0},
                                         // The only density there is, however far.
                                         FindCase{8, 2.0, kOnlyOne, 1, 1.0}, FindCase{9, 1.0, kOnlyTwo, 1, 2.0},
                                         FindCase{10, 1.0, nullptr, 0, 1.0}, FindCase{-1, 1.0, nullptr, 0, 1.0}));

// A scale that is no number finds a picture of that number (the first row's) instead of none.
TEST(TableFindNaN, FindsAPictureOfThatNumber) {
    const CBitmapTable table(kRows.data(), kRows.size());
    EXPECT_EQ(table.find(7, kNaN).data, kOne);
    EXPECT_EQ(table.find(9, kNaN).data, kOnlyTwo);
    EXPECT_EQ(table.find(10, kNaN).data, nullptr);
}

TEST(TableFindEmpty, FindsNothing) {
    const CBitmapTable table(nullptr, 0);
    const BitmapResource found = table.find(7, 1.0);
    EXPECT_EQ(found.data, nullptr);
    EXPECT_EQ(found.size, 0u);
}

}  // namespace
