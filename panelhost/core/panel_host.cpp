/*
 * Loads gauge modules, places instances of their gauges, and drives them frame by frame while
 * recording what they ask of the host. Modules call back through one function table shared by all
 * hosts, so a thread-local pointer says which host a call belongs to, and current_ says which
 * instance. Installing flattens a gauge's element tree into parallel vectors; each frame refreshes
 * variables, runs callbacks and derives what would be drawn. Gauges of header version 610 work on
 * the module's own header and tree, which must be lent to an instance before its code runs; other
 * gauges get a copy per instance.
 */
#include "panelhost/core/panel_host.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "panelhost/core/instance_copy.h"
#include "panelhost/core/module.h"
#include "panelhost/core/mouse_tree.h"
#include "panelhost/core/needle.h"
#include "panelhost/core/parse.h"
#include "panelhost/core/platform_services.h"

namespace panelhost {

namespace {

// The table's entries take no host argument and find theirs here. It is null outside an
// ActiveScope, and the entries then do nothing or return zero or null.
thread_local PanelHost* active = nullptr;
// Counts the scopes opened by all hosts on all threads, not single callbacks: one scope around a
// frame's update may cover many. Relaxed order is enough because no other data is published
// through it.
std::atomic<std::uint64_t> code_runs{0};

// Makes a host the active one while it calls into a module.
class ActiveScope {
public:
    // Remembers the host that was active before, so scopes nest, even when a call into one host
    // leads to a call into another.
    explicit ActiveScope(PanelHost* host) : saved_(active) {
        active = host;
        code_runs.fetch_add(1, std::memory_order_relaxed);
    }
    ~ActiveScope() { active = saved_; }
    ActiveScope(const ActiveScope&) = delete;
    ActiveScope& operator=(const ActiveScope&) = delete;

private:
    PanelHost* saved_;
};

// Key events that send_key_event also turns into window requests, with the event's value as the
// window's ident.
constexpr host::EventId toggle_window_event = 66506;
constexpr host::EventId open_window_event = 66507;
constexpr host::EventId close_window_event = 66508;

// ---- the host function table's entries --------------------------------------------------

void entry_element_list_noop(host::ElementHeader*) {}
// Has the extra parameter of the generate entry, so that the function's signature agrees with how
// that entry is called.
void entry_element_list_noop_parameter(host::ElementHeader*, std::uintptr_t) {}
void entry_element_list_install(host::ElementHeader* root, std::uintptr_t handle) {
    if (active) active->element_list_install(root, handle);
}
void entry_element_list_update(host::ElementHeader* root) {
    if (active) active->element_list_update(root);
}
void entry_element_list_kill(host::ElementHeader* root) {
    if (active) active->element_list_kill(root);
}
void entry_mouse_list_install(host::MouseRect* rects, host::GaugeHeader* gauge, const host::Size* size) {
    if (active) active->mouse_list_install(rects, gauge, size);
}
void entry_mouse_list_register(host::MouseRect* rects, host::GaugeHeader* gauge) {
    if (active) active->mouse_list_register(rects, gauge, true);
}
void entry_mouse_list_unregister(host::MouseRect* rects, host::GaugeHeader* gauge) {
    if (active) active->mouse_list_register(rects, gauge, false);
}
// Returns 1 once the request has been passed on, 0 without an active host; it does not say whether
// a window reacted.
std::int32_t entry_panel_window_toggle(std::uint32_t ident) {
    if (!active) return 0;
    active->request_window(WindowAction::toggle, ident);
    return 1;
}
std::int32_t entry_trigger_key_event(host::EventId event, std::int32_t value) {
    if (!active) return 0;
    active->send_key_event(event, value);
    return 1;
}
void entry_register_var_by_name(void* address, std::uint32_t type, const char* name) {
    if (active && name) active->variables().register_named(name, address, type);
}
// An unknown or null name clears the pointer and type, so the module sees null instead of whatever
// the variable held before.
void entry_initialize_var_by_name(host::ModuleVar* var, const char* name) {
    if (!active || !var) return;
    auto named = name ? active->variables().find_named(name) : std::nullopt;
    var->pointer = named ? named->address : nullptr;
    var->type = named ? named->type : 0;
}
void entry_lookup_var(host::ModuleVar* var) {
    if (active && var) active->variables().lookup(*var);
}
void entry_unregister_var_by_name(const char* name) {
    if (active && name) active->variables().unregister_named(name);
}
double entry_read_aircraft_variable(std::uint32_t variable, std::uint32_t unit, std::uint32_t index) {
    return active ? active->read_aircraft_variable(variable, unit, index) : 0.0;
}
void* entry_get_host_interface(const char* name) {
    return active && name ? active->host_interface(name) : nullptr;
}

// Brings functions of different signatures to the table's one entry type. The cast drops the
// signature, so a caller must convert the entry back to the right type before calling it.
template <typename Fn>
host::HostEntry as_entry(Fn fn) {
    return reinterpret_cast<host::HostEntry>(fn);
}

host::HostFunctionTable make_host_table() {
    host::HostFunctionTable table{};
    namespace e = host::entry;
    // Query, initialize, generate and plot do nothing here: install prepares the elements, and
    // update computes their whole state.
    table.entries[e::element_list_query] = as_entry(&entry_element_list_noop);
    table.entries[e::element_list_install] = as_entry(&entry_element_list_install);
    table.entries[e::element_list_initialize] = as_entry(&entry_element_list_noop);
    table.entries[e::element_list_update] = as_entry(&entry_element_list_update);
    table.entries[e::element_list_generate] = as_entry(&entry_element_list_noop_parameter);
    table.entries[e::element_list_plot] = as_entry(&entry_element_list_noop);
    table.entries[e::element_list_kill] = as_entry(&entry_element_list_kill);
    table.entries[e::mouse_list_install] = as_entry(&entry_mouse_list_install);
    table.entries[e::mouse_list_register] = as_entry(&entry_mouse_list_register);
    table.entries[e::mouse_list_unregister] = as_entry(&entry_mouse_list_unregister);
    table.entries[e::panel_window_toggle] = as_entry(&entry_panel_window_toggle);
    table.entries[e::trigger_key_event] = as_entry(&entry_trigger_key_event);
    table.entries[e::register_var_by_name] = as_entry(&entry_register_var_by_name);
    table.entries[e::initialize_var_by_name] = as_entry(&entry_initialize_var_by_name);
    table.entries[e::lookup_var] = as_entry(&entry_lookup_var);
    table.entries[e::unregister_var_by_name] = as_entry(&entry_unregister_var_by_name);
    table.entries[e::read_aircraft_variable] = as_entry(&entry_read_aircraft_variable);
    table.entries[e::get_host_interface] = as_entry(&entry_get_host_interface);
    return table;
}

// The same entries serve every host; which host a call belongs to is the active one.
host::HostFunctionTable host_table = make_host_table();

// A callback takes precedence over the source variable. The source must be looked up beforehand,
// since both paths may depend on its value.
double channel_value(host::Channel& channel, host::ElementHeader* element) {
    return channel.callback ? channel.callback(element) : channel.source.value;
}

// What an element's own data says, as callbacks have left it: image, flags,
// visibility. Icons and strings draw what their values say, computed by frames.
void describe_element_data(const host::ElementHeader& element, ElementState& state) {
    state.kind = element.kind;
    state.image_id = element.image_id;
    state.image_flags = element.image_flags;
    state.hidden = (element.image_flags & host::image_flags::hidden) != 0;
    state.lit = (element.image_flags & (host::image_flags::panel_lit | host::image_flags::bright)) != 0;
    // Icons and strings are left out because their image_id does not say what is drawn; an icon's
    // image is its first id plus an offset taken from its value.
    if (element.kind != host::ElementKind::icon && element.kind != host::ElementKind::string && element.image_id != 0)
        state.image_drawn = element.image_id;
    // Comes last so that hiding wins over any image set above or earlier by compute_element.
    if (state.hidden) state.image_drawn.reset();
}

// A drawing context for a static element of the drawing-context flag: the
// size of its image (or of its surface size without one), transparent until
// the gauge draws; the pixels belong to the instance.
void provide_drawing_surface(host::StaticElement& element, InstanceStorage& storage) {
    // Cleared first, so that a refused size leaves null and not a pointer from an earlier install.
    element.surface = nullptr;
    const host::Size size = element.header.image_size.width > 0 && element.header.image_size.height > 0
                                ? element.header.image_size
                                : element.surface_size;
    // With both sides at most 4096, the stride is at most 16384 bytes and the whole surface at
    // most 64 MiB.
    constexpr std::int32_t largest = 4096;
    if (size.width <= 0 || size.height <= 0 || size.width > largest || size.height > largest) return;
    auto surface = std::make_unique<DrawingSurface>();
    // Widened before multiplying, so the product is not formed in 32 bits. Zero in every pixel is
    // the transparent start.
    surface->pixels.assign(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), 0);
    surface->context.width = static_cast<std::uint32_t>(size.width);
    surface->context.height = static_cast<std::uint32_t>(size.height);
    // Four bytes a pixel without padding: a width of 100 gives a stride of 400.
    surface->context.stride = static_cast<std::uint32_t>(size.width) * 4;
    surface->context.pixels = reinterpret_cast<unsigned char*>(surface->pixels.data());
    element.surface_size = size;
    element.surface = &surface->context;
    // Ownership passes to the storage while the surface stays at its heap address, so the pointer
    // just put in the element remains good for as long as the storage keeps it.
    storage.drawing_surfaces.push_back(std::move(surface));
}

}  // namespace

// Null on a thread that is not inside an ActiveScope.
PanelHost* active_host() { return active; }

std::uint64_t gauge_code_runs() { return code_runs.load(std::memory_order_relaxed); }

// Gives the element's context, or null when the element is no static image, has no surface, or its
// surface lacks the expected magic.
const platform::drawing::DrawingContext* drawing_context(const host::ElementHeader& element) {
    // The kind has to be tested before the cast below, because the surface field belongs to
    // StaticElement and not to the common header.
    if (element.kind != host::ElementKind::static_image) return nullptr;
    const auto* context = static_cast<const platform::drawing::DrawingContext*>(
        reinterpret_cast<const host::StaticElement&>(element).surface);
    if (context == nullptr || context->magic != platform::drawing::drawing_context_magic) return nullptr;
    return context;
}

// Stores the bare pointer without owning it: the object must outlive its registration. Passing
// null withdraws the name.
void PanelHost::provide_host_interface(const std::string& name, void* object) {
    if (object == nullptr) host_interfaces_.erase(name);
    else host_interfaces_[name] = object;
}

void* PanelHost::host_interface(const std::string& name) const {
    const auto found = host_interfaces_.find(name);
    return found == host_interfaces_.end() ? nullptr : found->second;
}

double PanelHost::read_aircraft_variable(std::uint32_t variable, std::uint32_t unit, std::uint32_t index) const {
    // Reads as 0.0 while no reader for aircraft variables has been set.
    return aircraft_variables_ ? aircraft_variables_(variable, unit, index) : 0.0;
}

// The attachment stays owned by the host; the pointer returned is good for as long as the
// attachment remains under that name.
void* PanelHost::attached(const std::string& name) const {
    const auto found = attachments_.find(name);
    return found == attachments_.end() ? nullptr : found->second.get();
}

host::Size GaugeInstance::pixel_size() const {
    // A size given when the mouse list was installed has precedence over the root element's image
    // size. Without either the result is 0 x 0, which build_mouse_tree takes as no image.
    if (registered_size_.width > 0) return registered_size_;
    if (header_ == nullptr) return {};
    // The root may be held directly or through a pointer to a pointer; the direct one is
    // preferred.
    host::ElementHeader* root = header_->root ? header_->root
                                : header_->root_pointer ? *header_->root_pointer : nullptr;
    return root ? root->image_size : host::Size{};
}

// The platform is built from options_ after the argument has been moved there, and members
// initialise in declaration order, so options_ must be declared ahead of platform_. The frame
// callback captures this, which ties the host to its address.
PanelHost::PanelHost(HostOptions options)
    : options_(std::move(options)),
      variables_(std::make_unique<Variables>()),
      platform_(std::make_unique<HostPlatform>(options_.program_name, options_.sound, options_.sound_tape,
                                               options_.open_sound_output,
                                               [this] { return frame_; })) {
    if (options_.module_dir.empty()) options_.module_dir = GAU_MODULE_DIR;
}

// Instances go first, newest to oldest, because removing one calls into its module and lowers that
// module's placed count.
PanelHost::~PanelHost() {
    while (!instances_.empty()) remove(*instances_.back());
    // Unloading can run module code that calls the table, for instance to unregister variables, so
    // this host has to be active until the last module is gone.
    ActiveScope scope(this);
    modules_.clear();
}

// Accepts a path ending in .gau or a bare name, which is looked for in the module directory:
// "Fuel" becomes Fuel.gau there. A module already loaded is returned as it is.
Module& PanelHost::load_module(const std::string& name_or_path) {
    std::filesystem::path path(name_or_path);
    std::string name = path.filename().string();
    if (name.ends_with(".gau")) {
        // Drops the four characters of ".gau", so that a path and a bare name lead to the same
        // key.
        name.resize(name.size() - 4);
    } else {
        path = options_.module_dir / (name_or_path + ".gau");
    }
    // The key is the file name alone. A second path with the same file name therefore returns the
    // module loaded first, whatever its directory.
    if (auto found = modules_.find(name); found != modules_.end()) return *found->second;
    // The module receives the table while being constructed and may call it at once.
    ActiveScope scope(this);
    auto module = std::make_unique<Module>(path, &host_table);
    Module& result = *module;
    // Stored after construction has succeeded, so a module that throws while loading leaves no
    // entry behind.
    modules_[name] = std::move(module);
    return result;
}

void PanelHost::unload_module(const std::string& name) {
    auto found = modules_.find(name);
    if (found == modules_.end()) throw HostError("module " + quoted(name) + " is not loaded");
    // Placed instances hold a pointer to their module and call its code, so it must not go while
    // any remain.
    if (found->second->placed_instances > 0)
        throw HostError("module '" + name + "' still has placed gauges");
    ActiveScope scope(this);
    modules_.erase(found);
}

Module* PanelHost::find_module(const std::string& name) {
    auto found = modules_.find(name);
    return found == modules_.end() ? nullptr : found->second.get();
}

std::string PanelHost::unique_id(const std::string& wanted) {
    if (find_instance(wanted) == nullptr) return wanted;
    // A reference into the map, so the count carries over to the next call. It stays at the number
    // handed out: placing Fuel three times gives Fuel, Fuel#2 and Fuel#3, the third call trying 2
    // again before it reaches 3.
    int& n = next_number_.try_emplace(wanted, 2).first->second;
    for (;; ++n) {
        std::string candidate = wanted + "#" + std::to_string(n);
        if (find_instance(candidate) == nullptr) return candidate;
    }
}

// Loads the module if needed, gives the gauge an instance with its own storage, and installs it.
// Bad names, an unknown gauge and a taken id throw before any instance is registered, though the
// module stays loaded.
GaugeInstance& PanelHost::place(const std::string& module_gauge, host::Box placement, const std::string& parameters,
                                const std::string& id) {
    // Splits at the first '!', and both sides must be non-empty: "Fuel!Left" gives module Fuel and
    // gauge Left.
    const std::size_t bang = module_gauge.find('!');
    if (bang == std::string::npos || bang == 0 || bang + 1 == module_gauge.size())
        throw HostError(quoted(module_gauge) + ": expected Module!Gauge");
    const std::string module_name = module_gauge.substr(0, bang);
    const std::string gauge_name = module_gauge.substr(bang + 1);
    Module& module = load_module(module_name);
    host::GaugeHeader* gauge = module.find_gauge(gauge_name);
    if (gauge == nullptr) throw HostError("module '" + module.name() + "' has no gauge " + quoted(gauge_name));
    // An id the caller chose must be free, while one derived from the gauge's name is numbered by
    // unique_id instead.
    if (!id.empty() && find_instance(id) != nullptr) throw HostError("instance " + quoted(id) + " already exists");

    auto instance = std::make_unique<GaugeInstance>();
    instance->id_ = unique_id(id.empty() ? gauge_name : id);
    instance->module_name_ = module.name();
    instance->gauge_name_ = gauge_name;
    instance->parameters_ = parameters;
    instance->placement_ = placement;
    instance->module_ = &module;
    instance->storage_ = std::make_shared<InstanceStorage>();
    instance->storage_->parameters = parameters;
    if (gauge->version == host::header_version_610) {
        // These gauges' routines work on the module's own tree.
        instance->header_ = gauge;
    } else {
        instance->header_ = copy_gauge(*gauge, *instance->storage_);
    }
    // Points into the instance's storage, so that string must not be changed or freed while the
    // header refers to it.
    instance->header_->parameters = parameters.empty() ? nullptr : instance->storage_->parameters.c_str();
    // The way back from a header to its instance, used by the mouse list functions when no
    // instance is current.
    instance->header_->host_instance = instance.get();
    // Taken before the unique_ptr is moved; the instance itself keeps its address.
    GaugeInstance& result = *instance;
    instances_by_id_[result.id_] = &result;
    instances_.push_back(std::move(instance));
    ++module.placed_instances;
    // Comes after the registration above, because installing runs gauge code that may call back
    // into the host and look for the instance.
    install_instance(result);
    return result;
}

// Runs the gauge's callback with this host active and the instance current, so that sounds and
// window requests made meanwhile are recorded under its id. A header without a callback is
// skipped.
void PanelHost::send_message(GaugeInstance& instance, std::uint32_t message, std::uintptr_t extra) {
    if (instance.header_->callback == nullptr) return;
    ActiveScope scope(this);
    // Saved and put back because a message can be sent while another instance's code is running.
    GaugeInstance* saved = current_;
    current_ = &instance;
    instance.header_->callback(instance.header_, message, extra);
    current_ = saved;
}

// A 610 gauge installs itself through its own routines, which reach element_list_install by way of
// the table. For the others the host installs the list itself, between the pre-install and
// post-install messages.
void PanelHost::install_instance(GaugeInstance& instance) {
    host::GaugeHeader& header = *instance.header_;
    const std::uintptr_t handle = instance.module_->resource_handle();
    if (header.version == host::header_version_610) {
        // The header may still carry the parameters and instance of another placement, which the
        // routines below would then read.
        lend_shared_gauge(instance);
        ActiveScope scope(this);
        GaugeInstance* saved = current_;
        current_ = &instance;
        // The order matters: query, install, initialize. Each routine is optional.
        if (header.query) header.query();
        if (header.install) header.install(handle);
        if (header.initialize) header.initialize();
        current_ = saved;
        return;
    }
    send_message(instance, host::message::connect_to_window, 0);
    send_message(instance, host::message::pre_install, handle);
    GaugeInstance* saved = current_;
    // Makes instance_of_root resolve to this instance without searching.
    current_ = &instance;
    element_list_install(header.root, handle);
    current_ = saved;
    send_message(instance, host::message::post_install, 0);
}

GaugeInstance* PanelHost::instance_of_root(host::ElementHeader* root) {
    // The current instance wins regardless of the root. Placements of a 610 gauge share one root,
    // so the search below could not tell them apart and would return the first.
    if (current_ != nullptr) return current_;
    for (auto& instance : instances_) {
        host::GaugeHeader* header = instance->header_;
        if (header->root == root || (header->root_pointer && *header->root_pointer == root)) return instance.get();
    }
    return nullptr;
}

// Flattens the tree and prepares what the frames need. Position i means the same element in
// elements_, states_, needle_angles_, icon_images_ and mask_sizes_, so these vectors must be
// resized together.
void PanelHost::element_list_install(host::ElementHeader* root, std::uintptr_t) {
    GaugeInstance* instance = instance_of_root(root);
    if (instance == nullptr || root == nullptr) return;
    std::vector<std::size_t> depths;
    instance->elements_ = tree_order(root, &depths);
    // Placements of a 610 gauge share the string elements, so each instance gets text buffers of
    // its own, which lend_shared_gauge later puts in place.
    if (instance->header_->version == host::header_version_610)
        instance->string_buffers_ = provide_string_buffers(root, *instance->storage_);
    instance->states_.assign(instance->elements_.size(), ElementState{});
    // NaN marks a needle that has not been shown yet; its first angle is then taken at once,
    // without the turn limit.
    instance->needle_angles_.assign(instance->elements_.size(), NAN);
    instance->icon_images_.assign(instance->elements_.size(), std::nullopt);
    instance->mask_sizes_.assign(instance->elements_.size(), host::Size{});
    instance->missing_images.clear();
    const Module& module = *instance->module_;
    // Empty when the module has no such bitmap, and when bitmap_size finds no size in its data.
    auto image_size = [&](std::uint32_t id) -> std::optional<host::Size> {
        const platform::Resource* resource = module.find_resource(id, "BITMAP");
        if (resource == nullptr) return std::nullopt;
        return bitmap_size(resource->data, resource->size);
    };
    for (std::size_t i = 0; i < instance->elements_.size(); ++i) {
        host::ElementHeader* element = instance->elements_[i];
        // Leads a callback, which is handed just the element, back to its gauge.
        element->gauge = instance->header_;
        instance->states_[i].depth = depths[i];
        if (element->image_id != 0) {
            if (auto size = image_size(element->image_id)) {
                element->image_size = *size;
            } else {
                // A missing bitmap does not stop the install: it is noted by module, gauge and
                // image id, and the element keeps the image size it had.
                instance->missing_images.push_back(module.name() + ", " + instance->gauge_name_ + ", " +
                                                   std::to_string(element->image_id));
            }
        }
        if (element->kind == host::ElementKind::static_image &&
            (element->image_flags & host::image_flags::drawing_context) != 0)
            provide_drawing_surface(*reinterpret_cast<host::StaticElement*>(element), *instance->storage_);
        if (element->kind == host::ElementKind::needle) {
            auto* needle = reinterpret_cast<host::NeedleElement*>(element);
            // Done once here; the frames then interpolate between the row angles without going
            // back to the points.
            if (needle->table && needle->row_count > 0)
                derive_row_angles(element->position, std::span(needle->table, needle->row_count));
        }
        if (element->kind == host::ElementKind::moving_image) {
            const auto mask_id = reinterpret_cast<host::MovingImageElement*>(element)->mask_id;
            // A missing mask counts as 0 x 0, which makes the travel in compute_element the full
            // size of the image.
            instance->mask_sizes_[i] = image_size(mask_id).value_or(host::Size{});
        }
        // Until the first frame a dump shows the element as installed.
        describe_element_data(*element, instance->states_[i]);
    }
    // Set last: until then element_list_update returns without touching the elements.
    instance->installed_ = true;
}

void PanelHost::element_list_update(host::ElementHeader* root) {
    GaugeInstance* instance = instance_of_root(root);
    if (instance == nullptr || !instance->installed_) return;
    // Computes everything first, because a callback can change the flags of an element already
    // passed; the second loop reads them afterwards.
    for (std::size_t i = 0; i < instance->elements_.size(); ++i) compute_element(*instance, i);
    // A callback may show or hide another element of the gauge, later or
    // earlier in the tree: what is drawn follows the flags as the frame leaves them.
    for (std::size_t i = 0; i < instance->elements_.size(); ++i) {
        ElementState& state = instance->states_[i];
        describe_element_data(*instance->elements_[i], state);
        // describe_element_data never sets an icon's image, so one hidden when computed and shown
        // by a later callback gets it back from icon_images_.
        if (state.kind == host::ElementKind::icon && !state.hidden) state.image_drawn = instance->icon_images_[i];
    }
}

// Just stops the updates. The element list stays, since remove still walks it to take back what
// was lent to a shared tree.
void PanelHost::element_list_kill(host::ElementHeader* root) {
    GaugeInstance* instance = instance_of_root(root);
    if (instance != nullptr) instance->installed_ = false;
}

// Records the list and size a gauge registers for its mouse handling. Without a current instance
// the gauge's header names it; with neither, the call is ignored.
void PanelHost::mouse_list_install(host::MouseRect* rects, host::GaugeHeader* gauge, const host::Size* size) {
    GaugeInstance* instance = current_;
    if (instance == nullptr && gauge != nullptr) instance = static_cast<GaugeInstance*>(gauge->host_instance);
    if (instance == nullptr) return;
    instance->registered_rects_ = rects;
    // A null size keeps the one from an earlier call.
    if (size != nullptr) instance->registered_size_ = *size;
}

void PanelHost::mouse_list_register(host::MouseRect* rects, host::GaugeHeader* gauge, bool registered) {
    GaugeInstance* instance = current_;
    if (instance == nullptr && gauge != nullptr) instance = static_cast<GaugeInstance*>(gauge->host_instance);
    if (instance == nullptr) return;
    // Unregistering clears the list whatever rects is passed, and leaves the registered size
    // alone.
    instance->registered_rects_ = registered ? rects : nullptr;
}

// Brings one element's state up to date: refresh its sources, run its callbacks, then derive
// angle, offset, image or text from the results. The sources come first because a callback may
// read them through the element.
void PanelHost::compute_element(GaugeInstance& instance, std::size_t index) {
    host::ElementHeader* element = instance.elements_[index];
    ElementState& state = instance.states_[index];
    // Everything but the depth starts afresh each frame; the vectors and the
    // text keep their storage, so a steady frame allocates nothing.
    state.kind = element->kind;
    state.image_id = 0;
    state.source_ids.clear();
    state.source_values.clear();
    state.values.clear();
    state.has_callback.clear();
    state.image_flags = 0;
    state.hidden = false;
    state.lit = false;
    state.angle = 0.0;
    state.rotation = 0.0;
    state.offset_x = 0.0;
    state.offset_y = 0.0;
    state.image_drawn.reset();
    state.text.clear();

    // Refreshes a source and records it. An id of 0 means no variable: nothing is looked up, and
    // the recorded value is 0.0.
    auto read = [&](host::ModuleVar& var) {
        if (var.id != 0) variables_->lookup(var);
        state.source_ids.push_back(var.id);
        state.source_values.push_back(var.id != 0 ? var.value : 0.0);
    };
    // Appends to both vectors, so values and has_callback stay in step.
    auto result = [&](double value, bool has_callback) {
        state.values.push_back(value);
        state.has_callback.push_back(has_callback);
    };

    switch (element->kind) {
        case host::ElementKind::static_image:
            break;
        case host::ElementKind::needle: {
            auto* needle = reinterpret_cast<host::NeedleElement*>(element);
            read(needle->source);
            const double value = needle->callback ? needle->callback(element) : needle->source.value;
            result(value, needle->callback != nullptr);
            // Without a table there are no rows, and needle_angle then returns the value itself as
            // the angle.
            const std::size_t rows = needle->table ? needle->row_count : 0;
            const double target = needle_angle(std::span<const host::NeedleRow>(needle->table, rows), value);
            // The angle kept between frames is not reduced to one turn. A needle going from 350 to
            // 370 degrees so turns 20 degrees onwards and not 340 back.
            double& angle = instance.needle_angles_[index];
            // A NaN target leaves the needle where it was. With a limit of 6, a needle at 10
            // heading for 50 shows 16 in this frame and 22 in the next.
            if (!std::isnan(target)) angle = std::isnan(angle) ? target : limit_turn(angle, target, needle->max_degrees_per_tick);
            // Reduced to one turn just for the state: 370 is reported as 10, and a needle without
            // any angle yet as 0.
            state.angle = std::isnan(angle) ? 0.0 : normalize_degrees(angle);
            break;
        }
        case host::ElementKind::string: {
            auto* string = reinterpret_cast<host::StringElement*>(element);
            // All sources are refreshed before the callback, which may combine them; without a
            // callback the first alone gives the value.
            for (host::ModuleVar& source : string->sources) read(source);
            const double value = string->callback ? string->callback(element) : string->sources[0].value;
            result(value, string->callback != nullptr);
            if (string->text) {
                // Ends text that fills the whole field. The buffer must therefore have room for
                // max_length + 1 characters.
                string->text[string->max_length] = '\0';
                state.text = string->text;
            }
            break;
        }
        case host::ElementKind::slider: {
            auto* slider = reinterpret_cast<host::SliderElement*>(element);
            read(slider->x.source);
            read(slider->y.source);
            // The x callback runs before the y callback, so y sees whatever x changed.
            const double x = channel_value(slider->x, element);
            result(x, slider->x.callback != nullptr);
            const double y = channel_value(slider->y, element);
            result(y, slider->y.callback != nullptr);
            // The scale turns a value into an offset: 12 with a scale of 0.5 moves the slider by
            // 6.
            state.offset_x = x * slider->x.scale;
            state.offset_y = y * slider->y.scale;
            break;
        }
        case host::ElementKind::icon: {
            auto* icon = reinterpret_cast<host::IconElement*>(element);
            read(icon->source);
            const double value = icon->callback ? icon->callback(element) : icon->source.value;
            result(value, icon->callback != nullptr);
            // An image count of 0 is taken as one image.
            const std::uint32_t count = icon->image_count == 0 ? 1 : icon->image_count;
            // NaN, negative values and values from count upwards draw nothing. The test precedes
            // the cast below, which is undefined for values the integer type cannot hold.
            if (!std::isnan(value) && value >= 0 && value < count) {
                // The fraction is cut off: image 100 with four images and a value of 2.9 gives
                // 102.
                const auto id = element->image_id + static_cast<std::uint32_t>(value);
                // An id without a bitmap is not drawn, unless the module carries no bitmaps at
                // all; then the id is reported unchecked.
                if (!instance.module_->has_bitmaps() || instance.module_->find_resource(id, "BITMAP") != nullptr)
                    state.image_drawn = id;
            }
            // Kept apart from the state, because the flags may hide the icon below and a later
            // callback may show it again.
            instance.icon_images_[index] = state.image_drawn;
            break;
        }
        case host::ElementKind::moving_image: {
            auto* moving = reinterpret_cast<host::MovingImageElement*>(element);
            read(moving->source_x);
            read(moving->source_y);
            const double x = moving->callback_x ? moving->callback_x(element) : moving->source_x.value;
            result(x, moving->callback_x != nullptr);
            const double y = moving->callback_y ? moving->callback_y(element) : moving->source_y.value;
            result(y, moving->callback_y != nullptr);
            const host::Size mask = instance.mask_sizes_[index];
            // A strip larger than its mask slides up under it (positive offsets);
            // an image smaller than its mask moves down across it (negative ones).
            auto travel = [](double value, host::Range range, double length) {
                // An empty range would divide by zero, so it gives no travel, as does NaN.
                if (std::isnan(value) || range.max == range.min || length == 0) return 0.0;
                // A range running backwards works too: for 100 to 0, the value 25 gives -75 / -100
                // = 0.75. Values outside the range rest at its ends.
                const double fraction = std::clamp((value - range.min) / (range.max - range.min), 0.0, 1.0);
                return fraction * length;
            };
            // A strip 300 wide under a mask 100 wide has 200 to travel; the value 25 in a range of
            // 0 to 100 puts it at 50.
            state.offset_x = travel(x, moving->x, element->image_size.width - mask.width);
            state.offset_y = travel(y, moving->y, element->image_size.height - mask.height);
            break;
        }
        case host::ElementKind::sprite: {
            auto* sprite = reinterpret_cast<host::SpriteElement*>(element);
            read(sprite->x.source);
            read(sprite->y.source);
            // All three sources are refreshed before the first callback, so any of the callbacks
            // may use any of them.
            read(sprite->rotation.source);
            const double x = channel_value(sprite->x, element);
            result(x, sprite->x.callback != nullptr);
            const double y = channel_value(sprite->y, element);
            result(y, sprite->y.callback != nullptr);
            const double rotation = channel_value(sprite->rotation, element);
            result(rotation, sprite->rotation.callback != nullptr);
            state.offset_x = x * sprite->x.scale;
            state.offset_y = y * sprite->y.scale;
            // Scaled but not reduced to one turn, unlike a needle's angle.
            state.rotation = rotation * sprite->rotation.scale;
            break;
        }
    }

    // Flags as the callbacks left them.
    describe_element_data(*element, state);
}

// Runs one frame for one instance. A 610 gauge updates through its own routines, which come back
// through the table; for the others the host sends the pre-update message and then updates the
// element list itself.
void PanelHost::update_instance(GaugeInstance& instance) {
    host::GaugeHeader& header = *instance.header_;
    if (header.version == host::header_version_610) {
        // Another placement may have used the module's header and text buffers since the last
        // frame.
        lend_shared_gauge(instance);
        ActiveScope scope(this);
        GaugeInstance* saved = current_;
        current_ = &instance;
        if (header.update) header.update();
        if (header.generate) header.generate(0);
        if (header.draw) header.draw();
        current_ = saved;
        return;
    }
    send_message(instance, host::message::pre_update, 0);
    // element_list_update calls the elements' callbacks directly, and these may use the table, so
    // they need an active host just as messages do.
    ActiveScope scope(this);
    GaugeInstance* saved = current_;
    current_ = &instance;
    element_list_update(header.root);
    current_ = saved;
}

void PanelHost::run_frames(int count) {
    for (int n = 0; n < count; ++n) {
        for (const auto& starter : frame_starters_) starter();
        // An index is used and the size read again on each pass, because instances_ can grow while
        // gauge code runs, which would invalidate an iterator.
        for (std::size_t i = 0; i < instances_.size(); ++i) update_instance(*instances_[i]);
        // Events recorded during the updates thus carry the number before the increment, while
        // frame observers already see the next one.
        ++frame_;
        const double ticks = variables_->get(tick_count_token);
        // The tick count stays a whole number from 0 to 65535: after 65535 comes 0, and a fraction
        // someone has set is dropped.
        variables_->set(tick_count_token, std::fmod(std::floor(ticks) + 1, 65536.0));
        variables_->set(elapsed_seconds_token, variables_->get(elapsed_seconds_token) + 1.0 / ticks_per_second);
        // Observers run after the clocks have moved on and are given the frame's length in
        // seconds, not the total.
        for (auto& observer : frame_observers_) observer(1.0 / ticks_per_second);
    }
}

// Lets the gauge shut down, takes back what it was lent, then destroys the instance. The instance
// reference is dead once it has been erased from instances_.
void PanelHost::remove(GaugeInstance& instance) {
    host::GaugeHeader& header = *instance.header_;
    if (header.version == host::header_version_610) {
        lend_shared_gauge(instance);
        ActiveScope scope(this);
        GaugeInstance* saved = current_;
        current_ = &instance;
        if (header.kill) header.kill();
        current_ = saved;
    } else {
        // The gauge hears of its end while its element list is still installed.
        send_message(instance, host::message::pre_kill, 0);
        send_message(instance, host::message::disconnect, 0);
        element_list_kill(header.root);
    }
    // Clears the link only while it still names this instance, not another placement of a shared
    // gauge.
    if (header.host_instance == &instance) header.host_instance = nullptr;
    // Kept in a local because a copied header goes with the instance's storage, and the question
    // is asked again after the erase.
    const bool shared = header.version == host::header_version_610;
    host::ElementHeader* shared_root = shared && !instance.elements_.empty() ? instance.elements_.front() : nullptr;
    if (shared) {
        // The module's own header and tree outlive the instance: take back what it lent them.
        header.parameters = nullptr;
        // The buffers belong to the instance's storage, so the shared string elements must let go
        // of them before it is freed.
        if (shared_root) lend_string_buffers(shared_root, {});
        // Drawing surfaces are in the same storage; the shared static elements drop their pointers
        // to them for the same reason.
        for (host::ElementHeader* element : instance.elements_)
            if (drawing_context(*element) != nullptr) reinterpret_cast<host::StaticElement*>(element)->surface = nullptr;
    }
    --instance.module_->placed_instances;
    // Has to come before the instance is destroyed, since the key is read from it.
    instances_by_id_.erase(instance.id_);
    // A number given up is the first one tried again.
    if (const std::size_t hash = instance.id_.rfind('#'); hash != std::string::npos) {
        // With Fuel#2 to Fuel#4 placed, removing Fuel#2 lowers the count from 4 to 2, so the next
        // placement becomes Fuel#2 again.
        auto numbering = next_number_.find(instance.id_.substr(0, hash));
        const std::string digits = instance.id_.substr(hash + 1);
        // Fewer than nine digits always fit an int, so stoi cannot throw here. An id whose ending
        // is not a plain number is left out of the numbering.
        if (numbering != next_number_.end() && !digits.empty() && digits.size() < 9 &&
            digits.find_first_not_of("0123456789") == std::string::npos)
            numbering->second = std::min(numbering->second, std::max(2, std::stoi(digits)));
    }
    for (auto it = instances_.begin(); it != instances_.end(); ++it) {
        if (it->get() == &instance) {
            instances_.erase(it);
            break;
        }
    }
    if (shared) {
        // Another placement of the same gauge keeps the tree pointing at its own things.
        for (auto it = instances_.rbegin(); it != instances_.rend(); ++it) {
            // Searched from the back, so the most recent remaining placement gets the tree. The
            // header is still there to compare, because a shared one belongs to the module.
            if ((*it)->header_ == &header) {
                lend_shared_gauge(**it);
                break;
            }
        }
    }
}

// Points the module's single header and tree at one instance: its parameters, its back link and
// its text buffers. Needed before code of a 610 gauge runs for that instance, since the last one
// lent to stays in place.
void PanelHost::lend_shared_gauge(GaugeInstance& instance) {
    host::GaugeHeader& header = *instance.header_;
    // Taken from the storage, whose string lives as long as the instance holds it, and null when
    // there are no parameters.
    header.parameters = instance.parameters_.empty() ? nullptr : instance.storage_->parameters.c_str();
    header.host_instance = &instance;
    lend_string_buffers(instance.elements_, instance.string_buffers_);
}

GaugeInstance* PanelHost::find_instance(const std::string& id) {
    auto found = instances_by_id_.find(id);
    return found == instances_by_id_.end() ? nullptr : found->second;
}

// Says what is under a point without sending events or calling mouse functions, though tool-tip
// callbacks do run. The nodes must have been built from this instance's current list, as their
// indexes are applied to it.
MouseResult PanelHost::describe_point(GaugeInstance& instance, const std::vector<MouseNode>& nodes, int x, int y) {
    if (instance.header_->version == host::header_version_610) lend_shared_gauge(instance);
    MouseResult result;
    host::MouseRect* rects = instance.mouse_rects();
    // Action 0 accepts rectangles whatever their flags, so the cursor also shows over one that
    // does not react to the present action.
    if (auto hit = hit_test(nodes, rects, x, y, 0)) {
        result.hit = true;
        result.rect_index = nodes[*hit].index;
        result.cursor = rects[result.rect_index].cursor;
    }
    // The innermost help id and tool-tip around the point.
    std::size_t help_depth = 0;
    bool have_help = false;
    for (const MouseNode& node : nodes) {
        if (!contains(node, x, y)) continue;
        const host::MouseRect& rect = rects[node.index];
        // At equal depth the later rectangle wins, unlike in hit_test, which keeps the first.
        if (rect.help_id != 0 && (!have_help || node.depth >= help_depth)) {
            result.help_id = rect.help_id;
            help_depth = node.depth;
            have_help = true;
        }
        // Nodes come in list order, parents ahead of their children, so the text of an inner
        // parent replaces that of an outer one.
        for (std::size_t tip : node.tooltips) {
            const host::MouseRect& record = rects[tip];
            ActiveScope scope(this);
            // Expanding the text calls the gauge's argument callbacks, hence the scope. A record
            // without text can still offer a help id, which counts as long as no rectangle has
            // supplied one.
            if (record.tooltip_text) result.tooltip = format_tooltip(record, instance.header_);
            else if (record.help_id != 0 && !have_help) result.help_id = record.help_id;
        }
    }
    return result;
}

// Describes the point first and then acts on the innermost rectangle that accepts the flags. The
// description therefore shows the tool-tip as it was before the action.
MouseResult PanelHost::mouse(GaugeInstance& instance, int x, int y, std::uint32_t flags) {
    host::MouseRect* rects = instance.mouse_rects();
    const std::vector<MouseNode> nodes = build_mouse_tree(rects, instance.pixel_size());
    MouseResult result = describe_point(instance, nodes, x, y);
    result.sent_event = result.called_function = false;
    auto hit = hit_test(nodes, rects, x, y, flags);
    // The point may still lie in a rectangle that does not take these flags; the result then
    // describes that one and reports no action.
    if (!hit) return result;
    const MouseNode& node = nodes[*hit];
    host::MouseRect& rect = rects[node.index];
    result.hit = true;
    result.rect_index = node.index;
    // The acting rectangle can be a parent of the one described above, so index and cursor are
    // replaced by its own.
    result.cursor = rect.cursor;
    // A function takes precedence: a rectangle that has both does not send its event.
    if (rect.function != nullptr) {
        if (instance.header_->version == host::header_version_610) lend_shared_gauge(instance);
        // The function gets coordinates relative to its box: a click at (110, 30) in a box at
        // (100, 20) arrives as (10, 10). The point lives just for the duration of the call.
        host::MousePoint point{x - node.box.x, y - node.box.y, instance.header_, &rect};
        ActiveScope scope(this);
        GaugeInstance* saved = current_;
        current_ = &instance;
        rect.function(&point, flags);
        current_ = saved;
        result.called_function = true;
    } else if (rect.event != 0) {
        GaugeInstance* saved = current_;
        // Makes a window request that follows from the event carry this instance's id.
        current_ = &instance;
        send_key_event(rect.event, 0);
        current_ = saved;
        result.sent_event = true;
    }
    return result;
}

MouseResult PanelHost::hover(GaugeInstance& instance, int x, int y) {
    // Remembered so that under_cursor can describe the same spot again later.
    instance.cursor_ = std::make_pair(x, y);
    host::MouseRect* rects = instance.mouse_rects();
    const std::vector<MouseNode> nodes = build_mouse_tree(rects, instance.pixel_size());
    if (auto hit = hit_test(nodes, rects, x, y, host::mouse_flags::move)) {
        // Called only for a rectangle with a function; otherwise mouse would send the rectangle's
        // key event on each movement.
        if (rects[nodes[*hit].index].function != nullptr) mouse(instance, x, y, host::mouse_flags::move);
    }
    // Described after the function has run, so the tool-tip shows what it changed.
    return describe_point(instance, nodes, x, y);
}

// Describes the last hovered point anew, as values in its tool-tip may have changed since; empty
// if the instance has not been hovered.
std::optional<MouseResult> PanelHost::under_cursor(GaugeInstance& instance) {
    if (!instance.cursor_) return std::nullopt;
    const std::vector<MouseNode> nodes = build_mouse_tree(instance.mouse_rects(), instance.pixel_size());
    return describe_point(instance, nodes, instance.cursor_->first, instance.cursor_->second);
}

// The frame and sequence numbers run on, so records made later still sort after those already
// taken.
void PanelHost::clear_logs() {
    key_events_.clear();
    window_requests_.clear();
    sounds_.clear();
    dropped_key_events_ = dropped_window_requests_ = dropped_sounds_ = 0;
}

// Logs the event, tells the observers, and for the three window events adds a window request. The
// event takes its sequence number first, so it sorts ahead of the request it causes.
void PanelHost::send_key_event(host::EventId id, std::int32_t value) {
    KeyEvent event{id, value, frame_, ++sequence_};
    // The limit applies to the log alone: past it events are counted as dropped, but observers
    // still receive them.
    if (key_events_.size() < options_.log_limit) key_events_.push_back(event);
    else ++dropped_key_events_;
    for (auto& observer : key_observers_) observer(event);
    if (id == toggle_window_event) request_window(WindowAction::toggle, static_cast<std::uint32_t>(value));
    if (id == open_window_event) request_window(WindowAction::open, static_cast<std::uint32_t>(value));
    if (id == close_window_event) request_window(WindowAction::close, static_cast<std::uint32_t>(value));
}

void PanelHost::request_window(WindowAction action, std::uint32_t ident) {
    // Holds a copy of the instance's id, so the record outlives the instance; the id is empty when
    // no instance is current.
    WindowRequest request{action, ident, frame_, current_ ? current_->id() : std::string(), ++sequence_};
    if (window_requests_.size() < options_.log_limit) window_requests_.push_back(request);
    else ++dropped_window_requests_;
    for (auto& observer : window_observers_) observer(request);
}

void PanelHost::record_sound(std::uint32_t wave_id) {
    // Taken even when the sound is then dropped, so a full log leaves a gap in the numbering
    // instead of shifting later records.
    const std::uint64_t sequence = ++sequence_;
    if (sounds_.size() >= options_.log_limit) {
        ++dropped_sounds_;
        return;
    }
    sounds_.push_back(SoundRecord{current_ ? current_->id() : std::string(), wave_id, frame_, sequence});
}

// Observers are called in the order they were added and are kept with the host, so whatever they
// capture must last as long as they can be called.
void PanelHost::on_key_event(std::function<void(const KeyEvent&)> observer) {
    key_observers_.push_back(std::move(observer));
}

void PanelHost::on_frame(std::function<void(double seconds)> observer) {
    frame_observers_.push_back(std::move(observer));
}

void PanelHost::on_window_request(std::function<void(const WindowRequest&)> observer) {
    window_observers_.push_back(std::move(observer));
}

// Starters run at the beginning of each frame, ahead of the first instance's update, so values
// they set are seen by the gauges in that same frame.
void PanelHost::before_frame(std::function<void()> starter) { frame_starters_.push_back(std::move(starter)); }

}  // namespace panelhost
