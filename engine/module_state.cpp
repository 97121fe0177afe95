/*
 * Defines the zero-initialised storage behind the shared lighting and fuel-counter variables.
 */
#include "engine/module_state.h"

namespace engine {

double panel_lit = 0;

double fuel_reference_1 = 0, fuel_reference_2 = 0;
double fuel_quantity_1 = 0, fuel_quantity_2 = 0;
double fuel_reset_done_1 = 0, fuel_reset_done_2 = 0;

}  // namespace engine
