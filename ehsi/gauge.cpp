// The gauge `Solvane EHSI`: a version-610 header whose seven routines drive
// the element list through the host, register the "FSNAV_ON" variable and
// the mouse rectangles, link to the navigation add-on and decide which
// deviation bar and whether the glideslope show.
#include "ehsi/gauge.h"

#include "ehsi/display.h"
#include "ehsi/nav_link.h"
#include "host/module.h"

namespace ehsi {
namespace {

using namespace host;

constexpr TokenId nav_capabilities = 46;
constexpr TokenId glideslope_received = 852;
constexpr TokenId glideslope_magenta = 851;
constexpr TokenId gps_drives_display = 848;
constexpr std::uint32_t has_glideslope_bit = 0x80;

ModuleVar capabilities_var{.id = nav_capabilities};
ModuleVar glideslope_received_var{.id = glideslope_received};
ModuleVar glideslope_magenta_var{.id = glideslope_magenta};
ModuleVar gps_drives_display_var{.id = gps_drives_display};

MouseRect mouse[] = {
    {.kind = MouseRectKind::parent, .box = {0, 0, 0, 0}, .cursor = cursor::none, .help_id = 0xAB36},
    {.kind = MouseRectKind::end_of_parent},
    {.kind = MouseRectKind::end},
};

// Which deviation bar shows, and whether the glideslope scale and pointer do.
void decide_glideslope() {
    lookup_var(&capabilities_var);
    lookup_var(&glideslope_received_var);
    lookup_var(&glideslope_magenta_var);
    lookup_var(&gps_drives_display_var);
    nav_source_gps = to_int32(gps_drives_display_var.value);

    const GlideslopeElements glideslope = glideslope_elements();
    const bool allowed = nav_source_gps == 0 && nav_link_active == 0 &&
                         (low_word(capabilities_var.value) & has_glideslope_bit) != 0;
    if (!allowed) {
        hide(glideslope.magenta_bar);
        show(glideslope.white_bar);
        hide(glideslope.scale);
        hide(glideslope.pointer);
        return;
    }
    show(glideslope.scale);
    if (is_set(glideslope_magenta_var.value)) {
        show(glideslope.magenta_bar);
        hide(glideslope.white_bar);
    } else {
        hide(glideslope.magenta_bar);
        show(glideslope.white_bar);
    }
    if (is_set(glideslope_received_var.value))
        show(glideslope.pointer);
    else
        hide(glideslope.pointer);
}

// ---- the seven routines -----------------------------------------------------------------

void query() { element_list_query(display_root); }

void install(std::uintptr_t parameter) {
    register_var_by_name(&fsnav_on, fsnav_on_type, fsnav_on_name);
    element_list_install(display_root, parameter);
    mouse_list_install(mouse, &ehsi_gauge, &display_root->image_size);
    mouse_list_register(mouse, &ehsi_gauge);
}

void initialize() {
    check_host_version();
    nav_link.pointer = nullptr;  // resolved again on the next update that asks for the link
    element_list_initialize(display_root);
}

void update() {
    update_nav_link();
    decide_glideslope();
    element_list_update(display_root);
}

void generate(std::uintptr_t parameter) { element_list_generate(display_root, parameter); }

void draw() { element_list_plot(display_root); }

void kill() {
    mouse_list_unregister(mouse, &ehsi_gauge);
    element_list_kill(display_root);
    unregister_var_by_name(fsnav_on_name);
}

}  // namespace

GaugeHeader ehsi_gauge{
    .version = header_version_610,
    .name = "Solvane EHSI",
    .root_pointer = &display_root,
    .query = query,
    .install = install,
    .initialize = initialize,
    .update = update,
    .generate = generate,
    .draw = draw,
    .kill = kill,
    .size_mm = 57,
};

}  // namespace ehsi
