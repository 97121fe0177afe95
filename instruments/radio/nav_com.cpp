// The two NAV/COM control heads. Each holds a COM transceiver (left half) and
// a NAV receiver (right half), with a power ring, a five-digit drum window and
// two knobs per half. The heads never write a frequency: a knob click sends
// the simulator one step event, and every frame the head reads the frequency
// back and turns its drums and knobs to it.
//
// Both heads are one definition, `NavComHead`, instantiated for each set's
// data (`NavComSet`): tokens, events, help ids, background, power flags, the
// cached frequencies and the click sound.
#include <cstdint>
#include <iterator>

#include "host/gauge.h"
#include "host/module.h"
#include "instruments/frame/gauges.h"
#include "instruments/frame/module_state.h"
#include "instruments/radio/radio_common.h"
#include "instruments/sound/sound_player.h"

namespace pelmar {
namespace {

using namespace host;

// ---------------------------------------------------------------------------
// What differs between the two sets

// The frequency of one half as its elements show it: decoded by pre-update
// (or by a knob click just before it steps).
struct FrequencyCache {
    // Both parts are doubles because the element callbacks return them to the host unchanged or
    // split into digits. 123.45 MHz is held as 123 and 45, so no digit has to be dug out of a
    // binary fraction.
    double whole = 0;       // whole megahertz
    double hundredths = 0;  // hundredths of a megahertz, 0..99
};

// The order of the two fields matters: the set tables fill this with positional braces, so the
// first id given is the step down.
struct StepEvents {
    EventId down = 0;
    EventId up = 0;
};

// One half of a head: the COM transceiver or the NAV receiver.
struct RadioHalf {
    // Token of the BCD frequency register. Whole and hundredths are both decoded from this one
    // token.
    TokenId frequency = 0;
    // The two halves need different decoders because their registers run over different ranges.
    // 0x2345 is 123 through decode_com_whole, but decode_nav_whole would make it 110 + 0x13 = 129.
    // The hundredths need no such choice, as both halves use decode_bcd_hundredths.
    double (*decode_whole)(TokenId) = nullptr;
    std::int32_t* power = nullptr;
    FrequencyCache* cache = nullptr;
    // The whole-megahertz knob steps down only above the lowest and up only
    // below the highest; the hundredths wrap in the simulator.
    double lowest_whole = 0;
    // Both bounds can be reached but not passed, because turn_knob compares strictly: from 134 a
    // COM half may still step up to 135, and at 135 the step is refused.
    double highest_whole = 0;
    // The defaults of zero are not tested before sending, unlike off_event, so a set has to supply
    // all four step ids of each half.
    StepEvents whole_steps{};
    StepEvents hundredths_steps{};
    EventId off_event = 0;  // sent when the half is switched off; 0 for none
};

// The sets are constexpr and serve as template arguments, so anything that changes at run time
// (power, cache, sound) is kept outside and reached through pointers.
struct NavComSet {
    const char* name = nullptr;
    std::uint32_t background_image = 0;
    std::uint32_t gauge_help = 0;
    std::uint32_t window_help = 0;
    std::uint32_t knob_help = 0;
    RadioHalf com{};
    RadioHalf nav{};
    SoundSlot* click_sound = nullptr;
};

// Read only by their own heads; they read 1 until the head is installed.
std::int32_t com1_power = 1;
// Only the COM flags are defined here. set1 and set2 point their NAV halves at nav1_power and
// nav2_power, which come from the included headers, so a change to those is not local to this
// file.
std::int32_t com2_power = 1;

// There is one cache per half and set. They hold 0 until the first pre-update or knob click fills
// them.
FrequencyCache com1_frequency{};
FrequencyCache nav1_frequency{};
FrequencyCache com2_frequency{};
FrequencyCache nav2_frequency{};

// One slot per head, shared by its COM and NAV switches. nav_com_service installs it and releases
// it again, and the switches play it in between.
SoundSlot nav_com_1_sound{};
SoundSlot nav_com_2_sound{};

// These limits bound only the whole megahertz. The hundredths are stepped separately and without a
// test, so 135.95 can be reached with the whole part standing at 135.
constexpr double lowest_com_whole = 118;
constexpr double highest_com_whole = 135;
constexpr double lowest_nav_whole = 108;
constexpr double highest_nav_whole = 117;

// Static storage gives this object a constant address, which NavComHead and the callbacks need to
// take it as a reference template parameter. The COM half leaves off_event at 0, so switching it
// off tells the simulator nothing.
constexpr NavComSet set1{
    .name = "Pelmar_NAV_COM_1",
    .background_image = 4000,
    .gauge_help = 0xA700,
    .window_help = 0xA715,
    .knob_help = 0xA714,
    .com = {.frequency = 23, .decode_whole = decode_com_whole, .power = &com1_power,
            .cache = &com1_frequency, .lowest_whole = lowest_com_whole, .highest_whole = highest_com_whole,
            .whole_steps = {0x10064, 0x10065}, .hundredths_steps = {0x10066, 0x10067}},
    .nav = {.frequency = 24, .decode_whole = decode_nav_whole, .power = &nav1_power,
            .cache = &nav1_frequency, .lowest_whole = lowest_nav_whole, .highest_whole = highest_nav_whole,
            .whole_steps = {0x10068, 0x10069}, .hundredths_steps = {0x1006A, 0x1006B},
            .off_event = 0x10128},
    .click_sound = &nav_com_1_sound,
};

// The COM hundredths of set 2 step up with 0x10388; 0x10387 is not theirs.
constexpr NavComSet set2{
    .name = "Pelmar_NAV_COM_2",
    .background_image = 4010,
    .gauge_help = 0xA702,
    .window_help = 0xA717,
    .knob_help = 0xA716,
    .com = {.frequency = 870, .decode_whole = decode_com_whole, .power = &com2_power,
            .cache = &com2_frequency, .lowest_whole = lowest_com_whole, .highest_whole = highest_com_whole,
            .whole_steps = {0x10384, 0x10385}, .hundredths_steps = {0x10386, 0x10388}},
    .nav = {.frequency = 27, .decode_whole = decode_nav_whole, .power = &nav2_power,
            .cache = &nav2_frequency, .lowest_whole = lowest_nav_whole, .highest_whole = highest_nav_whole,
            .whole_steps = {0x1006C, 0x1006D}, .hundredths_steps = {0x1006E, 0x1006F},
            .off_event = 0x10129},
    .click_sound = &nav_com_2_sound,
};

// ---------------------------------------------------------------------------
// What both sets share

using Half = RadioHalf NavComSet::*;
// A pointer to member picks the half at compile time: set.*com is the COM half of whichever set a
// callback is instantiated for. One callback template thus serves all four halves.
constexpr Half com = &NavComSet::com;
constexpr Half nav = &NavComSet::nav;

// The list ends at the zero entry. The drums, window marks, ring and lamp of the half carry it;
// the knobs and the background are built without one.
const FailureRecord com_failures[] = {{21, 3}, {0, 0}};
const FailureRecord nav_failures[] = {{21, 3}, {0, 0}};

// The knob faces turn half a turn between the two rows.
NeedleRow nav_hundredths_knob_rows[] = {{{348, 99}, 0}, {{348, 153}, 50}};
// Each row pairs a point on the rim with a value. The points lie 27 pixels above and below the
// knob's centre, here (245, 126), so moving a knob means changing its rows, its element position
// and its mouse box together. Four megahertz make half a turn here, fifty hundredths on the other
// knob.
NeedleRow nav_whole_knob_rows[] = {{{245, 99}, 108}, {{245, 153}, 112}};
NeedleRow com_hundredths_knob_rows[] = {{{154, 99}, 0}, {{154, 153}, 50}};
NeedleRow com_whole_knob_rows[] = {{{54, 99}, 118}, {{54, 153}, 122}};

constexpr std::uint32_t digit_flags = 0x83;
constexpr std::uint32_t ring_flags = 0x3;
constexpr std::uint32_t lamp_flags = 0x7;
// The knob halves ask for both left-button events, while the power switches ask for left_click
// alone.
constexpr std::uint32_t knob_click = mouse_flags::left_click | mouse_flags::left_release;

// Drum images hold their digits stacked in cells of 26 pixels, 0 to 9 and 0
// again (4050, 4100), 0 and 1 (4060) or 0 to 3 (4090); each masked by the next id.
constexpr MovingImageElement drum(std::uint32_t image, Point position, const FailureRecord* failures,
                                  ElementHeader** next, double highest, ElementCallback digit) {
    // The value of highest has to match the last cell of the strip: 10 where a second 0 follows
    // the 9, 3 for the COM tens and 1 for the NAV tens. A wrong value would scale every digit on
    // that drum off its cell.
    return {
        .header = {.kind = ElementKind::moving_image, .image_id = image, .position = position,
                   .image_flags = digit_flags, .failures = failures, .children = next},
        .mask_id = image + 1,
        .y = {0, highest},
        .callback_y = digit,
    };
}

// Unlike the drums, an icon takes its flags from the caller, since window marks, rings and lamps
// each use a different set.
constexpr IconElement icon(std::uint32_t image, Point position, std::uint32_t flags,
                           const FailureRecord* failures, ElementHeader** next, ElementCallback value,
                           std::uint32_t image_count) {
    return {
        .header = {.kind = ElementKind::icon, .image_id = image, .position = position,
                   .image_flags = flags, .failures = failures, .children = next},
        .callback = value,
        .image_count = image_count,
    };
}

// Taking the table by reference to array lets the compiler deduce its length, so row_count cannot
// drift from the rows given. The pivot (27, 27) is the middle of the 54 by 54 face that the mouse
// boxes also cover.
template <std::size_t rows>
constexpr NeedleElement knob_face(Point position, NeedleRow (&table)[rows], ElementHeader** next,
                                  ElementCallback value) {
    return {
        .header = {.kind = ElementKind::needle, .image_id = 4020, .position = position,
                   .image_flags = digit_flags, .children = next},
        .pivot = {27, 27},
        .callback = value,
        .table = table,
        .row_count = rows,
        .max_degrees_per_tick = 0,
    };
}

// ---------------------------------------------------------------------------
// Element callbacks

enum class Digit { hundredths_units, hundredths_tens, whole_units, whole_tens };

// The cached frequency is split into one digit per drum. For 123.45 the four digits are 5, 4, 3
// and 2; the hundreds digit is a fixed picture, as both bands lie between 100 and 199.
template <const NavComSet& set, Half half, Digit digit>
double drum_digit(ElementHeader* element) {
    const RadioHalf& radio = set.*half;
    // The light has to be set on every call, not only when the power changes, because this call
    // also clears on_screen and so gets the drum redrawn.
    light_with_power(element, *radio.power);
    switch (digit) {
        case Digit::hundredths_units: return units_digit(radio.cache->hundredths);
        case Digit::hundredths_tens: return std::floor(radio.cache->hundredths / 10);
        case Digit::whole_units: return units_digit(radio.cache->whole);
        // For the COM range this gives 1 to 3 (118 to 135), for NAV 0 or 1 (108 to 117), which is
        // why the two tens drums use shorter strips than the units.
        case Digit::whole_tens: return tens_digit(radio.cache->whole);
    }
    // Not reached for the four enumerators; it gives the function a value on every path.
    return 0;
}

// The leading 1 and the decimal point light with the drums.
template <const NavComSet& set, Half half>
double window_mark(ElementHeader* element) {
    // Only the lighting changes here. The result stays 0, the index of the single image, so the
    // mark keeps its picture while the set is off.
    light_with_power(element, *(set.*half).power);
    return 0;
}

template <const NavComSet& set, Half half>
double power_ring(ElementHeader*) {
    // Any nonzero power counts as on and picks the second of the ring's two images.
    return *(set.*half).power != 0 ? 1 : 0;
}

template <const NavComSet& set, Half half>
double power_lamp(ElementHeader*) {
    // The lamp has a single image, index 0. While the half is off, -1 names no image, in contrast
    // to the ring, which has a picture for each state.
    return *(set.*half).power != 0 ? 0 : -1;
}

template <const NavComSet& set, Half half>
double whole_knob(ElementHeader*) {
    // The knob face follows the frequency read back, not the click. It turns only once the
    // simulator has taken the step and a later pre-update has decoded it.
    return (set.*half).cache->whole;
}

template <const NavComSet& set, Half half>
double hundredths_knob(ElementHeader*) {
    return (set.*half).cache->hundredths;
}

// ---------------------------------------------------------------------------
// Mouse functions

enum class Knob { whole, hundredths };
enum class Step { down, up };

// The click decodes the frequency afresh whatever the power, so the bound is
// tested against what the simulator holds now, not against the last frame.
template <const NavComSet& set, Half half, Knob knob, Step step>
std::int32_t turn_knob(MousePoint*, std::uint32_t) {
    // The record is const, but the cache and power behind its pointers are not, so this reference
    // is enough to update them.
    const RadioHalf& radio = set.*half;
    bool within_bounds = true;
    // The hundredths events are the starting choice, and within_bounds stays true for them, so a
    // hundredths click is held back only by the power.
    StepEvents events = radio.hundredths_steps;
    if (knob == Knob::whole) {
        radio.cache->whole = radio.decode_whole(radio.frequency);
        // At 135 MHz the COM register 0x3500 decodes to 130 + 5, 135 < 135 is false and no step up
        // is sent. A step down from there passes, since 135 > 118.
        within_bounds = step == Step::up ? radio.cache->whole < radio.highest_whole
                                         : radio.cache->whole > radio.lowest_whole;
        events = radio.whole_steps;
    } else {
        radio.cache->hundredths = decode_bcd_hundredths(radio.frequency);
    }
    // The power is tested last, after the decode, so a click on a half that is off still refreshes
    // its cache but sends nothing.
    if (within_bounds && *radio.power != 0) trigger_key_event(step == Step::up ? events.up : events.down, 0);
    return 0;
}

template <const NavComSet& set, Half half>
std::int32_t switch_off(MousePoint*, std::uint32_t) {
    const RadioHalf& radio = set.*half;
    // A second click on a half already off ends here, so it neither sounds again nor repeats the
    // off event.
    if (*radio.power == 0) return 0;
    *radio.power = 0;
    sound_slot_click(*set.click_sound);
    // The test for 0 matters for the COM halves, which have no off event. switch_on has no
    // counterpart: it changes only the flag and plays the click.
    if (radio.off_event != 0) trigger_key_event(radio.off_event, 0);
    return 0;
}

template <const NavComSet& set, Half half>
std::int32_t switch_on(MousePoint*, std::uint32_t) {
    const RadioHalf& radio = set.*half;
    if (*radio.power != 0) return 0;
    *radio.power = 1;
    sound_slot_click(*set.click_sound);
    return 0;
}

// ---------------------------------------------------------------------------
// Gauge callback

void refresh(const RadioHalf& radio) {
    // Both parts are decoded whatever the power, so a half that is off keeps following the
    // simulator and shows the right frequency when it is switched on.
    radio.cache->whole = radio.decode_whole(radio.frequency);
    radio.cache->hundredths = decode_bcd_hundredths(radio.frequency);
}

// Installing a head switches both halves off; the NAV receiver's identifier
// is told once.
template <const NavComSet& set>
void nav_com_service(GaugeHeader*, std::uint32_t message, std::uintptr_t extra) {
    switch (message) {
        case message::pre_install:
            *set.com.power = 0;
            *set.nav.power = 0;
            // The flags are written directly and the event sent here instead of calling
            // switch_off, which would return early with the power already 0 and would otherwise
            // play a sound slot not yet installed. There is no test for 0, so each set needs a NAV
            // off event.
            trigger_key_event(set.nav.off_event, 0);
            sound_slot_install(*set.click_sound, click_wave, extra);
            break;
        case message::pre_update:
            // This fills the caches that the drum and knob callbacks read; they never read the
            // frequency token themselves.
            refresh(set.com);
            refresh(set.nav);
            break;
        case message::pre_kill:
            // Pairs with the install above. The power flags and the cached frequencies are left as
            // they stand.
            sound_slot_release(*set.click_sound);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// The head

template <const NavComSet& set>
struct NavComHead {
    // Each element's list holds the next one; defined after the elements.
    static ElementHeader* next[20][2];

    // The elements are constinit but not const, because light_with_power changes their image_flags
    // while the gauge runs. As static members of a template they exist once per set, so lighting
    // one head leaves the other alone.
    static constinit inline StaticElement background{
        .header = {.kind = ElementKind::static_image, .image_id = set.background_image,
                   .image_flags = ring_flags, .children = next[0]},
    };
    // The elements form one chain: the element stored in next[n] takes next[n + 1] as its
    // children. Inserting one means renumbering the elements behind it, enlarging next and adding
    // its pair at the same place in the definition below.
    static constinit inline MovingImageElement com_hundredths_units =
        drum(4100, {129, 41}, com_failures, next[1], 10, drum_digit<set, com, Digit::hundredths_units>);
    static constinit inline MovingImageElement com_hundredths_tens =
        drum(4050, {115, 41}, com_failures, next[2], 10, drum_digit<set, com, Digit::hundredths_tens>);
    static constinit inline IconElement com_decimal_point =
        icon(4080, {107, 41}, digit_flags, com_failures, next[3], window_mark<set, com>, 1);
    static constinit inline MovingImageElement com_whole_units =
        drum(4050, {93, 41}, com_failures, next[4], 10, drum_digit<set, com, Digit::whole_units>);
    // This strip has only the digits 0 to 3, so the scale ends at 3.
    static constinit inline MovingImageElement com_whole_tens =
        drum(4090, {79, 41}, com_failures, next[5], 3, drum_digit<set, com, Digit::whole_tens>);
    static constinit inline IconElement com_leading_one =
        icon(4070, {65, 41}, digit_flags, com_failures, next[6], window_mark<set, com>, 1);
    static constinit inline MovingImageElement nav_hundredths_units =
        drum(4050, {317, 41}, nav_failures, next[7], 10, drum_digit<set, nav, Digit::hundredths_units>);
    static constinit inline MovingImageElement nav_hundredths_tens =
        drum(4050, {303, 41}, nav_failures, next[8], 10, drum_digit<set, nav, Digit::hundredths_tens>);
    static constinit inline IconElement nav_decimal_point =
        icon(4080, {295, 41}, digit_flags, nav_failures, next[9], window_mark<set, nav>, 1);
    static constinit inline MovingImageElement nav_whole_units =
        drum(4050, {281, 41}, nav_failures, next[10], 10, drum_digit<set, nav, Digit::whole_units>);
    // The same place on the NAV side needs only 0 and 1, as its whole megahertz end at 117.
    static constinit inline MovingImageElement nav_whole_tens =
        drum(4060, {267, 41}, nav_failures, next[11], 1, drum_digit<set, nav, Digit::whole_tens>);
    static constinit inline IconElement nav_leading_one =
        icon(4070, {253, 41}, digit_flags, nav_failures, next[12], window_mark<set, nav>, 1);
    static constinit inline IconElement nav_power_ring =
        icon(4030, {215, 90}, ring_flags, nav_failures, next[13], power_ring<set, nav>, 2);
    static constinit inline NeedleElement nav_hundredths_knob =
        knob_face({348, 126}, nav_hundredths_knob_rows, next[14], hundredths_knob<set, nav>);
    static constinit inline NeedleElement nav_whole_knob =
        knob_face({245, 126}, nav_whole_knob_rows, next[15], whole_knob<set, nav>);
    static constinit inline IconElement com_power_ring =
        icon(4030, {24, 90}, ring_flags, com_failures, next[16], power_ring<set, com>, 2);
    static constinit inline NeedleElement com_hundredths_knob =
        knob_face({154, 126}, com_hundredths_knob_rows, next[17], hundredths_knob<set, com>);
    static constinit inline NeedleElement com_whole_knob =
        knob_face({54, 126}, com_whole_knob_rows, next[18], whole_knob<set, com>);
    static constinit inline IconElement nav_power_lamp =
        icon(4040, {291, 156}, lamp_flags, nav_failures, next[19], power_lamp<set, nav>, 1);
    // End of the chain, hence nullptr in place of a further list.
    static constinit inline IconElement com_power_lamp =
        icon(4040, {98, 156}, lamp_flags, com_failures, nullptr, power_lamp<set, com>, 1);

    // Child boxes count from the corner of their parent: a knob's left half starts at 0 and steps
    // down, its right half starts at 27 and steps up. The four power switches at the end sit
    // directly in the outermost parent, so their boxes are in gauge coordinates. Each parent needs
    // its own end_of_parent, or the boxes after it would be nested inside it.
    static constinit inline MouseRect mouse[] = {
        {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = set.gauge_help},

        {.kind = MouseRectKind::parent, .box = {65, 41, 78, 26}, .help_id = set.window_help},
        {.kind = MouseRectKind::end_of_parent},
        {.kind = MouseRectKind::parent, .box = {253, 41, 78, 26}, .help_id = set.window_help},
        {.kind = MouseRectKind::end_of_parent},

        {.kind = MouseRectKind::parent, .box = {27, 99, 54, 54}, .help_id = set.knob_help},
        {.kind = MouseRectKind::child, .box = {0, 0, 27, 54}, .cursor = cursor::down_arrow,
         .flags = knob_click, .function = turn_knob<set, com, Knob::whole, Step::down>},
        {.kind = MouseRectKind::child, .box = {27, 0, 27, 54}, .cursor = cursor::up_arrow,
         .flags = knob_click, .function = turn_knob<set, com, Knob::whole, Step::up>},
        {.kind = MouseRectKind::end_of_parent},

        {.kind = MouseRectKind::parent, .box = {127, 99, 54, 54}, .help_id = set.knob_help},
        {.kind = MouseRectKind::child, .box = {0, 0, 27, 54}, .cursor = cursor::down_arrow,
         .flags = knob_click, .function = turn_knob<set, com, Knob::hundredths, Step::down>},
        {.kind = MouseRectKind::child, .box = {27, 0, 27, 54}, .cursor = cursor::up_arrow,
         .flags = knob_click, .function = turn_knob<set, com, Knob::hundredths, Step::up>},
        {.kind = MouseRectKind::end_of_parent},

        {.kind = MouseRectKind::parent, .box = {218, 99, 54, 54}, .help_id = set.knob_help},
        {.kind = MouseRectKind::child, .box = {0, 0, 27, 54}, .cursor = cursor::down_arrow,
         .flags = knob_click, .function = turn_knob<set, nav, Knob::whole, Step::down>},
        {.kind = MouseRectKind::child, .box = {27, 0, 27, 54}, .cursor = cursor::up_arrow,
         .flags = knob_click, .function = turn_knob<set, nav, Knob::whole, Step::up>},
        {.kind = MouseRectKind::end_of_parent},

        {.kind = MouseRectKind::parent, .box = {321, 99, 54, 54}, .help_id = set.knob_help},
        {.kind = MouseRectKind::child, .box = {0, 0, 27, 54}, .cursor = cursor::down_arrow,
         .flags = knob_click, .function = turn_knob<set, nav, Knob::hundredths, Step::down>},
        {.kind = MouseRectKind::child, .box = {27, 0, 27, 54}, .cursor = cursor::up_arrow,
         .flags = knob_click, .function = turn_knob<set, nav, Knob::hundredths, Step::up>},
        {.kind = MouseRectKind::end_of_parent},

        {.kind = MouseRectKind::child, .box = {8, 84, 30, 15}, .cursor = cursor::hand,
         .flags = mouse_flags::left_click, .function = switch_off<set, com>},
        {.kind = MouseRectKind::child, .box = {42, 78, 30, 15}, .cursor = cursor::hand,
         .flags = mouse_flags::left_click, .function = switch_on<set, com>},
        {.kind = MouseRectKind::child, .box = {199, 84, 30, 15}, .cursor = cursor::hand,
         .flags = mouse_flags::left_click, .function = switch_off<set, nav>},
        {.kind = MouseRectKind::child, .box = {232, 78, 30, 15}, .cursor = cursor::hand,
         .flags = mouse_flags::left_click, .function = switch_on<set, nav>},

        {.kind = MouseRectKind::end_of_parent},
        {.kind = MouseRectKind::end},
    };

    // The header is returned by value but holds only addresses of static members and of the
    // service function, so the copy stays valid for the whole run.
    static constexpr GaugeHeader header() {
        return {
            .version = header_version_800,
            .name = set.name,
            .root = &background.header,
            .size_mm = 100,
            .mouse_rects = mouse,
            .callback = nav_com_service<set>,
        };
    }
};

// The elements hold addresses into this array and the array holds addresses of the elements.
// constinit makes the compiler resolve that circle before any code runs, so no initialization
// order is involved. The pairs follow the chain order, and the nullptr ends each one-element list.
template <const NavComSet& set>
constinit ElementHeader* NavComHead<set>::next[20][2] = {
    {&com_hundredths_units.header, nullptr}, {&com_hundredths_tens.header, nullptr},
    {&com_decimal_point.header, nullptr},    {&com_whole_units.header, nullptr},
    {&com_whole_tens.header, nullptr},       {&com_leading_one.header, nullptr},
    {&nav_hundredths_units.header, nullptr}, {&nav_hundredths_tens.header, nullptr},
    {&nav_decimal_point.header, nullptr},    {&nav_whole_units.header, nullptr},
    {&nav_whole_tens.header, nullptr},       {&nav_leading_one.header, nullptr},
    {&nav_power_ring.header, nullptr},       {&nav_hundredths_knob.header, nullptr},
    {&nav_whole_knob.header, nullptr},       {&com_power_ring.header, nullptr},
    {&com_hundredths_knob.header, nullptr},  {&com_whole_knob.header, nullptr},
    {&nav_power_lamp.header, nullptr},       {&com_power_lamp.header, nullptr},
};

}  // namespace

// These two definitions instantiate everything above for each set: its own elements, callbacks and
// mouse table. A further head would need another NavComSet with its own caches, power flags and
// sound slot.
GaugeHeader nav_com_1_gauge = NavComHead<set1>::header();
GaugeHeader nav_com_2_gauge = NavComHead<set2>::header();

}  // namespace pelmar
