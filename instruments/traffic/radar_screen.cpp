/*
 * Turns the records of a TrafficCollector into a round, heading-up picture on the surface of a
 * gauge element. setup() binds the surface and defines logical coordinates with the centre at (0,
 * 0); until then, and after release_graphics(), refresh() draws nothing. Each refresh() clears the
 * disc, updates the collector, draws the symbols and lays the rings over them. The same pass picks
 * the tool-tip: record_cursor() stores a position, and the symbol drawn nearest to it supplies the
 * text.
 */
#include "instruments/traffic/radar_screen.h"

#include <cmath>
#include <new>

#include "host/module.h"

namespace pelmar {
namespace {

using namespace platform::drawing;

constexpr host::TokenId user_heading = 86;
constexpr host::TokenId converter_bus_volts = 755;

// The screen draws from 10 V on the converter-fed bus.
constexpr double drawing_volts = 10.0;
// Limits on what one refresh collects, whatever range is selected. Aircraft beyond the selected
// range are still drawn, but their centres fall outside the clipping circle.
constexpr std::uint32_t max_aircraft = 100;
constexpr double collection_radius_nm = 144.0;

// Aircraft further than this from the cursor (logical units, squared) do not name themselves.
constexpr double tooltip_reach2 = 9.0;
constexpr const char* no_symbol_text = "place cursor over symbol";

constexpr Color black = rgb(0, 0, 0);
constexpr Color green = rgb(0, 255, 0);
constexpr Color white = rgb(255, 255, 255);
constexpr Color yellow = rgb(255, 255, 0);
constexpr Color red = rgb(255, 0, 0);

// Sizes are in logical units, so they grow with the picture when its image is larger than the size
// given to setup().
constexpr float pen_width = 0.5f;
constexpr float symbol_size = 3.0f;
// The line has a fixed length: it shows the direction of flight, not the speed.
constexpr double velocity_line = 4.0;

// Green also serves level 0, meaning no threat or no trend yet.
Color threat_colour(std::int32_t threat_level) {
    switch (threat_level) {
        case threat_engine_off: return white;
        case threat_advisory: return yellow;
        case threat_warning: return red;
        default: return green;
    }
}

double radians(double degrees) { return degrees / degrees_per_radian; }

PointF point(double x, double y) { return {static_cast<float>(x), static_cast<float>(y)}; }

RectF rect(double x, double y, double width, double height) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace

// Gives the height difference in hundreds of feet with a sign: 450 becomes "+05" and -450 becomes
// "-05". The negative branch rounds the positive amount, so halves go away from zero both ways and
// -30 still shows its sign, as "-00".
void relative_altitude_label(char* buffer, std::size_t capacity, double relative_altitude) {
    if (buffer == nullptr || capacity == 0) return;
    buffer[0] = '\0';
    // From 10,000 ft up or down the label stays empty. Written as a negated test so that a value
    // that is not a number ends here as well.
    if (!(std::fabs(relative_altitude / 100.0) < 100.0)) return;
    if (relative_altitude >= 0.0)
        host::format_text(buffer, capacity, "+%02d", host::to_int32(std::floor(relative_altitude / 100.0 + 0.5)));
    else
        host::format_text(buffer, capacity, "-%02d", host::to_int32(std::floor(-relative_altitude / 100.0 + 0.5)));
}

// ALT is the height relative to the user, rounded to hundreds of feet: 450 gives 500. The text is
// cut at radar_tooltip_length even if the buffer is larger.
void traffic_tooltip_text(char* buffer, std::size_t capacity, const TrafficRecord& record) {
    const std::size_t bounded = capacity < radar_tooltip_length + 1 ? capacity : radar_tooltip_length + 1;
    // The degree sign is the single byte of the Windows ANSI code page.
    host::format_text(buffer, bounded, "ID: %s ALT: %dft GS: %.0fkt TRK: %.0f\xB0 DST: %.1fnm", record.callsign,
                      host::to_int32(std::floor(record.relative_altitude / 100.0 + 0.5) * 100.0),
                      record.ground_speed, record.track, record.distance);
}

// The forms keep the text six characters wide: 144 gives "144 nm", 48 gives " 48 nm" with a
// leading blank from the space flag, and 4.5 gives "4.5 nm".
void range_text(char* buffer, std::size_t capacity, double range) {
    if (range >= 100.0) host::format_text(buffer, capacity, "%3.0f nm", range);
    else if (range >= 10.0) host::format_text(buffer, capacity, "% 2.0f nm", range);
    else host::format_text(buffer, capacity, "%1.1f nm", range);
}

RadarScreen::RadarScreen() {
    // The drawing library has to be started before any graphics, pen or font is made. The token is
    // kept for the matching shutdown.
    startup(&startup_token_, StartupInput{});
    // Without memory for the collector the radar still works, but shows rings and no aircraft.
    collector_.reset(new (std::nothrow) TrafficCollector());
}

RadarScreen::~RadarScreen() {
    collector_.reset();
    // Graphics must be gone before the library is shut down, so this can't be left to the member
    // destructors, which run after this body. A zero token means there is nothing to shut down.
    graphics_.reset();
    if (startup_token_ != 0) shutdown(startup_token_);
}

void RadarScreen::release_graphics() {
    graphics_.reset();
    // With no element and no graphics, refresh() returns early until setup() is called again.
    screen_ = nullptr;
}

void RadarScreen::setup(host::ElementHeader* element, int width, int height) {
    graphics_.reset();
    screen_ = element;
    // Just a static image element has the surface needed here. For another kind, or null,
    // graphics_ stays empty and the setup ends.
    if (element != nullptr && element->kind == host::ElementKind::static_image)
        graphics_ = Graphics::from_context(host::element_as<host::StaticElement>(element)->surface);
    if (graphics_ == nullptr) return;
    half_width_ = static_cast<float>(width) / 2.0f;
    // At least 1, because both halves are divisors in the scale below.
    if (half_width_ < 1.0f) half_width_ = 1.0f;
    half_height_ = static_cast<float>(height) / 2.0f;
    if (half_height_ < 1.0f) half_height_ = 1.0f;
    const host::Size image = element->image_size;
    if (image.width <= 0 || image.height <= 0) return;
    // Maps the logical size to the real image: with a width of 192 and an image 384 pixels wide
    // the factor is 2. Since the later shift is prepended, it is in logical units too, and the
    // point (0, 0) goes first to 96 and then to pixel 192.
    graphics_->scale_transform(static_cast<float>(image.width) / (2.0f * half_width_),
                               static_cast<float>(image.height) / (2.0f * half_height_), MatrixOrder::prepend);
    graphics_->set_smoothing_mode(SmoothingMode::anti_alias);
    graphics_->set_text_rendering_hint(TextRenderingHint::anti_alias_grid_fit);
    // Logical (0, 0) is the centre of the picture; y grows downwards.
    graphics_->translate_transform(half_width_, half_height_, MatrixOrder::prepend);
    // Makes the screen round. The background rectangle and the diagonal spokes reach into the
    // corners and rely on this clip.
    graphics_->set_clip_ellipse(rect(-half_width_, -half_height_, 2.0 * half_width_, 2.0 * half_height_),
                                CombineMode::replace);
    // Draws at once, so the surface has a picture before the first timed refresh.
    refresh();
}

void RadarScreen::refresh() {
    const SolidBrush background(black);
    const Pen pen(green, pen_width);
    const SolidBrush text_brush(green);
    const Font font("Courier New", 3.0f, FontStyle::regular, Unit::point);
    if (screen_ == nullptr || graphics_ == nullptr) return;
    // Drawn as one picture: a refresh that draws what the last one drew costs no drawing.
    graphics_->begin_picture();
    const double w = half_width_;
    const double h = half_height_;
    graphics_->fill_rectangle(background, rect(-w, -h, 2.0 * w, 2.0 * h));
    // A negative value means that no symbol is near the cursor yet. It and the text are reset
    // before the symbols are drawn, otherwise an aircraft that has gone would keep its tool-tip.
    best_distance2_ = -1.0;
    host::format_text(tooltip_, sizeof tooltip_, "%s", no_symbol_text);

    // With too little voltage the picture is just the black disc, and the collector isn't asked.
    if (host::read_token(converter_bus_volts) > drawing_volts) {
        if (collector_ != nullptr) {
            collector_->update(max_aircraft, collection_radius_nm);
            const double heading = host::read_token(user_heading);
            // Goes by count() and not by the result of update(): when a refresh finds nobody, the
            // collector keeps its previous list and those symbols stay on the screen.
            for (std::uint32_t i = 0; i < collector_->count(); ++i) draw_symbol(collector_->records()[i], heading, font);
        }
        // The rings and spokes lie over the symbols.
        graphics_->draw_ellipse(pen, rect(-2.0 * w / 3.0, -2.0 * h / 3.0, 4.0 * w / 3.0, 4.0 * h / 3.0));
        // The rings stand at two thirds and one third of the radius, 64 and 32 units when the half
        // width is 96.
        graphics_->draw_ellipse(pen, rect(-w / 3.0, -h / 3.0, 2.0 * w / 3.0, 2.0 * h / 3.0));
        char label[32];
        // Names the distance of the outer ring: at a range of 144 it reads "96 NM". The text
        // stands just outside that ring, on the horizontal line.
        host::format_text(label, sizeof label, "%.0f NM", 2.0 * range_ / 3.0);
        graphics_->draw_string(label, font, point(2.0 * w / 3.0 + 1.0, 1.0), text_brush);
        graphics_->draw_line(pen, point(0.0, -h), point(0.0, h));
        graphics_->draw_line(pen, point(-w, 0.0), point(w, 0.0));
        graphics_->draw_line(pen, point(-w, -h), point(w, h));
        graphics_->draw_line(pen, point(w, -h), point(-w, h));
    }
    graphics_->end_picture();
    // The picture is new: the host takes it again.
    screen_->image_flags &= ~host::image_flags::on_screen;
}

void RadarScreen::draw_symbol(const TrafficRecord& record, double heading, const Font& font) {
    // Leaves out the user's own aircraft, whose slant range the collector sets to 0. The negated
    // form also drops a value that is not a number.
    if (!(record.slant_range > 3.0)) return;
    const Color colour = threat_colour(record.threat_level);
    const Pen pen(colour, pen_width);
    const SolidBrush brush(colour);
    // Subtracting the heading turns the picture so that the aircraft's nose points up.
    const double a = radians(record.bearing - heading);
    // The edge of the disc stands for the selected range: with a half width of 96 and a range of
    // 144, an aircraft 72 nm away lies 48 units from the centre.
    const double scale = half_width_ * record.distance / range_;
    const double x = std::sin(a) * scale;
    // The minus sign is there because y grows downwards. Dead ahead gives (0, -48) for the example
    // above, and 90 degrees to the right gives (48, 0).
    const double y = -std::cos(a) * scale;
    graphics_->draw_ellipse(pen, rect(x - symbol_size / 2.0, y - symbol_size / 2.0, symbol_size, symbol_size));
    char label[16];
    relative_altitude_label(label, sizeof label, record.relative_altitude);
    // Without speed there is no movement to show, as for a mode 1 record that has no earlier
    // position.
    if (record.ground_speed > 0.0) {
        const double b = radians(record.track - heading);
        graphics_->draw_line(pen, point(x, y), point(x + velocity_line * std::sin(b), y - velocity_line * std::cos(b)));
    }
    graphics_->draw_string(label, font, point(x + 2.0, y - 2.25), brush);
    tooltip_test(x, y, record);
}

void RadarScreen::tooltip_test(double x, double y, const TrafficRecord& record) {
    const double d2 = (x - cursor_x_) * (x - cursor_x_) + (y - cursor_y_) * (y - cursor_y_);
    // Takes symbols up to 3 units away, since the limit is a square: 2 units give 4, which is
    // within 9. Of several the nearest wins, and at equal distance the one drawn first keeps the
    // text.
    if (!(d2 <= tooltip_reach2) || !(best_distance2_ < 0.0 || d2 < best_distance2_)) return;
    best_distance2_ = d2;
    traffic_tooltip_text(tooltip_, sizeof tooltip_, record);
}

// Turns fractions of the box into logical units from the centre: 0.5 gives 0 and, with a half
// width of 96, 0.75 gives 48. The tool-tip follows at the next refresh.
void RadarScreen::record_cursor(double nx, double ny) {
    cursor_x_ = 2.0 * half_width_ * (nx - 0.5);
    cursor_y_ = 2.0 * half_height_ * (ny - 0.5);
}

void RadarScreen::set_range(double range) {
    // Keeps the range within its limits, because draw_symbol divides by it. A value that is not a
    // number fails this comparison and becomes the minimum.
    if (!(range > radar_min_range)) range = radar_min_range;
    if (!(range < radar_max_range)) range = radar_max_range;
    range_ = range;
    // Redraws straight away, so the ring label and the symbols match the new range without waiting
    // for the next timed refresh.
    refresh();
}

}  // namespace pelmar
