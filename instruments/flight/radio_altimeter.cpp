// Radio altimeter: height pointer, decision-height marker, setting knob and
// decision-height lamp, with spoken height callouts; and its power switch.
#include <iterator>

#include "host/gauge.h"
#include "host/module.h"
#include "instruments/flight/radio_altimeter.h"
#include "instruments/frame/gauges.h"
#include "instruments/frame/module_state.h"
#include "instruments/frame/params.h"
#include "instruments/sound/sound_player.h"

namespace pelmar {

using namespace host;

namespace {

// Shows radio height and decision height from tokens in metres, and speaks callouts as the
// aircraft descends through set heights. The host drives it through radalt_service: sounds are
// loaded at installation, the height history is primed on connection, crossings are checked before
// each update, and everything is released at the end. The switch gauge flips radio_altimeter_on,
// which the pointer, flag, lamp and callouts all read. The callout state exists once per module,
// so the latest installed altimeter owns it.
constexpr TokenId radio_height_m = 614;
constexpr TokenId decision_height_m = 615;
constexpr TokenId decision_height_lamp = 616;
constexpr TokenId radio_altimeter_failure = 279;
constexpr TokenId on_ground = 60;
constexpr TokenId vertical_speed_m_per_s_256 = 65;
constexpr TokenId bus_voltage = 755;

constexpr EventId decision_height_up = 0x10311;
constexpr EventId decision_height_down = 0x10312;

constexpr double feet_per_metre = 3.28084;
// Heights are compared in metres, as the tokens deliver them; the feet in the remarks are only for
// reading.
constexpr double highest_decision_height = 761.9999756160008;  // 2500 ft
constexpr double fine_step_below = 91.4399970739201;           // 300 ft
constexpr double callout_voltage = 20;
constexpr std::int32_t callout_volume = -500;
constexpr std::uint32_t minimums_wave = 1470;
constexpr double minimums_rate = 50;

// The vertical speed is smoothed by a first-order filter of weight 0.1.
constexpr double smoothing_keep = 0.9;
// Derived from the other weight so that the two add up to 1; otherwise a steady vertical speed
// would settle at a wrong value.
constexpr double smoothing_take = 1 - smoothing_keep;

}  // namespace

// Callout state: module-wide, zero at load but for the table itself.
std::int32_t callouts_enabled = 0;
// Height at the last update, in metres. Together with the present height it forms the interval in
// which a crossing is looked for.
double previous_radio_height = 0;
double smoothed_vertical_speed = 0;  // feet per minute
std::int32_t callout_count = fixed_callout_count;
std::uintptr_t callout_module_handle = 0;
platform::WindowHandle callout_window = nullptr;
platform::SoundDevice* callout_device = nullptr;

// Heights are in metres and run from 2500 ft down to 10 ft; rates are the least descent in feet
// per minute. The order matters: the search stops at the first callout played, so if one update
// passes several heights the highest one is spoken.
CalloutEntry callouts[fixed_callout_count] = {
    {.height = 761.9999756160008, .rate = 100, .wave_id = 1340, .volume = callout_volume},
    {.height = 304.79999024640034, .rate = 100, .wave_id = 1350, .volume = callout_volume},
    {.height = 152.39999512320017, .rate = 50, .wave_id = 1360, .volume = callout_volume},
    {.height = 121.91999609856012, .rate = 50, .wave_id = 1370, .volume = callout_volume},
    {.height = 91.4399970739201, .rate = 50, .wave_id = 1380, .volume = callout_volume},
    {.height = 60.95999804928006, .rate = 50, .wave_id = 1400, .volume = callout_volume},
    {.height = 30.47999902464003, .rate = 50, .wave_id = 1410, .volume = callout_volume},
    {.height = 15.239999512320015, .rate = 10, .wave_id = 1420, .volume = callout_volume},
    {.height = 12.191999609856012, .rate = 10, .wave_id = 1430, .volume = callout_volume},
    {.height = 9.143999707392009, .rate = 10, .wave_id = 1440, .volume = callout_volume},
    {.height = 6.095999804928006, .rate = 10, .wave_id = 1450, .volume = callout_volume},
    {.height = 3.047999902464003, .rate = 10, .wave_id = 1460, .volume = callout_volume},
};

// Its height follows the decision height, copied in on every update.
CalloutEntry minimums_callout{.height = 0, .rate = minimums_rate, .wave_id = minimums_wave,
                              .volume = callout_volume};

// Plays the entry if its height was crossed downwards since the last update, at a sufficient rate
// of descent, and it is not already sounding. Returns true only when it started the sound, which
// tells the caller to stop searching.
bool try_callout(CalloutEntry& entry, double previous_height, double height, double vertical_speed) {
    // An entry whose WAVE never loaded has no buffer and stays silent.
    if (entry.buffer == nullptr) return false;
    // Both ends count, so a height met exactly is not missed. From 31 m to 30 m the 30.48 m entry
    // matches; in a climb the interval is empty. Written as a negated condition, the test also
    // rejects a reading that is not a number.
    if (!(entry.height >= height && entry.height <= previous_height)) return false;
    // With a rate of 100, a descent of 80 ft/min stays silent and one of 100 speaks. This also
    // keeps an aircraft resting exactly at a callout height quiet.
    if (!(vertical_speed <= -entry.rate)) return false;
    if (sound_is_playing(&entry.buffer)) return false;
    play_sound(&entry.buffer, 0);
    return true;
}

namespace {

// The fixed entries in use: the callout count, never beyond the table.
std::int32_t fixed_entries_in_use() {
    // The count is a variable separate from the table, so it is clamped at both ends before it
    // bounds a loop over the array.
    if (callout_count < 0) return 0;
    if (callout_count > fixed_callout_count) return fixed_callout_count;
    return callout_count;
}

// The device and the module handle must be set before this is called. The volume comes second
// because it is applied to the buffer that loading creates.
bool load_callout(CalloutEntry& entry) {
    if (load_wave_resource(&callout_device, &entry.buffer, entry.wave_id, callout_module_handle) == 0)
        return false;
    set_sound_volume(&entry.buffer, entry.volume);
    return true;
}

// Callouts are off unless the gauge's parameter text has an s entry with the number 1; a missing
// entry or another number leaves them off.
bool parameters_enable_callouts(const char* parameters) {
    const char* hit = find_param(parameters, 's');
    return hit != nullptr && param_number(hit + 1) == 1;
}

// Declared early because install_callouts uses it before its definition.
void release_callouts();

void install_callouts(GaugeHeader* gauge, std::uintptr_t module_handle) {
    // The callout state is module-wide: a second radio altimeter takes it
    // over, and what the first one set up is released rather than lost.
    release_callouts();
    // Decided after the release, so an altimeter installed without callouts also silences those of
    // an earlier one.
    callouts_enabled = parameters_enable_callouts(gauge->parameters) ? 1 : 0;
    if (callouts_enabled == 0) return;
    callout_module_handle = module_handle;
    callout_window = find_simulator_window();
    // A failure here or below simply ends the installation. Entries not yet loaded have no buffer
    // and are passed over by try_callout, while those already loaded keep working.
    if (create_sound_device(callout_window, &callout_device) == 0) return;
    // The minimums sound is loaded first, so if it fails none of the fixed callouts are loaded
    // either.
    if (!load_callout(minimums_callout)) return;
    for (std::int32_t i = 0; i < fixed_entries_in_use(); ++i)
        if (!load_callout(callouts[i])) return;
}

// Runs in two parts: the height history, the decision height and the filter are always brought up
// to date, and only then is it decided whether anything may be spoken.
void update_callouts() {
    const double previous_height = previous_radio_height;
    const double height = read_token(radio_height_m);
    // Stored before the early returns. Otherwise, switching the altimeter on after a long descent
    // would compare with an old height and speak a callout passed long ago.
    previous_radio_height = height;
    minimums_callout.height = read_token(decision_height_m);
    // The token counts 256 units per metre per second: -1280 is -5 m/s, which gives about -984
    // ft/min.
    const double vertical_speed_fpm = read_token(vertical_speed_m_per_s_256) / 256 * feet_per_metre * 60;
    // Damps short jumps in the rate. Starting from 0 with a steady -1000 ft/min, the result goes
    // -100, -190, -271 and so on, so a callout may wait several updates for its rate.
    smoothed_vertical_speed = vertical_speed_fpm * smoothing_take + smoothing_keep * smoothed_vertical_speed;

    if (radio_altimeter_on == 0 || callouts_enabled == 0) return;
    // Speech needs at least 20 V; a voltage that is not a number also fails the negated test.
    if (!(read_token(bus_voltage) >= callout_voltage)) return;
    // Minimums come first, so they win when a fixed height is crossed in the same update. At most
    // one callout starts per update, and the one that lost is not made up for, because the height
    // history has moved on.
    if (try_callout(minimums_callout, previous_height, height, smoothed_vertical_speed)) return;
    for (std::int32_t i = 0; i < fixed_entries_in_use(); ++i)
        if (try_callout(callouts[i], previous_height, height, smoothed_vertical_speed)) return;
}

void release_callouts() {
    // Covers the whole table and not just the entries in use, so a changed callout count leaves no
    // buffer behind. The buffers are released before the device that created them.
    for (CalloutEntry& entry : callouts) release_sound_buffer(&entry.buffer);
    release_sound_buffer(&minimums_callout.buffer);
    release_sound_device(&callout_device);
}

}  // namespace

void radalt_service(GaugeHeader* gauge, std::uint32_t message, std::uintptr_t extra) {
    switch (message) {
    // For this message the extra argument is the module handle, from which the WAVE resources are
    // loaded.
    case message::pre_install:
        install_callouts(gauge, extra);
        break;
    case message::connect_to_window:
        callout_count = fixed_callout_count;
        // Starts the history at the present height. A stale value of 800 m followed by a reading
        // of 20 m would look like a descent through all the heights between them.
        previous_radio_height = read_token(radio_height_m);
        break;
    case message::pre_update:
        update_callouts();
        break;
    case message::pre_kill:
        release_callouts();
        break;
    default:
        break;
    }
}

namespace {

// --- Radio_Altimeter ------------------------------------------------------

const FailureRecord pointer_failures[] = {{20, 2}, {0, 0}};
const FailureRecord lamp_failures[] = {{20, 3}, {0, 0}};

// Declared ahead because the element and mouse tables below name these functions, while their
// bodies come after the tables.
double radalt_warning_flag(ElementHeader* element);
double radalt_pointer(ElementHeader* element);
double radalt_dh_lamp(ElementHeader* element);
double dh_knob_angle(ElementHeader* element);
std::int32_t dh_down(MousePoint* point, std::uint32_t flags);
std::int32_t dh_up(MousePoint* point, std::uint32_t flags);

// -1, 0, 100, 300, 500, 1000, 2000, 2500 and 99999 ft: the pointer stops at 2500 ft.
NeedleRow height_table[] = {
    {{152, 40}, -0.3047999902},  {{152, 40}, 0},           {{277, 150}, 30.47999902},
    {{152, 276}, 91.43999707},   {{61, 227}, 152.3999951}, {{35, 150}, 304.7999902},
    {{75, 58}, 609.5999805},     {{94, 50}, 761.9999756},  {{94, 50}, 30479.69422},
};
// Must match height_table row for row, or the marker and the pointer would stand at different
// places for the same height.
NeedleRow marker_table[] = {
    {{152, 40}, -0.3047999902},  {{152, 40}, 0},           {{277, 150}, 30.47999902},
    {{152, 276}, 91.43999707},   {{61, 227}, 152.3999951}, {{35, 150}, 304.7999902},
    {{75, 58}, 609.5999805},     {{94, 50}, 761.9999756},  {{94, 50}, 30479.69422},
};

// Each element is the child of the one before, so the height pointer is the
// first child of the root's first child.
NeedleElement knob_index{
    .header = {.kind = ElementKind::needle, .image_id = 2150, .position = {277, 33},
               .image_flags = 0x83},
    .pivot = {33, 33},
    .source = {.id = decision_height_m},
    .callback = dh_knob_angle,
};

ElementHeader* dh_lamp_children[] = {&knob_index.header, nullptr};

// Two images, so the callback's 0 or 1 selects the dark or the lit one.
IconElement dh_lamp{
    .header = {.kind = ElementKind::icon, .image_id = 2130, .position = {17, 253},
               .image_flags = 0x7, .failures = lamp_failures, .children = dh_lamp_children},
    .source = {.id = decision_height_lamp},
    .callback = radalt_dh_lamp,
    .image_count = 2,
    .scale = 0,
};

ElementHeader* glass_children[] = {&dh_lamp.header, nullptr};

StaticElement glass{.header = {.kind = ElementKind::static_image, .image_id = 2160,
                               .image_flags = 0x3, .children = glass_children}};

ElementHeader* marker_children[] = {&glass.header, nullptr};

NeedleElement decision_height_marker{
    .header = {.kind = ElementKind::needle, .image_id = 2120, .position = {152, 150},
               .image_flags = 0x4083, .children = marker_children},
    .pivot = {0, 8},
    .source = {.id = decision_height_m},
    .table = marker_table,
    .row_count = std::size(marker_table),
};

// The marker is a child of the pointer and so is drawn after it.
ElementHeader* pointer_children[] = {&decision_height_marker.header, nullptr};

NeedleElement height_pointer{
    .header = {.kind = ElementKind::needle, .image_id = 2110, .position = {152, 150},
               .image_flags = 0x4083, .failures = pointer_failures, .children = pointer_children},
    .pivot = {14, 14},
    .source = {.id = radio_height_m},
    .callback = radalt_pointer,
    .table = height_table,
    .row_count = std::size(height_table),
};

// find_height_pointer depends on this nesting: the dial's first child is the flag, and the flag's
// first child is the pointer. Putting another element in front would break the knob's rotation.
ElementHeader* warning_flag_children[] = {&height_pointer.header, nullptr};

IconElement warning_flag{
    .header = {.kind = ElementKind::icon, .image_id = 2140, .position = {177, 40},
               .image_flags = 0x4083, .children = warning_flag_children},
    .source = {.id = radio_altimeter_failure},
    .callback = radalt_warning_flag,
    .image_count = 1,
};

ElementHeader* dial_children[] = {&warning_flag.header, nullptr};

StaticElement dial{.header = {.kind = ElementKind::static_image, .image_id = 2100,
                              .image_flags = 0x4003, .children = dial_children}};

constexpr std::uint32_t knob_flags = mouse_flags::left_click | mouse_flags::left_release;

// The two halves meet at x 277, the knob's centre: left lowers, right raises.
MouseRect radalt_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .help_id = 0xAA14},
    {.kind = MouseRectKind::child, .box = {244, 0, 33, 66}, .cursor = cursor::down_arrow,
     .flags = knob_flags, .function = dh_down},
    {.kind = MouseRectKind::child, .box = {277, 0, 33, 66}, .cursor = cursor::up_arrow,
     .flags = knob_flags, .function = dh_up},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// The failure token is shifted by one to make an image number: 0 becomes -1 and hides the flag, 1
// becomes 0 and shows it. With the power off the flag always shows.
double radalt_warning_flag(ElementHeader* element) {
    if (radio_altimeter_on == 0) return 0;
    return element_as<IconElement>(element)->source.value - 1;
}

double radalt_pointer(ElementHeader* element) {
    // Without power the pointer rests at the zero mark.
    if (radio_altimeter_on == 0) return 0;
    return element_as<NeedleElement>(element)->source.value;
}

double radalt_dh_lamp(ElementHeader* element) {
    // Dark without power and on the ground, where the height is below any decision height and the
    // lamp would otherwise burn.
    if (radio_altimeter_on == 0 || read_token(on_ground) == 1) return 0;
    return element_as<IconElement>(element)->source.value;
}

// The height pointer of the instance the element belongs to, or null.
NeedleElement* find_height_pointer(ElementHeader* element) {
    // Starts from the element's own gauge, so the lookup stays within that gauge's tree. Each link
    // is checked before it is followed, and a missing one gives null.
    if (element->gauge == nullptr) return nullptr;
    ElementHeader* root = element->gauge->root;
    if (root == nullptr || root->children == nullptr || root->children[0] == nullptr) return nullptr;
    ElementHeader* first = root->children[0];
    if (first->children == nullptr || first->children[0] == nullptr) return nullptr;
    ElementHeader* pointer = first->children[0];
    // Checks the kind before the cast, because a different element read as a needle would yield a
    // meaningless table pointer.
    if (pointer->kind != ElementKind::needle) return nullptr;
    return element_as<NeedleElement>(pointer);
}

// The knob index turns twenty times as fast as the decision-height marker.
double dh_knob_angle(ElementHeader* element) {
    // Looks up the decision height in the height pointer's table, which has the same rows as the
    // marker's. A quarter turn of the marker, at 100 ft, therefore turns the knob 20 quarters, or
    // five full turns. With no pointer found the knob stays at 0.
    const NeedleElement* pointer = find_height_pointer(element);
    if (pointer == nullptr) return 0;
    return 20 * needle_table_angle(pointer->table, pointer->row_count,
                                   element_as<NeedleElement>(element)->source.value);
}

// Computes the parameter sent with the key event: 1 below 300 ft, 0 from there up.
double fine_step_value(double decision_height) { return decision_height < fine_step_below ? 1 : 0; }

std::int32_t dh_down(MousePoint*, std::uint32_t) {
    const double decision_height = read_token(decision_height_m);
    // At zero or below no event is sent, so the knob cannot ask for a negative height.
    if (decision_height <= 0) return 0;
    trigger_key_event_value(decision_height_down, fine_step_value(decision_height));
    return 0;
}

std::int32_t dh_up(MousePoint*, std::uint32_t) {
    const double decision_height = read_token(decision_height_m);
    // The upper stop at 2500 ft, where the dial ends as well.
    if (decision_height >= highest_decision_height) return 0;
    trigger_key_event_value(decision_height_up, fine_step_value(decision_height));
    return 0;
}

// --- Radio_Altimeter_Switch -----------------------------------------------

SoundSlot switch_sound{};

double radio_altimeter_switch_position(ElementHeader*) { return radio_altimeter_on != 0 ? 1 : 0; }

// Writes strictly 0 or 1, whatever nonzero value was there before. The altimeter reads the
// variable on its next update, so no message passes between the two gauges.
std::int32_t radio_altimeter_switch_click(MousePoint*, std::uint32_t) {
    sound_slot_click(switch_sound);
    radio_altimeter_on = radio_altimeter_on != 0 ? 0 : 1;
    return 0;
}

IconElement switch_lever{
    .header = {.kind = ElementKind::icon, .image_id = 1330, .image_flags = 0x3},
    .callback = radio_altimeter_switch_position,
    .image_count = 2,
};

ElementHeader* switch_plate_children[] = {&switch_lever.header, nullptr};

StaticElement switch_plate{.header = {.kind = ElementKind::static_image, .image_id = 1320,
                                      .image_flags = 0x3, .children = switch_plate_children}};

MouseRect switch_mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}},
    {.kind = MouseRectKind::child, .box = {0, 0, 32, 46}, .cursor = cursor::hand,
     .flags = mouse_flags::left_click, .function = radio_altimeter_switch_click},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

}  // namespace

// Finds the table segment for a value and interpolates its angle linearly; beyond the ends it
// continues the line of the end segment. The table may rise or fall. A null or empty table gives
// 0, and a single row gives its own angle.
double needle_table_angle(const NeedleRow* table, std::uint32_t row_count, double value) {
    if (table == nullptr || row_count == 0) return 0;
    if (row_count == 1) return table[0].angle;
    const std::uint32_t last = row_count - 1;
    const double first_value = table[0].value;
    const double last_value = table[last].value;
    // Sorting the end values lets one range test serve both rising and falling tables.
    const double low = first_value < last_value ? first_value : last_value;
    const double high = first_value < last_value ? last_value : first_value;

    std::uint32_t segment = 0;
    if (value <= low || value >= high) {
        // Outside the table or on an end row: the end segment nearer the value,
        // the last one on a tie. Told by the side the value lies on rather than
        // by subtracting, which rounds to a tie for values far out.
        const bool nearer_last = value >= high ? last_value >= first_value : last_value <= first_value;
        // With two rows last is 1, so both choices give segment 0; the early returns above ensure
        // that last - 1 cannot wrap below zero.
        segment = nearer_last ? last - 1 : 0;
    } else {
        // A value strictly between the end values must lie between some two neighbours, so a
        // segment is found even if the rows are not in order. The first match wins. A value that
        // is not a number matches nothing and keeps segment 0.
        for (std::uint32_t i = 0; i < last; ++i) {
            const double a = table[i].value;
            const double b = table[i + 1].value;
            if ((a <= value && value <= b) || (b <= value && value <= a)) {
                segment = i;
                break;
            }
        }
    }
    const NeedleRow& from = table[segment];
    const NeedleRow& to = table[segment + 1];
    // Two rows of one value give no direction to interpolate in, and two rows
    // pointing one way give that angle (the weighted sum below only rounds to
    // it, and cancels to nonsense for values far beyond the table).
    if (from.value == to.value || from.angle == to.angle) return from.angle;
    // Weights each angle by the distance to the opposite row. Between value 0 at angle 10 and
    // value 50 at angle 60, a value of 20 gives (-30 * 10 + -20 * 60) / -50 = 30. A value of 60
    // gives 70, continuing the line.
    return ((value - to.value) * from.angle + (from.value - value) * to.angle) / (from.value - to.value);
}

// The service callback is what makes the callouts run; without it the dial would still draw but
// stay silent.
GaugeHeader radio_altimeter_gauge{
    .version = header_version_800,
    .name = "Radio_Altimeter",
    .root = &dial.header,
    .size_mm = 90,
    .mouse_rects = radalt_mouse,
    .callback = radalt_service,
};

// The click sound's slot is passed as a template argument, so this service and
// radio_altimeter_switch_click work on the same slot.
GaugeHeader radio_altimeter_switch_gauge{
    .version = header_version_800,
    .name = "Radio_Altimeter_Switch",
    .root = &switch_plate.header,
    .size_mm = 30,
    .mouse_rects = switch_mouse,
    .callback = click_sound_service<switch_sound>,
};

}  // namespace pelmar
