// The artwork recipes of Pelmar_Instr, one group per gauge group.
#pragma once

#include "art/recipes.h"

namespace art {

RecipeGroup toggle_and_plate_art();      // panel-window toggles and registration plate
RecipeGroup air_data_art();              // airspeed, altimeter, vertical speed
RecipeGroup attitude_art();              // attitude director, standby horizon, turn ball
RecipeGroup hsi_art();                   // horizontal situation indicator
RecipeGroup radio_altimeter_art();       // radio altimeter and its switch
RecipeGroup bearing_art();               // RMI and homing indicator
RecipeGroup small_indicator_art();       // marker lamps, OAT, clock, annunciator
RecipeGroup nav_com_art();               // NAV/COM heads and source switches
RecipeGroup adf_xpdr_art();              // ADF and transponder
RecipeGroup electrical_art();            // electrical switches, lamps, voltmeters
RecipeGroup light_switch_art();          // light switches
RecipeGroup fuel_art();                   // fuel flow, quantity, temperature, fuel used
RecipeGroup flight_controls_art();        // flaps, gear, hydraulics, brakes, pitch trim
RecipeGroup engine_art();                // engine instruments and lamps
RecipeGroup autopilot_selector_art();     // autopilot and flight-director selector
RecipeGroup autopilot_lights_art();       // autopilot light panel and manual autopilot
RecipeGroup engine_controls_art();        // start panel, lever quadrant, shut-down
RecipeGroup traffic_art();               // traffic display


}  // namespace art
