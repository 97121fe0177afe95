// The engines and the lever quadrant: the start, fuel valve, fuel pump,
// centre lever and flap events act on their tokens at once; the engines then
// run over time.
//
// A start engages the starter, which turns the engine up towards 25 % N2.
// With the fuel valve open the engine lights at 12 % and accelerates to idle
// (62 % at the idle stop, more with the throttle forward); the starter drops
// out at 50 %, or at 25 % when the engine has not lit. Closing the fuel valve
// cuts the fuel and the engine spools down to a stop. Oil pressure follows
// N2 and the exhaust gas temperature follows the fire with a lag.
//
// An engine runs in the model only from its first start or fuel-valve event
// on; until then a scenario holds its tokens exactly as it sets them.
#include <algorithm>
#include <cmath>

#include "panelhost/sim/aircraft_model.h"

namespace panelhost {

namespace {

struct EngineTokens {
    host::TokenId throttle;      // fraction, 0 idle, 1 full, negative in reverse
    host::TokenId centre_lever;  // fraction
    host::TokenId fuel_pump;     // 0 or 1
    host::TokenId starter;       // 1 while the starter turns the engine
    host::TokenId n2;            // percent
    host::TokenId fuel_valve;    // non-zero = open
    host::TokenId exhaust_gas;   // degrees Rankine
    host::TokenId oil_pressure;  // pounds per square foot
    host::EventId start;
    host::EventId toggle_fuel_valve;
    host::EventId fuel_pump_set;    // value 16384 on, 0 off
    host::EventId throttle_back;    // one step back, into reverse below idle
    host::EventId centre_lever_set; // value 0..16384
};

constexpr EngineTokens engine_tokens[EngineSpool::engine_count] = {
    {558, 559, 560, 563, 625, 895, 567, 562, 0x102FC, 0x103BE, 0x1017F, 0x101AE, 0x10183},
    {568, 569, 570, 573, 644, 896, 577, 572, 0x102FD, 0x103BF, 0x10180, 0x101B3, 0x10184},
};

constexpr host::TokenId flap_lever_position = 328;  // 0 to 16383
constexpr host::TokenId flap_position = 330;
constexpr host::EventId flaps_up_one = 0x100DF;
constexpr host::EventId flaps_down_one = 0x100DE;
constexpr double flap_full_travel = 16383;
constexpr int flap_detents = 3;  // detents 0..3

constexpr double event_full_travel = 16384;
constexpr double throttle_step_back = 0.1;
constexpr double reverse_stop = -0.25;

// N2 in percent, rates in percent per second.
constexpr double motoring_limit = 25;      // what the starter alone reaches
constexpr double light_off = 12;           // the fuel lights from here with the starter turning
constexpr double self_sustaining = 40;     // above this the engine keeps burning without the starter
constexpr double starter_cut_out = 50;
constexpr double idle_n2 = 62;
constexpr double full_power_n2 = 104;
constexpr double starter_rate = 2.0;
constexpr double light_up_rate = 3.5;      // lit, below idle
constexpr double power_rate = 10.0;        // lit, above idle, either way
constexpr double spool_down_rate = 4.0;

constexpr double oil_psf_per_percent = 0.7 * 144;  // 70 psi at 100 %
constexpr double ambient_rankine = 518.67;         // 15 degrees Celsius
constexpr double fire_rankine_per_percent = 11.0;  // above ambient while burning
constexpr double exhaust_lag_s = 3.0;

double finite_or_zero(double value) { return std::isfinite(value) ? value : 0.0; }

bool apply_flap_event(const KeyEvent& event, Variables& variables) {
    if (event.id != flaps_up_one && event.id != flaps_down_one) return false;
    const double per_detent = flap_full_travel / flap_detents;
    const double now = std::round(finite_or_zero(variables.get(flap_lever_position)) / per_detent);
    const double next = std::clamp(now + (event.id == flaps_down_one ? 1 : -1), 0.0, double(flap_detents));
    // No flap travel time: the flaps follow the lever at once.
    variables.set(flap_lever_position, next * per_detent);
    variables.set(flap_position, next * per_detent);
    return true;
}

}  // namespace

bool apply_engine_event(const KeyEvent& event, Variables& variables) {
    for (const EngineTokens& engine : engine_tokens) {
        if (event.id == engine.start) {
            variables.set(engine.starter, 1);
        } else if (event.id == engine.toggle_fuel_valve) {
            toggle_token(variables, engine.fuel_valve);
        } else if (event.id == engine.fuel_pump_set) {
            variables.set(engine.fuel_pump, event.value > 0 ? 1 : 0);
        } else if (event.id == engine.throttle_back) {
            const double lever = finite_or_zero(variables.get(engine.throttle));
            variables.set(engine.throttle, std::max(lever - throttle_step_back, std::min(lever, reverse_stop)));
        } else if (event.id == engine.centre_lever_set) {
            variables.set(engine.centre_lever, std::clamp(event.value / event_full_travel, 0.0, 1.0));
        } else {
            continue;
        }
        return true;
    }
    return apply_flap_event(event, variables);
}

void EngineSpool::note(const KeyEvent& event) {
    for (int n = 0; n < engine_count; ++n)
        if (event.id == engine_tokens[n].start || event.id == engine_tokens[n].toggle_fuel_valve)
            taken_over_[n] = true;
}

void EngineSpool::advance(Variables& variables, double seconds) {
    for (int n = 0; n < engine_count; ++n) {
        if (!taken_over_[n]) continue;
        const EngineTokens& engine = engine_tokens[n];
        double n2 = finite_or_zero(variables.get(engine.n2));
        bool starter = variables.get(engine.starter) != 0.0;
        const bool fuel = variables.get(engine.fuel_valve) != 0.0;
        const bool burning = fuel && (n2 >= self_sustaining || (starter && n2 >= light_off));
        const double throttle = std::clamp(finite_or_zero(variables.get(engine.throttle)), 0.0, 1.0);

        double target = 0;
        double rate_up = 0;
        double rate_down = spool_down_rate;
        if (burning) {
            target = idle_n2 + (full_power_n2 - idle_n2) * throttle;
            rate_up = n2 < idle_n2 ? light_up_rate : power_rate;
            rate_down = power_rate;
        } else if (starter) {
            target = motoring_limit;
            rate_up = starter_rate;
        }
        n2 = n2 < target ? std::min(target, n2 + rate_up * seconds) : std::max(target, n2 - rate_down * seconds);
        if (starter && (n2 >= starter_cut_out || (!burning && n2 >= motoring_limit))) starter = false;

        // A cold engine is at the outside temperature.
        const double exhaust = std::max(finite_or_zero(variables.get(engine.exhaust_gas)), ambient_rankine);
        const double exhaust_target = ambient_rankine + (burning ? fire_rankine_per_percent * n2 : 0.0);
        variables.set(engine.n2, n2);
        variables.set(engine.starter, starter ? 1 : 0);
        variables.set(engine.oil_pressure, n2 * oil_psf_per_percent);
        variables.set(engine.exhaust_gas,
                      exhaust + (exhaust_target - exhaust) * std::min(1.0, seconds / exhaust_lag_s));
    }
}

}  // namespace panelhost
