// The altimeter setting: the knob steps the setting by one millibar.
#include "panelhost/sim/aircraft_model.h"

namespace panelhost {

namespace {
constexpr host::TokenId altimeter_setting_mb = 75;
constexpr host::EventId setting_increase = 0x1015B;
constexpr host::EventId setting_decrease = 0x1015C;
constexpr double lowest_setting = 940;
constexpr double highest_setting = 1080;
}  // namespace

bool apply_air_data_event(const KeyEvent& event, Variables& variables) {
    if (event.id != setting_increase && event.id != setting_decrease) return false;
    // A setting that was never set starts from the standard 1013.25 mb, so the first click gives
    // 1014.25 or 1012.25.
    if (!variables.is_set(altimeter_setting_mb)) variables.set(altimeter_setting_mb, 1013.25);
    // The sum is clamped: at 1080 another increase leaves 1080, where a wrap would jump to 940.
    step_token(variables, altimeter_setting_mb, event.id == setting_increase ? 1.0 : -1.0,
               lowest_setting, highest_setting);
    return true;
}

}  // namespace panelhost
