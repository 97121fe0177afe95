/*
 * Gathers the recipe groups of the separate artwork sources into one list by calling each group's
 * function once; a new group joins only when its call is added here.
 */
#include "instruments/art/recipe_groups.h"

namespace art {

std::vector<RecipeGroup> all_recipe_groups() {
    return {toggle_and_plate_art(), air_data_art(),      attitude_art(),     hsi_art(),
            radio_altimeter_art(),  bearing_art(),       small_indicator_art(), nav_com_art(),
            adf_xpdr_art(),         electrical_art(),    light_switch_art(),    fuel_art(), engine_art(),
            autopilot_selector_art(), autopilot_lights_art(), flight_controls_art(), engine_controls_art(),
            traffic_art()};
}

}  // namespace art
