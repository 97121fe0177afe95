// Dial scales read from the module's own needle tables, so that every printed
// mark lies exactly where the host turns the needle for that value.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "host/gauge.h"

namespace art {

// The gauges registered in the module's Linkage, in registration order.
std::vector<const host::GaugeHeader*> registered_gauges();
const host::GaugeHeader* find_gauge(std::string_view name);

// Calls `visit` for every element of the gauge's tree, in tree order.
template <typename Visit>
void walk_elements(const host::ElementHeader* element, Visit&& visit) {
    if (element == nullptr) return;
    visit(*element);
    if (element->children == nullptr) return;
    for (host::ElementHeader** child = element->children; *child != nullptr; ++child)
        walk_elements(*child, visit);
}

// A needle's table as the host reads it: the needle turns about `centre`;
// each row's point gives an angle (0 up, clockwise); from one row to the next
// the needle turns clockwise by the difference taken in [0, 360).
class DialScale {
public:
    explicit DialScale(const host::NeedleElement& needle);

    double cx() const { return cx_; }
    double cy() const { return cy_; }
    // The needle's angle for a value; values outside the table continue along
    // the end segment (a stop row repeats a point, so the needle stays there).
    double angle_of(double value) const;
    std::size_t rows() const { return values_.size(); }

private:
    double cx_ = 0;
    double cy_ = 0;
    std::vector<double> values_;
    std::vector<double> angles_;  // unwrapped: each the previous plus its clockwise turn
};

// The scale of the `occurrence`-th needle with this image in the named gauge,
// or none when the gauge is not registered (yet) or has no such needle.
std::optional<DialScale> needle_scale(std::string_view gauge, std::uint32_t image_id,
                                      int occurrence = 0);

}  // namespace art
