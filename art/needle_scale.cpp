/*
 * Turns a needle's table of points and values into a lookup from value to angle. The constructor
 * measures each row's point around the needle's position and stores running angles that never fall
 * from row to row. angle_of then interpolates over two parallel vectors, which stay equal in
 * length.
 */
#include "art/needle_scale.h"

#include <cmath>
#include <numbers>

namespace art {

namespace {

double point_angle(double cx, double cy, double x, double y) {
    // Swapped arguments put 0 at the top with angles growing clockwise: a point 10 to the right
    // gives atan2(10, 0), which is 90.
    const double degrees = std::atan2(x - cx, cy - y) * 180.0 / std::numbers::pi;
    return std::fmod(degrees + 360.0, 360.0);
}

double clockwise_turn(double from, double to) {
    double turn = std::fmod(to - from, 360.0);
    if (turn < 0) turn += 360.0;
    return turn;
}

}  // namespace

DialScale::DialScale(const host::NeedleElement& needle)
    : cx_(needle.header.position.x), cy_(needle.header.position.y) {
    double previous = 0;
    for (std::uint32_t i = 0; i < needle.row_count; ++i) {
        const host::NeedleRow& row = needle.table[i];
        const double angle = point_angle(cx_, cy_, row.point.x, row.point.y);
        // Rows at 350 and then 10 degrees are stored as 350 and 370, so interpolation crosses the
        // top instead of sweeping back.
        const double unwrapped = i == 0 ? angle : angles_.back() + clockwise_turn(previous, angle);
        previous = angle;
        values_.push_back(row.value);
        angles_.push_back(unwrapped);
    }
}

double DialScale::angle_of(double value) const {
    if (values_.empty()) return value;  // a needle without rows takes the value as degrees
    if (values_.size() == 1) return angles_.front();
    const std::size_t last = values_.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        const double a = values_[i];
        const double b = values_[i + 1];
        if (a == b) continue;
        if ((value >= a && value <= b) || (value <= a && value >= b))
            return angles_[i] + (angles_[i + 1] - angles_[i]) * (value - a) / (b - a);
    }
    // Outside the table: continue along the end segment nearer in value.
    const bool past_end = std::abs(value - values_[last]) <= std::abs(value - values_[0]);
    const std::size_t i = past_end ? last - 1 : 0;
    const double a = values_[i];
    const double b = values_[i + 1];
    // Equal end values give no slope and would divide by zero below, so the end row's angle
    // stands.
    if (a == b) return angles_[past_end ? last : 0];
    return angles_[i] + (angles_[i + 1] - angles_[i]) * (value - a) / (b - a);
}

}  // namespace art
