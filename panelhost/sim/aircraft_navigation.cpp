// Navigation settings: the heading marker, the selected course and the
// distance-measuring source, as the compass instruments and the autopilot
// panel's knobs set them.
#include <cmath>

#include "panelhost/sim/aircraft_model.h"

namespace panelhost {

namespace {
constexpr host::TokenId selected_course = 45;
constexpr host::TokenId selected_dme = 355;
constexpr host::TokenId selected_heading = 855;
constexpr host::TokenId autopilot_heading = 107;  // the heading bug the autopilot follows

constexpr host::EventId set_selected_course = 0x100B4;
constexpr host::EventId select_dme1 = 0x100FB;
constexpr host::EventId select_dme2 = 0x100FC;
constexpr host::EventId heading_marker_up = 0x10157;
constexpr host::EventId heading_marker_down = 0x10158;
constexpr host::EventId set_selected_heading = 0x101FA;
constexpr host::EventId course_up = 0x1007F;
constexpr host::EventId course_down = 0x1007E;

// The simulator keeps headings and courses within 0..359.
double whole_degrees(double degrees) {
    const double wrapped = std::fmod(degrees, 360.0);
    return wrapped < 0 ? wrapped + 360.0 : wrapped;
}

// One degree from the whole degree the setting stands at.
void step_degrees(Variables& variables, host::TokenId token, double step) {
    variables.set(token, whole_degrees(std::trunc(variables.get(token)) + step));
}
}  // namespace

bool apply_navigation_event(const KeyEvent& event, Variables& variables) {
    switch (event.id) {
    case set_selected_heading:
        variables.set(selected_heading, whole_degrees(event.value));
        return true;
    case set_selected_course:
        variables.set(selected_course, whole_degrees(event.value));
        return true;
    case heading_marker_up:
        step_degrees(variables, selected_heading, 1);
        step_degrees(variables, autopilot_heading, 1);
        return true;
    case heading_marker_down:
        step_degrees(variables, selected_heading, -1);
        step_degrees(variables, autopilot_heading, -1);
        return true;
    case course_up:
        step_degrees(variables, selected_course, 1);
        return true;
    case course_down:
        step_degrees(variables, selected_course, -1);
        return true;
    case select_dme1:
        variables.set(selected_dme, 1);
        return true;
    case select_dme2:
        variables.set(selected_dme, 2);
        return true;
    default:
        return false;
    }
}

}  // namespace panelhost
