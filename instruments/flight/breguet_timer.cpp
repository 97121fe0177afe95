// Clock with chronograph and turning bezel. The hour and minute hands follow
// the time of day; the chronograph's seconds hand and minute counter show the
// elapsed running time in whole seconds, which passes only while the
// chronograph runs and is kept when it stops.
#include <cmath>
#include <iterator>

#include "host/module.h"
#include "instruments/frame/gauges.h"

namespace pelmar {
namespace {

using namespace host;

constexpr TokenId time_of_day_seconds = 557;
constexpr TokenId running_seconds = 604;

// Sixty steps of 6 degrees make one full turn.
constexpr std::int32_t bezel_steps = 60;
constexpr double degrees_per_bezel_step = 6;

// Holds 0 or 1. This state lives at file scope because the mouse functions and the two chronograph
// needles work on the same values.
std::int32_t chrono_running = 0;
// The value of token 604 at the latest needle call, kept up to date even while the chronograph is
// stopped.
double chrono_last_time = 0;
// Keeps the fractions of a second; rounding is left to the value handed to the needles.
double chrono_elapsed = 0;
std::int32_t bezel_position = 0;  // -59..59

double bezel_rotation(ElementHeader*) { return bezel_position * degrees_per_bezel_step; }

// Both chronograph needles call this; the second call of a frame adds nothing.
double chrono_seconds(ElementHeader* element) {
    // Both needles have to use token 604 as their source, because they share the last time;
    // different tokens would add their difference at each call.
    const double now = element_as<NeedleElement>(element)->source.value;
    // The first needle drawn adds the time since the last frame and stores now, so for the second
    // one the difference is 0.
    if (chrono_running == 1) chrono_elapsed += now - chrono_last_time;
    // Done outside the test on purpose of the stopped state: if stopped at 100 and restarted at
    // 160, the 60 seconds between are not added.
    chrono_last_time = now;
    // Rounding down makes the hands step: 12.7 seconds shows as 12.
    return std::floor(chrono_elapsed);
}

// Flips between 0 and 1 and leaves the elapsed time alone, so a restart carries on from where the
// chronograph stopped.
std::int32_t chrono_start_stop(MousePoint*, std::uint32_t) {
    chrono_running = 1 - chrono_running;
    return 0;
}

// Does not stop the chronograph; if it is running, it counts on from zero.
std::int32_t chrono_reset(MousePoint*, std::uint32_t) {
    chrono_elapsed = 0;
    return 0;
}

// The remainder keeps the sign, so the bezel runs from -59 to 59.
std::int32_t bezel_up(MousePoint*, std::uint32_t) {
    // At 59 the next step gives 60 % 60 = 0, which is the same place on the dial as a full turn.
    bezel_position = (bezel_position + 1) % bezel_steps;
    return 0;
}

std::int32_t bezel_down(MousePoint*, std::uint32_t) {
    // In the same way -59 goes to -60 % 60 = 0, so the bezel does not jump visibly.
    bezel_position = (bezel_position - 1) % bezel_steps;
    return 0;
}

// ---------------------------------------------------------------------------
// Elements, in drawing order

SpriteElement bezel{
    .header = {.kind = ElementKind::sprite, .image_id = 3460, .position = {18, 48},
               .image_flags = 0x4083},
    .texture_centre = {131, 163},
    .texture_scale_x = 1,
    .texture_scale_y = 1,
    .x = {.scale = 1},
    .y = {.scale = 1},
    .rotation = {.scale = 1, .callback = bezel_rotation},
};

// Half a turn per table span: 12 hours, one hour, 15 minutes and one minute a turn.
NeedleRow hour_table[] = {{{131, 63}, 0}, {{131, 263}, 21600}};
// At 5400 seconds, half past one, the hour hand has made 0.125 of a turn and the minute hand 1.5.
NeedleRow minute_table[] = {{{131, 63}, 0}, {{131, 263}, 1800}};
// After 75 seconds the counter stands at 75 / 900, a twelfth of a turn, while the seconds hand has
// made 1.25 turns.
NeedleRow counter_table[] = {{{131, 176}, 0}, {{131, 236}, 450}};
NeedleRow seconds_table[] = {{{131, 63}, 0}, {{131, 263}, 30}};

NeedleElement hour_hand{
    .header = {.kind = ElementKind::needle, .image_id = 3430, .position = {131, 163},
               .image_flags = 0x4083},
    .pivot = {6, 6},
    .source = {.id = time_of_day_seconds},
    .table = hour_table,
    .row_count = std::size(hour_table),
};

NeedleElement minute_hand{
    .header = {.kind = ElementKind::needle, .image_id = 3420, .position = {131, 163},
               .image_flags = 0x4083},
    .pivot = {7, 7},
    .source = {.id = time_of_day_seconds},
    .table = minute_table,
    .row_count = std::size(minute_table),
};

NeedleElement minute_counter{
    .header = {.kind = ElementKind::needle, .image_id = 3410, .position = {131, 206},
               .image_flags = 0x4083},
    .pivot = {6, 6},
    .source = {.id = running_seconds},
    .callback = chrono_seconds,
    .table = counter_table,
    .row_count = std::size(counter_table),
};

NeedleElement seconds_hand{
    .header = {.kind = ElementKind::needle, .image_id = 3400, .position = {131, 163},
               .image_flags = 0x4083},
    .pivot = {8, 8},
    .source = {.id = running_seconds},
    .callback = chrono_seconds,
    .table = seconds_table,
    .row_count = std::size(seconds_table),
};

StaticElement glass{.header = {.kind = ElementKind::static_image, .image_id = 3450, .image_flags = 0x3}};

// The bezel comes first so that the hands pass over it, and the glass comes last. The nullptr ends
// the list.
ElementHeader* face_children[] = {
    &bezel.header,          &hour_hand.header,    &minute_hand.header,
    &minute_counter.header, &seconds_hand.header, &glass.header, nullptr,
};

StaticElement face{.header = {.kind = ElementKind::static_image, .image_id = 3390,
                              .image_flags = 0x4003, .children = face_children}};

constexpr std::uint32_t click_and_release = mouse_flags::left_click | mouse_flags::left_release;

// Start and stop responds to the press alone, because a second call on the release would switch
// the chronograph straight back.
MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAB16},
    {.kind = MouseRectKind::child, .box = {95, 289, 60, 60}, .cursor = cursor::hand,
     .flags = mouse_flags::left_click, .function = chrono_start_stop},
    {.kind = MouseRectKind::child, .box = {195, 299, 44, 41}, .cursor = cursor::up_arrow,
     .flags = click_and_release, .function = chrono_reset},
    {.kind = MouseRectKind::child, .box = {6, 72, 46, 111}, .cursor = cursor::up_arrow,
     .flags = click_and_release, .function = bezel_up},
    {.kind = MouseRectKind::child, .box = {211, 72, 46, 111}, .cursor = cursor::down_arrow,
     .flags = click_and_release, .function = bezel_down},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

GaugeHeader breguet_timer_gauge{
    .version = header_version_800,
    .name = "Breguet_Timer",
    .root = &face.header,
    .size_mm = 100,
    .mouse_rects = mouse,
};

}  // namespace pelmar
