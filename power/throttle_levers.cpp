// The throttle quadrant "throttle.levers": two power levers, two condition
// levers with four detents, the flap lever, a small lever on the left and the
// gate lever. Each lever is a stack of moving images (the lever and three
// perspective variants of its head) that share one pair of callbacks, so a
// stack smooths its drawn position once for every element it draws; the
// gauge callback shows the head that suits the lever's position.
#include "family/element_chain.h"
#include "family/failures.h"
#include "host/module.h"
#include "power/gauges.h"
#include "power/module_state.h"

namespace power {

// Module-wide state written here.
double condition_state_1 = 1, condition_state_2 = 1;
// The drawn positions start at 0 and are moved toward their targets by the vertical callbacks.
// select_lever_heads reads these smoothed values rather than the target detents, so a head changes
// when the drawn lever passes a limit.
double condition_shown_1 = 0, condition_shown_2 = 0;
double power_shown_1 = 0, power_shown_2 = 0;
// Each value is written in two steps: the horizontal callback stores the raw token reading, then
// the vertical callback multiplies it by 100 in place. condition_lever later tests it against
// zero.
double mixture_percent_1 = 0, mixture_percent_2 = 0;
// Kept in the units of the flap token, not in percent, which is why the flap ranges and the head
// limit are in the thousands.
double flap_shown = 0;
// Written from two sides: a click sets it at once, and gate_lever sets it again from the tokens
// when the gate is drawn.
double gate_state = 0;

namespace {

using namespace host;

// Token 60 as condition lever 1 last read it, for the invisible string.
std::int32_t lever_text_value = 0;

constexpr TokenId power_lever_1 = 558, power_lever_2 = 568;  // fraction of full travel
constexpr TokenId mixture_lever_1 = 560, mixture_lever_2 = 570;
constexpr TokenId lever_text_token = 60;
constexpr TokenId flap_lever = 328;
constexpr TokenId left_lever = 323;
constexpr TokenId gate_token = 165;

constexpr EventId throttle_1_set = 0x1011C, throttle_2_set = 0x1011D;
constexpr EventId propeller_1_set = 0x10183, propeller_2_set = 0x10184;
constexpr EventId mixture_1_set = 0x1017F, mixture_2_set = 0x10180;
constexpr EventId flaps_decrease = 0x100DF, flaps_increase = 0x100DE;
constexpr EventId left_lever_event = 0x100D8;
constexpr EventId gate_set = 0x100ED;

// The ends are the values detent_position gives for states 0 and 3, so a new end detent needs a
// matching range here.
constexpr Range condition_travel{100, -65};
constexpr Range power_travel{100, -23};
// The flap lever and its heads are driven by the same flap_shown but over different ranges. A
// value of 10000 is 40 percent of the lever's range and about 59 percent of the heads' range.
constexpr Range flap_travel{0, 25000};
constexpr Range flap_head_travel{0, 17000};
constexpr Range left_lever_travel{0, 70000};

constexpr std::uint32_t lever_flags = 0x3;
constexpr std::uint32_t head_flags = 0x40000003;  // heads start hidden

// For elements whose horizontal callback has nothing to read. The power levers and condition lever
// 1 also return 0 there, but use the call to fetch a token.
double no_horizontal_move(ElementHeader*) { return 0; }

// ---- power levers: close 10 percent of the gap to the lever position per call ----------------

double smoothed_power(double& drawn, double& mixture_percent, TokenId lever) {
    const double position = read_token(lever);
    // Scales in place what the horizontal callback has just stored, so that callback has to run
    // before each vertical one. Two vertical calls in a row would multiply by 100 twice: 0.5 would
    // become 50 and then 5000.
    mixture_percent *= 100;
    const double raw = position * 100;
    // Keeps nine tenths of the remaining gap. With the lever at 0.8 and drawn at 0, raw is 80 and
    // successive calls give 8, 15.2 and 21.68. The step depends on the number of calls, not on
    // elapsed time.
    drawn = raw - 0.9 * (raw - drawn);
    return drawn;
}

// Returns no movement; the call serves to refresh the mixture reading that power_1_vertical scales
// and the condition lever's mouse handler tests.
double power_1_horizontal(ElementHeader*) {
    mixture_percent_1 = read_token(mixture_lever_1);
    return 0;
}
double power_1_vertical(ElementHeader*) { return smoothed_power(power_shown_1, mixture_percent_1, power_lever_1); }

// The same pairing for lever 2: this reading must be fresh before power_2_vertical scales it.
double power_2_horizontal(ElementHeader*) {
    mixture_percent_2 = read_token(mixture_lever_2);
    return 0;
}
double power_2_vertical(ElementHeader*) { return smoothed_power(power_shown_2, mixture_percent_2, power_lever_2); }

// ---- condition levers: close 30 percent of the gap to the detent per call -------------------

double detent_position(double state) {
    // States count from the top detent down: 0, 1, 2 and 3 give 100, 50, 0 and -65. State 2 has no
    // test of its own and takes the final return, as would any other value. Comparing doubles with
    // == works because the states assigned here are small whole numbers.
    if (state == 0) return 100;
    if (state == 1) return 50;
    if (state == 3) return -65;
    return 0;
}

double smoothed_condition(double& drawn, double state) {
    const double target = detent_position(state);
    // Moving from detent 0 to detent 1 takes the drawn value from 100 to 85, 74.5, 67.15, 62.005
    // and then about 58.4. The fifth call is thus the first below the limit of 60, where the
    // middle head replaces the forward one.
    drawn = target - 0.7 * (target - drawn);
    return drawn;
}

double condition_1_horizontal(ElementHeader*) {
    // Hands the token to lever_text through lever_text_value; the string element does not read it
    // itself.
    lever_text_value = to_int32(read_token(lever_text_token));
    return 0;
}
double condition_1_vertical(ElementHeader*) { return smoothed_condition(condition_shown_1, condition_state_1); }
double condition_2_vertical(ElementHeader*) { return smoothed_condition(condition_shown_2, condition_state_2); }

// ---- flap lever, left lever, gate -----------------------------------------------------------

double flap_vertical(ElementHeader*) {
    // Averages the token with the last drawn value, which halves the gap per call: with the token
    // at 20000 and a start of 0 it gives 10000, 15000, 17500. The lever and both its heads use
    // this callback, so they advance one shared value.
    flap_shown = (read_token(flap_lever) + flap_shown) * 0.5;
    return flap_shown;
}

// The token is returned unsmoothed, so this lever jumps straight to a new reading.
double left_lever_vertical(ElementHeader*) { return read_token(left_lever); }

// Both tokens above 5000 close the gate, either below opens it; exactly 5000 leaves it.
double gate_lever(ElementHeader* element) {
    const double gate = read_token(gate_token);
    // The second condition comes from the element's own source, id 130 in the gate element below,
    // while the first is read by token id. Changing the source there changes this test.
    const double source = element_as<IconElement>(element)->source.value;
    if (gate > 5000 && source > 5000) gate_state = 1;
    if (gate < 5000 || source < 5000) gate_state = 0;
    return gate_state;
}

// Formats the value condition_1_horizontal last stored and ignores the element's own sources. If
// the string is handled before that callback, it shows the previous reading.
double lever_text(ElementHeader* element) {
    format_element_text(element_as<StringElement>(element), "%3d", lever_text_value);
    return lever_text_value;
}

// Builds one layer of a lever stack. The mask is taken to be the resource right after the image,
// so 18480 is paired with 18481. The children pointer is stored as given, so the list it points to
// must live as long as the element.
constexpr MovingImageElement lever_image(std::uint32_t image, Point position, std::uint32_t flags, Range travel,
                                         ElementCallback horizontal, ElementCallback vertical,
                                         ElementHeader** children) {
    return {
        .header = {.kind = ElementKind::moving_image, .image_id = image, .position = position,
                   .image_flags = flags, .failures = family::failures_20_0, .children = children},
        .mask_id = image + 1,
        .y = travel,
        .callback_x = horizontal,
        .callback_y = vertical,
    };
}

// ---- head selection --------------------------------------------------------------------------

// A lever's three heads by depth: forward (above the high limit), middle, back.
struct HeadStack {
    // These numbers are depths in the element chain, counted from the root as 0, not image ids.
    // The limits are in the units of the drawn value passed to select_head.
    std::uint32_t forward, middle, back;
    double low, high;
};

// The depths follow the order of the chain in Quadrant: power lever 1 itself sits at depth 13 and
// its heads at 14 to 16. Adding, removing or reordering a chain element shifts every depth after
// it, and these tables and the flap depths must change with it.
constexpr HeadStack power_1_heads{14, 15, 16, 40, 80};
constexpr HeadStack power_2_heads{10, 11, 12, 40, 80};
// With limits of 20 and 60, a lever at rest shows the forward head in state 0 (100), the middle
// head in state 1 (50) and the back head in states 2 and 3 (0 and -65).
constexpr HeadStack condition_1_heads{6, 7, 8, 20, 60};
constexpr HeadStack condition_2_heads{2, 3, 4, 20, 60};
constexpr std::uint32_t flap_head_forward = 18, flap_head_back = 19;
constexpr double flap_head_limit = 10000;

// Takes all three depths so that exactly one head of the stack is left showing, whichever was
// visible before.
void show_only(ElementHeader* root, std::uint32_t show, std::uint32_t hide_1, std::uint32_t hide_2) {
    family::show_chain_element(root, show);
    family::hide_chain_element(root, hide_1);
    family::hide_chain_element(root, hide_2);
}

// Strict comparisons: a value exactly on a limit leaves the heads as they are.
void select_head(ElementHeader* root, const HeadStack& heads, double value) {
    // The three tests exclude each other, so at most one show_only call runs. Power at 39 picks
    // the back head, 41 the middle one and 81 the forward one.
    if (value < heads.low) show_only(root, heads.back, heads.middle, heads.forward);
    if (value > heads.low && value < heads.high) show_only(root, heads.middle, heads.back, heads.forward);
    if (value > heads.high) show_only(root, heads.forward, heads.back, heads.middle);
}

// Runs on the pre-update message and works from the drawn values the element callbacks left
// behind. It is also what first reveals a head, because the heads are created hidden.
void select_lever_heads(GaugeHeader* gauge, std::uint32_t message, std::uintptr_t) {
    if (message != message::pre_update || gauge == nullptr) return;
    ElementHeader* root = gauge->root;
    // The flap lever has two heads and one limit, so it does not use select_head. Exactly 10000
    // matches neither test and keeps the current head.
    if (flap_shown < flap_head_limit) {
        family::show_chain_element(root, flap_head_back);
        family::hide_chain_element(root, flap_head_forward);
    }
    if (flap_shown > flap_head_limit) {
        family::show_chain_element(root, flap_head_forward);
        family::hide_chain_element(root, flap_head_back);
    }
    select_head(root, power_1_heads, power_shown_1);
    select_head(root, power_2_heads, power_shown_2);
    select_head(root, condition_1_heads, condition_shown_1);
    select_head(root, condition_2_heads, condition_shown_2);
}

// ---- mouse -----------------------------------------------------------------------------------

// 100 at the top of the lever's rectangle, 0 at y = 175, negative below.
double lever_position(const MousePoint* point) { return 100 - point->y / 1.75; }

std::int32_t power_lever(const MousePoint* point, EventId throttle_set) {
    // Maps the top of the rectangle to 16384 and y = 87.5 to 8192. Below y = 175 the value turns
    // negative and is passed on without clamping: the bottom edge at y = 280 is position -60, or
    // -9830.4. The arithmetic is in double because lever_position returns a double.
    trigger_key_event_value(throttle_set, 16384 * lever_position(point) / 100);
    return 0;
}

std::int32_t power_lever_1_drag(MousePoint* point, std::uint32_t) { return power_lever(point, throttle_1_set); }
std::int32_t power_lever_2_drag(MousePoint* point, std::uint32_t) { return power_lever(point, throttle_2_set); }

// Turns a drag into one of four detents. The state is updated here at once, and the vertical
// callbacks then ease the drawn lever toward it. The mixture percentage comes from the last time
// the power lever was drawn, so it can lag behind an event just sent.
std::int32_t condition_lever(const MousePoint* point, double& state, double mixture_percent, EventId propeller_set,
                             EventId mixture_set) {
    const double position = lever_position(point);
    // The bands meet without gap or overlap: y up to 35 is state 0, up to 122.5 state 1, up to
    // 192.5 state 2, and anything lower state 3.
    if (position >= 80) state = 0;
    if (position < 80 && position >= 30) state = 1;
    if (position < 30 && position >= -10) {
        state = 2;
        // Sent on each drag call inside this band, not just on entering it.
        trigger_key_event(propeller_set, -16384);
    }
    // The lowest detent sets the mixture to 0. In the other three, a mixture of exactly 0 is
    // raised to 10, while a nonzero mixture is left alone. Dragging up from state 3 to state 2 can
    // therefore send both the propeller and the mixture event in one call.
    if (position < -10) {
        state = 3;
        trigger_key_event(mixture_set, 0);
    } else if (mixture_percent == 0) {
        trigger_key_event(mixture_set, 10);
    }
    return 0;
}

std::int32_t condition_lever_1_drag(MousePoint* point, std::uint32_t) {
    // Lever 1 is tied to the mixture reading taken by power lever 1's callbacks; lever 2 below
    // pairs with power lever 2 in the same way.
    return condition_lever(point, condition_state_1, mixture_percent_1, propeller_1_set, mixture_1_set);
}
std::int32_t condition_lever_2_drag(MousePoint* point, std::uint32_t) {
    return condition_lever(point, condition_state_2, mixture_percent_2, propeller_2_set, mixture_2_set);
}

// Sends one event per click and leaves flap_shown alone; the drawn lever follows once the flap
// token changes.
std::int32_t flap_left_arrow(MousePoint*, std::uint32_t) {
    trigger_key_event(flaps_decrease, 0);
    return 0;
}
std::int32_t flap_right_arrow(MousePoint*, std::uint32_t) {
    trigger_key_event(flaps_increase, 0);
    return 0;
}
std::int32_t left_lever_click(MousePoint*, std::uint32_t) {
    trigger_key_event(left_lever_event, 0);
    return 0;
}

std::int32_t gate_lever_click(MousePoint*, std::uint32_t) {
    // Toggles from the state last drawn or clicked. The two event values, 16000 and 100, lie on
    // either side of the 5000 threshold in gate_lever. The new state is provisional: the next
    // gate_lever call overwrites it if its tokens say otherwise.
    if (gate_state == 0) {
        gate_state = 1;
        trigger_key_event(gate_set, 16000);
    } else {
        gate_state = 0;
        trigger_key_event(gate_set, 100);
    }
    return 0;
}

// ---- the element tree ------------------------------------------------------------------------

// One chain, depth by depth (each element names the next as its first child),
// and the invisible string as the root's second child.
struct Quadrant {
    // The initialisers here take addresses of members declared further down. That is allowed
    // because the addresses are fixed before those members are initialised; nothing is read
    // through them at this point.
    StaticElement quadrant{.header = {.kind = ElementKind::static_image, .image_id = 17488, .image_flags = 0x1,
                                      .failures = family::no_failures, .children = quadrant_next}};
    // The chain hangs from the first slot, and the depth numbers count along it. Putting the
    // string first would make those depths refer to the wrong elements. The null ends the list.
    ElementHeader* quadrant_next[3] = {&condition_2_lever.header, &lever_string.header, nullptr};

    // Depths 1 to 4. The lever and its heads share travel and callbacks, so they move together;
    // the heads share one position because one at a time is shown.
    MovingImageElement condition_2_lever = lever_image(18480, {265, 100}, lever_flags, condition_travel,
                                                       no_horizontal_move, condition_2_vertical, next[0]);
    MovingImageElement condition_2_forward = lever_image(18464, {265, 35}, head_flags, condition_travel,
                                                         no_horizontal_move, condition_2_vertical, next[1]);
    MovingImageElement condition_2_middle = lever_image(18448, {265, 35}, head_flags, condition_travel,
                                                        no_horizontal_move, condition_2_vertical, next[2]);
    MovingImageElement condition_2_back = lever_image(18432, {265, 35}, head_flags, condition_travel,
                                                      no_horizontal_move, condition_2_vertical, next[3]);

    // Depths 5 to 8. This stack's horizontal callback differs from that of condition lever 2
    // because it also fetches the token for the string.
    MovingImageElement condition_1_lever = lever_image(18304, {231, 100}, lever_flags, condition_travel,
                                                       condition_1_horizontal, condition_1_vertical, next[4]);
    MovingImageElement condition_1_forward = lever_image(18288, {221, 35}, head_flags, condition_travel,
                                                         condition_1_horizontal, condition_1_vertical, next[5]);
    MovingImageElement condition_1_middle = lever_image(18272, {221, 35}, head_flags, condition_travel,
                                                        condition_1_horizontal, condition_1_vertical, next[6]);
    MovingImageElement condition_1_back = lever_image(18256, {221, 35}, head_flags, condition_travel,
                                                      condition_1_horizontal, condition_1_vertical, next[7]);

    // Depths 9 to 12. The horizontal and vertical callbacks belong together here: giving a layer
    // the vertical one without its partner would scale an old mixture value again.
    MovingImageElement power_2_lever = lever_image(17968, {151, 90}, lever_flags, power_travel, power_2_horizontal,
                                                   power_2_vertical, next[8]);
    MovingImageElement power_2_forward = lever_image(17952, {136, 35}, head_flags, power_travel, power_2_horizontal,
                                                     power_2_vertical, next[9]);
    MovingImageElement power_2_middle = lever_image(17936, {136, 35}, head_flags, power_travel, power_2_horizontal,
                                                    power_2_vertical, next[10]);
    MovingImageElement power_2_back = lever_image(17920, {136, 35}, head_flags, power_travel, power_2_horizontal,
                                                  power_2_vertical, next[11]);

    // Depths 13 to 16, with the same callback pairing as the other power lever.
    MovingImageElement power_1_lever = lever_image(17712, {87, 90}, lever_flags, power_travel, power_1_horizontal,
                                                   power_1_vertical, next[12]);
    MovingImageElement power_1_forward = lever_image(17696, {67, 35}, head_flags, power_travel, power_1_horizontal,
                                                     power_1_vertical, next[13]);
    MovingImageElement power_1_middle = lever_image(17680, {67, 35}, head_flags, power_travel, power_1_horizontal,
                                                    power_1_vertical, next[14]);
    MovingImageElement power_1_back = lever_image(17664, {67, 35}, head_flags, power_travel, power_1_horizontal,
                                                  power_1_vertical, next[15]);

    // Depths 17 to 19. The member name hides the token constant flap_lever inside this struct;
    // flap_vertical stands outside it and still reads the token.
    MovingImageElement flap_lever = lever_image(18560, {333, 75}, lever_flags, flap_travel, no_horizontal_move,
                                                flap_vertical, next[16]);
    MovingImageElement flap_forward = lever_image(18544, {310, 40}, head_flags, flap_head_travel,
                                                  no_horizontal_move, flap_vertical, next[17]);
    MovingImageElement flap_back = lever_image(18528, {310, 40}, head_flags, flap_head_travel, no_horizontal_move,
                                               flap_vertical, next[18]);

    // Depth 20, the last moving image; its child list leads to the gate.
    MovingImageElement small_lever = lever_image(18576, {-12, 30}, lever_flags, left_lever_travel, no_horizontal_move,
                                                 left_lever_vertical, next[19]);

    // Depth 21 and the end of the chain, so it has no child list. The two images match the values
    // 0 and 1 that gate_lever returns.
    IconElement gate{
        .header = {.kind = ElementKind::icon, .image_id = 18688, .position = {105, 335}, .image_flags = 0x3,
                   .failures = family::failures_20_0},
        .source = {.id = 130},
        .callback = gate_lever,
        .switch_type = 3,
        .image_count = 2,
        .scale = 0,
    };

    // next[n] is the child list of depth n + 1.
    ElementHeader* next[20][2] = {
        {&condition_2_forward.header, nullptr}, {&condition_2_middle.header, nullptr},
        {&condition_2_back.header, nullptr},    {&condition_1_lever.header, nullptr},
        {&condition_1_forward.header, nullptr}, {&condition_1_middle.header, nullptr},
        {&condition_1_back.header, nullptr},    {&power_2_lever.header, nullptr},
        {&power_2_forward.header, nullptr},     {&power_2_middle.header, nullptr},
        {&power_2_back.header, nullptr},        {&power_1_lever.header, nullptr},
        {&power_1_forward.header, nullptr},     {&power_1_middle.header, nullptr},
        {&power_1_back.header, nullptr},        {&flap_lever.header, nullptr},
        {&flap_forward.header, nullptr},        {&flap_back.header, nullptr},
        {&small_lever.header, nullptr},         {&gate.header, nullptr},
    };

    // Never visible: it shows token 60 as condition lever 1 read it.
    StringElement lever_string{
        .header = {.kind = ElementKind::string, .position = {0, 0}, .image_flags = 0x7,
                   .failures = family::failures_20_0},
        .sources = {{.id = 560}, {.id = 335}, {.id = 10}},
        .callback = lever_text,
        .size = {0, 0},
        .text_colour = 0x0D71F5,
        .background_colour = 0x000000,
        .highlight_colour = 0x5C5C5C,
        .font = "Quartz",
        .weight = 400,
        .charset = 1,
        .draw_flags = 0x25,
        .max_length = 3,
    };

    // A flat list that encodes nesting: the first parent encloses the rest and is closed by the
    // end_of_parent just before the end entry. Each parent added needs its own end_of_parent, and
    // the array size must grow with it. The 280-high drag areas let lever_position reach -60,
    // below the -10 needed for the lowest condition detent.
    MouseRect mouse[25] = {
        {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}},
        {.kind = MouseRectKind::parent, .box = {67, 60, 60, 280}, .help_id = 0xAB6C},
        {.kind = MouseRectKind::child, .box = {0, 0, 60, 280}, .cursor = cursor::hand,
         .flags = mouse_flags::left_drag, .function = power_lever_1_drag},
        {.kind = MouseRectKind::end_of_parent},
        {.kind = MouseRectKind::parent, .box = {136, 60, 50, 280}, .help_id = 0xAB6C},
        {.kind = MouseRectKind::child, .box = {0, 0, 50, 280}, .cursor = cursor::hand,
         .flags = mouse_flags::left_drag, .function = power_lever_2_drag},
        {.kind = MouseRectKind::end_of_parent},
        {.kind = MouseRectKind::parent, .box = {221, 40, 40, 300}, .help_id = 0xAB6A},
        {.kind = MouseRectKind::child, .box = {0, 0, 40, 280}, .cursor = cursor::hand,
         .flags = mouse_flags::left_drag, .function = condition_lever_1_drag},
        {.kind = MouseRectKind::end_of_parent},
        {.kind = MouseRectKind::parent, .box = {265, 60, 40, 280}, .help_id = 0xAB6A},
        {.kind = MouseRectKind::child, .box = {0, 0, 40, 280}, .cursor = cursor::hand,
         .flags = mouse_flags::left_drag, .function = condition_lever_2_drag},
        {.kind = MouseRectKind::end_of_parent},
        {.kind = MouseRectKind::parent, .box = {305, 60, 60, 200}, .help_id = 0xAB7D},
        {.kind = MouseRectKind::child, .box = {0, 0, 60, 60}, .cursor = cursor::left_arrow,
         .flags = mouse_flags::left_click, .function = flap_left_arrow},
        {.kind = MouseRectKind::child, .box = {0, 140, 60, 60}, .cursor = cursor::right_arrow,
         .flags = mouse_flags::left_click, .function = flap_right_arrow},
        {.kind = MouseRectKind::end_of_parent},
        {.kind = MouseRectKind::parent, .box = {25, 100, 45, 100}, .help_id = 0xAB51},
        {.kind = MouseRectKind::child, .box = {0, 0, 20, 100}, .cursor = cursor::hand,
         .flags = mouse_flags::left_click, .function = left_lever_click},
        {.kind = MouseRectKind::end_of_parent},
        {.kind = MouseRectKind::parent, .box = {100, 330, 160, 290}, .help_id = 0xAB6B},
        {.kind = MouseRectKind::child, .box = {0, 0, 60, 60}, .cursor = cursor::hand,
         .flags = mouse_flags::left_click, .function = gate_lever_click},
        {.kind = MouseRectKind::end_of_parent},
        {.kind = MouseRectKind::end_of_parent},
        {.kind = MouseRectKind::end},
    };
};

// The one instance must stay where it is. Its elements point to each other and to its child lists,
// so a copied Quadrant would still point into the original.
Quadrant quadrant;

}  // namespace

// Joins the root of the tree, the mouse list and the head selection. Without select_lever_heads
// registered here the lever heads would stay hidden.
GaugeHeader throttle_levers_gauge =
    power_gauge_header("throttle.levers", &quadrant.quadrant.header, quadrant.mouse, select_lever_heads);

}  // namespace power
