#include "panelhost/core/needle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace panelhost {

double normalize_degrees(double angle) {
    double result = std::fmod(angle, 360.0);
    if (result < 0) result += 360.0;
    if (result >= 360.0) result -= 360.0;
    return result;
}

double direction_degrees(host::Point from, host::Point to) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    if (dx == 0 && dy == 0) return 0.0;
    return normalize_degrees(std::atan2(dx, -dy) * 180.0 / std::numbers::pi);
}

void derive_row_angles(host::Point position, std::span<host::NeedleRow> rows) {
    for (host::NeedleRow& row : rows) row.angle = direction_degrees(position, row.point);
}

double needle_angle(std::span<const host::NeedleRow> rows, double value) {
    if (std::isnan(value)) return value;
    if (rows.empty()) return value;
    if (rows.size() == 1) return rows[0].angle;

    // Unwrapped angle of a row: clockwise turns in table order from the first.
    auto unwrapped = [&](std::size_t row) {
        double angle = rows[0].angle;
        for (std::size_t i = 1; i <= row; ++i) angle += normalize_degrees(rows[i].angle - rows[i - 1].angle);
        return angle;
    };

    const bool descending = rows.front().value > rows.back().value;
    auto value_at = [&](std::size_t i) { return rows[descending ? rows.size() - 1 - i : i].value; };
    auto angle_at = [&](std::size_t i) { return unwrapped(descending ? rows.size() - 1 - i : i); };
    const std::size_t last = rows.size() - 1;

    auto along = [&](std::size_t i) {  // the segment from i to i + 1, in ascending value order
        const double v0 = value_at(i), v1 = value_at(i + 1);
        if (v1 == v0) return angle_at(value <= v0 ? i : i + 1);
        return angle_at(i) + (value - v0) * (angle_at(i + 1) - angle_at(i)) / (v1 - v0);
    };
    // An infinite value rests at the end its segment stops at; with a moving
    // end segment there is no angle to show.
    if (std::isinf(value)) {
        const std::size_t end = value < 0 ? 0 : last;
        const std::size_t inner = value < 0 ? 1 : last - 1;
        return angle_at(end) == angle_at(inner) ? angle_at(end) : NAN;
    }
    if (value <= value_at(0)) return along(0);
    for (std::size_t i = 0; i < last; ++i)
        if (value <= value_at(i + 1)) return along(i);
    return along(last - 1);
}

double limit_turn(double previous, double target, double max_per_tick) {
    if (max_per_tick <= 0 || std::isnan(previous)) return target;
    return previous + std::clamp(target - previous, -max_per_tick, max_per_tick);
}

}  // namespace panelhost
