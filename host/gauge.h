// The panel host interface: the records a gauge module shares with the panel
// host that loads it, and the codes both sides use.
//
// Every module and the panel host compile against this header. Words that
// hold addresses are pointer-sized; a token whose value is text carries a
// pointer to that text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>  // std::size for the tables of the gauges

namespace host {

using TokenId = std::uint32_t;
using EventId = std::uint32_t;

// ---------------------------------------------------------------------------
// Token variables

// A token variable as a module reads it through lookup_var: the module sets
// only `id`; the host fills the rest. For a named variable (initialize_var_by_name)
// `pointer` is the address of the variable's storage, or null while unresolved.
struct ModuleVar {
    TokenId id = 0;
    void* pointer = nullptr;
    std::uint32_t type = 0;
    double value = 0.0;
    double previous = 0.0;
    const char* text = nullptr;  // the text of a text-valued token, else null
};

// True/false tokens count as set when non-zero.
inline bool is_set(double value) { return value != 0.0; }

// ---------------------------------------------------------------------------
// Image flags

namespace image_flags {
inline constexpr std::uint32_t transparent = 0x1;
inline constexpr std::uint32_t erase = 0x2;
inline constexpr std::uint32_t bright = 0x4;
inline constexpr std::uint32_t drawing_context = 0x20;  // static elements: the host gives a drawing surface
inline constexpr std::uint32_t smooth = 0x80;
inline constexpr std::uint32_t panel_lit = 0x4000;
inline constexpr std::uint32_t hidden = 0x40000000;
inline constexpr std::uint32_t on_screen = 0x80000000;
}  // namespace image_flags

// ---------------------------------------------------------------------------
// Elements

enum class ElementKind : std::uint32_t {
    static_image = 0,
    needle = 1,
    string = 2,
    slider = 3,
    icon = 4,
    moving_image = 5,
    sprite = 6,
};

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// (key, action); a list of them ends with (0, 0).
struct FailureRecord {
    std::uint32_t key = 0;
    std::uint32_t action = 0;
};

struct ElementHeader;
struct GaugeHeader;

// An element callback gets its element and returns the value used in place of
// the source value (for an icon, the image index; -1 shows no image).
using ElementCallback = double (*)(ElementHeader* element);

// Fields common to every element kind. Each kind's record starts with this
// header, so a pointer to the header is a pointer to the whole record.
struct ElementHeader {
    ElementKind kind = ElementKind::static_image;
    std::uint32_t image_id = 0;
    Point position{};
    std::uint32_t image_flags = 0;
    const FailureRecord* failures = nullptr;
    // Children, drawn after this element, as a null-terminated list.
    ElementHeader** children = nullptr;

    // Filled by the host when it installs the element.
    Size image_size{};               // size of the loaded image, 0 x 0 without one
    GaugeHeader* gauge = nullptr;    // the gauge instance the element belongs to
    void* host_state = nullptr;      // the host's own bookkeeping
};

struct StaticElement {
    ElementHeader header;
    // With the drawing-context image flag the host provides a drawing context
    // the gauge draws into itself, of the image's size (or of `surface_size`
    // for an element without an image), and shows what is drawn over the image.
    Size surface_size{};
    void* surface = nullptr;
};

// One row of a needle table: a point on the dial (gauge pixels) and the value
// that puts the needle there. `angle` is filled by the host at install: the
// direction from the needle's position to the point, in degrees, 0 up and
// clockwise positive, in [0, 360).
struct NeedleRow {
    Point point{};
    double value = 0.0;
    double angle = 0.0;
};

struct NeedleElement {
    ElementHeader header;
    Point pivot{};  // rotation point inside the image
    ModuleVar source{};
    ElementCallback callback = nullptr;
    NeedleRow* table = nullptr;  // no rows: the value is the angle in degrees
    std::uint32_t row_count = 0;
    double max_degrees_per_tick = 0.0;  // 0: unlimited
    Point extra{};                      // a pair some modules store with their needles
};

// Text colours are 0x00BBGGRR.
struct StringElement {
    ElementHeader header;
    ModuleVar sources[3]{};
    ElementCallback callback = nullptr;
    char* text = nullptr;  // buffer of max_length + 1 characters, provided by the host
    Size size{};
    std::uint32_t text_colour = 0;
    std::uint32_t background_colour = 0;
    std::uint32_t highlight_colour = 0;
    char font[32] = {};
    std::uint32_t weight = 400;
    std::uint32_t charset = 1;
    std::uint32_t draw_flags = 0;
    std::uint32_t max_length = 0;
};

// A channel moves an element along one axis (or turns it): value = the
// callback's result (or the source value), offset = value x scale.
struct Channel {
    ModuleVar source{};
    double scale = 0.0;
    ElementCallback callback = nullptr;
};

struct SliderElement {
    ElementHeader header;
    Channel x{};
    Channel y{};
    std::uint32_t window_image_id = 0;  // optional window the slider is seen through
    Point window_position{};
};

struct IconElement {
    ElementHeader header;
    ModuleVar source{};
    ElementCallback callback = nullptr;
    std::uint32_t switch_type = 0;
    std::uint32_t image_count = 1;
    double scale = 0.0;
};

// A moving image slides inside its mask (the image with id mask_id, usually
// image_id + 1). A value runs from min to max over the image's travel: image
// size less mask size. The ranges are also read by callbacks (drum counters
// keep their constants there).
struct Range {
    double min = 0.0;
    double max = 0.0;
};

struct MovingImageElement {
    ElementHeader header;
    std::uint32_t mask_id = 0;
    ModuleVar source_x{};
    ModuleVar source_y{};
    Range x{};
    Range y{};
    ElementCallback callback_x = nullptr;
    ElementCallback callback_y = nullptr;
};

struct SpriteElement {
    ElementHeader header;
    Point texture_centre{};
    float texture_scale_x = 1.0f;
    float texture_scale_y = 1.0f;
    Channel x{};
    Channel y{};
    Channel rotation{};  // degrees x scale, counterclockwise positive (a compass card turns by +heading)
};

// ---------------------------------------------------------------------------
// Mouse rectangles

enum class MouseRectKind : std::uint32_t {
    end = 0,
    parent = 1,
    child = 2,
    end_of_parent = 3,
    tool_tip = 4,
};

namespace cursor {
inline constexpr std::int32_t none = -1;
inline constexpr std::int32_t normal = 0;
inline constexpr std::int32_t up_arrow = 1;
inline constexpr std::int32_t down_arrow = 2;
inline constexpr std::int32_t left_arrow = 3;
inline constexpr std::int32_t right_arrow = 4;
inline constexpr std::int32_t hand = 5;
}  // namespace cursor

namespace mouse_flags {
inline constexpr std::uint32_t left_click = 0x20000000;
inline constexpr std::uint32_t left_release = 0x00200000;
inline constexpr std::uint32_t right_click = 0x80000000;
inline constexpr std::uint32_t left_drag = 0x00800000;
inline constexpr std::uint32_t move = 0x00400000;
// A rectangle with this flag asks the host to repeat its press while the
// button is held (the interactive window does; the bench sends what it is told).
inline constexpr std::uint32_t down_repeat = 0x00010000;
}  // namespace mouse_flags

struct Box {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const Box&) const = default;
};

struct MouseRect;

// What a mouse function gets: the point relative to its rectangle, the gauge
// instance and the rectangle.
struct MousePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    GaugeHeader* gauge = nullptr;
    MouseRect* rect = nullptr;
};

using MouseFunction = std::int32_t (*)(MousePoint* point, std::uint32_t flags);

// An argument of a tool-tip text ("%1!s!", "%2!.0f!"): a number or a text,
// found through the gauge instance.
struct TooltipArgument {
    double (*number)(GaugeHeader* gauge) = nullptr;
    const char* (*text)(GaugeHeader* gauge) = nullptr;
    double scale = 1.0;
};

struct MouseRect {
    MouseRectKind kind = MouseRectKind::end;
    Box box{};
    std::int32_t cursor = cursor::none;
    std::uint32_t help_id = 0;
    std::uint32_t flags = 0;
    EventId event = 0;                // sent with value 0 by the host when non-zero
    MouseFunction function = nullptr; // called instead when set
    std::uintptr_t argument = 0;
    // Tool-tip records: a host tool-tip id in help_id, or a text with arguments.
    const char* tooltip_text = nullptr;
    const TooltipArgument* tooltip_args = nullptr;
    std::uint32_t tooltip_arg_count = 0;
};

// ---------------------------------------------------------------------------
// Gauges

namespace message {
inline constexpr std::uint32_t pre_install = 2;   // extra word: the module's resource handle
inline constexpr std::uint32_t post_install = 3;
inline constexpr std::uint32_t pre_update = 6;
inline constexpr std::uint32_t pre_kill = 12;
inline constexpr std::uint32_t connect_to_window = 14;
inline constexpr std::uint32_t disconnect = 15;
}  // namespace message

using GaugeCallback = void (*)(GaugeHeader* gauge, std::uint32_t message, std::uintptr_t extra);

// The seven element-list routines of version-700 and -610 headers.
using QueryRoutine = void (*)();
using InstallRoutine = void (*)(std::uintptr_t parameter);
using InitializeRoutine = void (*)();
using UpdateRoutine = void (*)();
using GenerateRoutine = void (*)(std::uintptr_t parameter);
using DrawRoutine = void (*)();
using KillRoutine = void (*)();

inline constexpr std::uint32_t header_version_800 = 800;
inline constexpr std::uint32_t header_version_700 = 700;
inline constexpr std::uint32_t header_version_610 = 610;

inline constexpr std::size_t user_area_words = 10;

struct GaugeHeader {
    std::uint32_t version = header_version_800;
    const char* name = nullptr;
    ElementHeader* root = nullptr;           // versions 800 and 700
    ElementHeader** root_pointer = nullptr;  // version 610: where the root pointer is kept
    QueryRoutine query = nullptr;
    InstallRoutine install = nullptr;
    InitializeRoutine initialize = nullptr;
    UpdateRoutine update = nullptr;
    GenerateRoutine generate = nullptr;
    DrawRoutine draw = nullptr;
    KillRoutine kill = nullptr;
    std::uint32_t size_mm = 0;
    MouseRect* mouse_rects = nullptr;
    GaugeCallback callback = nullptr;
    std::uint32_t user_word = 0;
    const char* parameters = nullptr;  // the placement's parameter text, filled by the host
    std::uintptr_t user_area[user_area_words] = {};
    void* host_instance = nullptr;     // the host's own bookkeeping
};

// ---------------------------------------------------------------------------
// The host function table

using HostEntry = void (*)();

inline constexpr std::size_t host_table_entries = 80;

struct HostFunctionTable {
    HostEntry entries[host_table_entries] = {};
};

namespace entry {
inline constexpr std::size_t element_list_query = 24;
inline constexpr std::size_t element_list_install = 25;
inline constexpr std::size_t element_list_initialize = 26;
inline constexpr std::size_t element_list_update = 27;
inline constexpr std::size_t element_list_generate = 28;
inline constexpr std::size_t element_list_plot = 29;
inline constexpr std::size_t element_list_kill = 31;
inline constexpr std::size_t mouse_list_install = 32;
inline constexpr std::size_t mouse_list_register = 33;
inline constexpr std::size_t mouse_list_unregister = 34;
inline constexpr std::size_t panel_window_toggle = 35;
inline constexpr std::size_t trigger_key_event = 36;
inline constexpr std::size_t register_var_by_name = 37;
inline constexpr std::size_t initialize_var_by_name = 39;
inline constexpr std::size_t lookup_var = 40;
inline constexpr std::size_t unregister_var_by_name = 41;
inline constexpr std::size_t read_aircraft_variable = 75;
inline constexpr std::size_t get_host_interface = 77;
}  // namespace entry

// Signatures of the entries.
using ElementListFn = void (*)(ElementHeader* root);
using ElementListWithParameterFn = void (*)(ElementHeader* root, std::uintptr_t parameter);
using MouseListInstallFn = void (*)(MouseRect* rects, GaugeHeader* gauge, const Size* size);
using MouseListFn = void (*)(MouseRect* rects, GaugeHeader* gauge);
using PanelWindowToggleFn = std::int32_t (*)(std::uint32_t ident);
using TriggerKeyEventFn = std::int32_t (*)(EventId event, std::int32_t value);
using RegisterVarByNameFn = void (*)(void* address, std::uint32_t type, const char* name);
using InitializeVarByNameFn = void (*)(ModuleVar* var, const char* name);
using LookupVarFn = void (*)(ModuleVar* var);
using UnregisterVarByNameFn = void (*)(const char* name);
using ReadAircraftVariableFn = double (*)(std::uint32_t variable, std::uint32_t unit, std::uint32_t index);
using GetHostInterfaceFn = void* (*)(const char* name);

// ---------------------------------------------------------------------------
// Exported records of every module

inline constexpr std::uint32_t import_table_id = 0x0F;

struct ImportEntry {
    std::uint32_t id = 0;
    HostFunctionTable* table = nullptr;
};

struct ImportTableRecord {
    ImportEntry host{import_table_id, nullptr};
    ImportEntry end{0, nullptr};
};

using ModuleRoutine = void (*)();

struct ModuleLinkage {
    std::uint32_t module_id = 0;
    ModuleRoutine init = nullptr;
    ModuleRoutine deinit = nullptr;
    std::uint32_t flags = 0;
    std::uint32_t status = 0;
    std::uint32_t version = 0;
    GaugeHeader* const* gauges = nullptr;  // null-terminated
};

inline constexpr const char* linkage_symbol = "Linkage";
inline constexpr const char* import_table_symbol = "ImportTable";

}  // namespace host
