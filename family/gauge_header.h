// Version-700 gauge headers of the family. Every header of a module names the
// same seven element-list routines, and each of them forwards to the host
// operation of the same purpose with the root element of the gauge the
// module's Linkage names first, whichever header the host reached it through.
// (The panel host walks version-700 trees itself and never calls them.)
#pragma once

#include <cstdint>

#include "host/gauge.h"
#include "host/module.h"

namespace family {

template <host::GaugeHeader& first_gauge>
struct ElementListRoutines {
    static void query() { host::element_list_query(first_gauge.root); }
    static void install(std::uintptr_t parameter) { host::element_list_install(first_gauge.root, parameter); }
    static void initialize() { host::element_list_initialize(first_gauge.root); }
    static void update() { host::element_list_update(first_gauge.root); }
    static void generate(std::uintptr_t parameter) { host::element_list_generate(first_gauge.root, parameter); }
    static void draw() { host::element_list_plot(first_gauge.root); }
    static void kill() { host::element_list_kill(first_gauge.root); }
};

inline constexpr std::uint32_t gauge_size_mm = 100;

// A version-700 header without user data, parameter text or usage word.
template <host::GaugeHeader& first_gauge>
constexpr host::GaugeHeader version_700_header(const char* name, host::ElementHeader* root,
                                               host::MouseRect* mouse_rects,
                                               host::GaugeCallback callback = nullptr,
                                               std::uint32_t size_mm = gauge_size_mm) {
    using Routines = ElementListRoutines<first_gauge>;
    return host::GaugeHeader{
        .version = host::header_version_700,
        .name = name,
        .root = root,
        .query = Routines::query,
        .install = Routines::install,
        .initialize = Routines::initialize,
        .update = Routines::update,
        .generate = Routines::generate,
        .draw = Routines::draw,
        .kill = Routines::kill,
        .size_mm = size_mm,
        .mouse_rects = mouse_rects,
        .callback = callback,
    };
}

}  // namespace family
