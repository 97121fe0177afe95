// How the host turns values into needle angles.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "panelhost/core/needle.h"

namespace {

using host::NeedleRow;
using panelhost::derive_row_angles;
using panelhost::needle_angle;
using panelhost::normalize_degrees;

std::vector<NeedleRow> rows_around(host::Point centre, std::vector<std::pair<host::Point, double>> points) {
    std::vector<NeedleRow> rows;
    for (auto& [point, value] : points) rows.push_back({point, value, 0});
    derive_row_angles(centre, rows);
    return rows;
}

TEST(NeedleAngle, DerivesRowAnglesFromPoints) {
    const auto rows = rows_around({100, 100}, {{{100, 50}, 0}, {{150, 100}, 1}, {{100, 150}, 2}, {{50, 100}, 3},
                                               {{150, 50}, 4}});
    EXPECT_DOUBLE_EQ(rows[0].angle, 0);
    EXPECT_DOUBLE_EQ(rows[1].angle, 90);
    EXPECT_DOUBLE_EQ(rows[2].angle, 180);
    EXPECT_DOUBLE_EQ(rows[3].angle, 270);
    EXPECT_DOUBLE_EQ(rows[4].angle, 45);
}

struct Case {
    const char* what;
    double value;
    double angle;  // normalized
};

TEST(NeedleAngle, InterpolatesStopsAndContinues) {
    // Up, right, down at 0, 10, 20; a repeated row at 30 stops the needle at the bottom.
    const auto rows = rows_around({0, 0}, {{{0, -10}, 0}, {{10, 0}, 10}, {{0, 10}, 20}, {{0, 10}, 30}});
    const Case cases[] = {
        {"first row", 0, 0},
        {"between rows", 5, 45},
        {"second segment", 15, 135},
        {"row", 20, 180},
        {"repeated end row stops it", 25, 180},
        {"past the end stays", 1000, 180},
        {"below the table continues along the first segment", -5, 315},
        {"far below keeps turning", -20, 180},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(normalize_degrees(needle_angle(rows, c.value)), c.angle, 1e-9) << c.what;
}

TEST(NeedleAngle, TurnsClockwiseInTableOrderEvenPastHalfATurn) {
    // From lower left (225 deg) to lower right (135 deg): clockwise over the top, 270 deg.
    const auto rows = rows_around({0, 0}, {{{-10, 10}, 0}, {{10, 10}, 100}});
    EXPECT_NEAR(needle_angle(rows, 100) - needle_angle(rows, 0), 270, 1e-9);
    EXPECT_NEAR(normalize_degrees(needle_angle(rows, 50)), 0, 1e-9);  // straight up half-way
    // Straight up then straight down: half a turn, clockwise through the right.
    const auto half = rows_around({0, 0}, {{{0, -10}, 0}, {{0, 10}, 500}});
    EXPECT_NEAR(normalize_degrees(needle_angle(half, 250)), 90, 1e-9);
    EXPECT_NEAR(normalize_degrees(needle_angle(half, 1345)), std::fmod(1345.0 / 1000 * 360, 360), 1e-9);
}

TEST(NeedleAngle, DescendingTablesTurnClockwiseInListOrder) {
    // Listed from 20 down to 0: bottom, right, top. Clockwise in list order the
    // needle goes from the bottom through the left and the top to the right
    // (270 deg), then on through the bottom and the left back to the top.
    const auto rows = rows_around({0, 0}, {{{0, 10}, 20}, {{10, 0}, 10}, {{0, -10}, 0}});
    const Case cases[] = {
        {"first listed row", 20, 180}, {"between", 15, 315}, {"middle row", 10, 90},
        {"between", 5, 225}, {"last listed row", 0, 0}, {"beyond the last listed row", -5, 135},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(normalize_degrees(needle_angle(rows, c.value)), c.angle, 1e-9) << c.what << " " << c.value;
}

TEST(NeedleAngle, NoRowsMeansDegreesAndNaNStaysNaN) {
    EXPECT_DOUBLE_EQ(needle_angle({}, 123.5), 123.5);
    const auto rows = rows_around({0, 0}, {{{0, -10}, 0}, {{10, 0}, 10}});
    EXPECT_TRUE(std::isnan(needle_angle(rows, NAN)));
    // Rows with equal values do not divide by zero.
    const auto flat = rows_around({0, 0}, {{{0, -10}, 5}, {{10, 0}, 5}});
    EXPECT_TRUE(std::isfinite(needle_angle(flat, 7)));
    EXPECT_TRUE(std::isfinite(needle_angle(flat, 3)));
}

TEST(NeedleAngle, InfiniteValuesRestAtAStopOrShowNothing) {
    // A repeated row at the top stops the needle; the bottom segment keeps turning.
    const auto rows = rows_around({0, 0}, {{{0, -10}, 0}, {{10, 0}, 10}, {{10, 0}, 20}});
    EXPECT_NEAR(normalize_degrees(needle_angle(rows, INFINITY)), 90, 1e-9);
    EXPECT_TRUE(std::isnan(needle_angle(rows, -INFINITY)));
}

TEST(NeedleAngle, TurnRateLimit) {
    EXPECT_DOUBLE_EQ(panelhost::limit_turn(0, 100, 0), 100);
    EXPECT_DOUBLE_EQ(panelhost::limit_turn(0, 100, 15), 15);
    EXPECT_DOUBLE_EQ(panelhost::limit_turn(50, 0, 15), 35);
    EXPECT_DOUBLE_EQ(panelhost::limit_turn(10, 12, 15), 12);
}

}  // namespace
