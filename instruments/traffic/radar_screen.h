// The picture of the traffic display: the aircraft of a TrafficCollector,
// heading up, as coloured circles with a velocity line and a relative-altitude
// label, over two range rings and eight spokes, drawn into the screen element
// that the host gives a drawing context. One per Radar instance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/gauge.h"
#include "instruments/traffic/traffic_collector.h"
#include "platform/drawing.h"

namespace pelmar {

inline constexpr double radar_min_range = 1.875;
inline constexpr double radar_max_range = 120.0;
inline constexpr std::size_t radar_tooltip_length = 80;

// "+05" for 450 ft above, "-00" for 40 ft below; empty from 100 hundreds of
// feet on (and for a relative altitude that is not a number).
void relative_altitude_label(char* buffer, std::size_t capacity, double relative_altitude);

// The tool-tip naming one aircraft, cut to radar_tooltip_length characters
// (buffer of at least that plus one).
void traffic_tooltip_text(char* buffer, std::size_t capacity, const TrafficRecord& record);

// The range read-out: "120 nm", " 60 nm", "7.5 nm".
void range_text(char* buffer, std::size_t capacity, double range);

class RadarScreen {
public:
    RadarScreen();
    virtual ~RadarScreen();
    RadarScreen(const RadarScreen&) = delete;
    RadarScreen& operator=(const RadarScreen&) = delete;

    void setup(host::ElementHeader* element, int width, int height);
    void refresh();
    void set_range(double range);
    void range_up() { set_range(range_ * 2.0); }
    void range_down() { set_range(range_ / 2.0); }
    // The cursor at (nx, ny), fractions of the screen's width and height.
    void record_cursor(double nx, double ny);
    // Lets the drawing surface go and forgets the element (before the host kills it).
    void release_graphics();

    double range() const { return range_; }
    const char* tooltip_text() const { return tooltip_; }
    const TrafficCollector* collector() const { return collector_.get(); }

private:
    void draw_symbol(const TrafficRecord& record, double heading, const platform::drawing::Font& font);
    void tooltip_test(double x, double y, const TrafficRecord& record);

    std::unique_ptr<platform::drawing::Graphics> graphics_;
    std::uintptr_t startup_token_ = 0;
    double range_ = 15.0;
    host::ElementHeader* screen_ = nullptr;
    float half_width_ = 50.0f;
    float half_height_ = 50.0f;
    double cursor_x_ = 0.0;
    double cursor_y_ = 0.0;
    double best_distance2_ = -1.0;
    std::unique_ptr<TrafficCollector> collector_;
    char tooltip_[radar_tooltip_length + 1] = {};
};

}  // namespace pelmar
