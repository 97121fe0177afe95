// The panel host: our stand-in for the simulator's panel system. It loads
// gauge modules, places gauge instances, feeds them token variables, runs
// frames, dispatches mouse actions and records what the gauges do.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/gauge.h"
#include "platform/drawing.h"
#include "panelhost/core/sound_system.h"
#include "panelhost/core/variables.h"

namespace panelhost {

// A clear error about bad input or a missing thing, naming what and where.
struct HostError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Every logged action carries the frame during (or before) which it happened,
// counted from 0, and a sequence number shared by key events, window requests
// and sounds, so their order can be told apart.
struct KeyEvent {
    host::EventId id = 0;
    std::int32_t value = 0;
    std::uint64_t frame = 0;
    std::uint64_t sequence = 0;
};

enum class WindowAction { open, close, toggle };

struct WindowRequest {
    WindowAction action = WindowAction::toggle;
    std::uint32_t ident = 0;
    std::uint64_t frame = 0;
    std::string gauge;  // the instance that asked
    std::uint64_t sequence = 0;
};

// What the host computed for one element on the last frame.
// What the renderer reads of a state comes first (one cache line).
struct ElementState {
    host::ElementKind kind = host::ElementKind::static_image;
    std::uint32_t image_id = 0;            // the element's image id as it stands now
    std::uint32_t image_flags = 0;
    bool hidden = false;
    bool lit = false;                      // panel-lit or bright
    std::optional<std::uint32_t> image_drawn;  // the image shown, none when nothing is drawn
    // Needles: the angle in degrees (0 up, clockwise); sprites: the rotation.
    double angle = 0.0;
    double rotation = 0.0;
    double offset_x = 0.0;                 // sliders, sprites, moving images: pixels
    double offset_y = 0.0;
    std::string text;                      // strings
    std::size_t depth = 0;                 // 0 for the root
    std::vector<host::TokenId> source_ids; // one per source (channel) in the kind's order
    std::vector<double> source_values;
    std::vector<double> values;            // callback result per channel, or the source value
    std::vector<bool> has_callback;        // per channel
};

class Module;
class PanelHost;
class HostPlatform;
struct InstanceStorage;
struct MouseNode;

// One placed gauge: its own copy of the gauge's header, element tree and mouse
// list, and what the host computed for it.
class GaugeInstance {
public:
    const std::string& id() const { return id_; }
    const std::string& module_name() const { return module_name_; }
    const std::string& gauge_name() const { return gauge_name_; }
    const std::string& parameters() const { return parameters_; }
    host::GaugeHeader& header() { return *header_; }
    const host::GaugeHeader& header() const { return *header_; }
    host::Box placement() const { return placement_; }
    // The gauge's own pixel size: its root image's size (0 x 0 without one).
    host::Size pixel_size() const;
    Module* module() const { return module_; }

    // Elements in tree order (root first, each element before its children).
    const std::vector<host::ElementHeader*>& elements() const { return elements_; }
    const std::vector<ElementState>& states() const { return states_; }
    const ElementState& state(std::size_t index) const { return states_.at(index); }
    template <typename Element>
    Element& element(std::size_t index) const {
        return *reinterpret_cast<Element*>(elements_.at(index));
    }
    // The instance's mouse rectangles, in list order.
    host::MouseRect* mouse_rects() const { return registered_rects_ ? registered_rects_ : header_->mouse_rects; }

    std::vector<std::string> missing_images;  // "module, gauge, id" for each bitmap not found

private:
    friend class PanelHost;
    std::string id_;
    std::string module_name_;
    std::string gauge_name_;
    std::string parameters_;
    host::Box placement_{};
    Module* module_ = nullptr;
    host::GaugeHeader* header_ = nullptr;
    std::vector<host::ElementHeader*> elements_;
    std::vector<ElementState> states_;
    std::shared_ptr<InstanceStorage> storage_;
    std::vector<double> needle_angles_;    // unwrapped, for the turn-rate limit
    std::vector<std::optional<std::uint32_t>> icon_images_;  // what each icon's value names
    std::vector<host::Size> mask_sizes_;   // moving images: their mask's size, from install
    std::vector<char*> string_buffers_;    // version 610: this placement's text buffers, lent to the module's tree
    host::MouseRect* registered_rects_ = nullptr;  // version 610: what the gauge registered
    host::Size registered_size_{};
    std::optional<std::pair<int, int>> cursor_;
    bool installed_ = false;
};

// Where a point landed and what the host did with it.
struct MouseResult {
    bool hit = false;
    std::size_t rect_index = 0;      // index in the instance's mouse list
    std::int32_t cursor = host::cursor::none;
    std::uint32_t help_id = 0;
    std::string tooltip;             // tool-tip text under the point, arguments filled in
    bool sent_event = false;
    bool called_function = false;
};

struct SoundRecord {
    std::string gauge;
    std::uint32_t wave_id = 0;
    std::uint64_t frame = 0;
    std::uint64_t sequence = 0;
};

struct HostOptions {
    // Folder where module files (<name>.gau) are looked up by name.
    std::filesystem::path module_dir;
    // Whether an attached aircraft model applies key events to tokens (switches
    // toggle, radios step, ...; see sim/aircraft_model.h). Off: a
    // script holds every token exactly as it set it.
    bool aircraft_model = true;
    // The host program's file name as the modules' system look-up reports it.
    std::string program_name = "FS9";
    // Where the modules' sounds go (see sound_system.h); tape writes sound_tape.
    SoundBackend sound = SoundBackend::recording;
    std::filesystem::path sound_tape = "panel-sound.wav";
    // Opens the live and tape outputs (sound/sound_outputs.h: sound_output_opener()).
    SoundOutputOpener open_sound_output;
    // The most entries each log keeps between two dumps.
    std::size_t log_limit = 100000;
};

class PanelHost {
public:
    explicit PanelHost(HostOptions options = {});
    ~PanelHost();
    PanelHost(const PanelHost&) = delete;
    PanelHost& operator=(const PanelHost&) = delete;

    // Loads a module by name (from module_dir) or by path; loading the same
    // name again returns the module already loaded.
    Module& load_module(const std::string& name_or_path);
    // Unloads a module that has no placed gauges.
    void unload_module(const std::string& name);
    Module* find_module(const std::string& name);

    // Places "Module!Gauge" at a panel position and size with a parameter text.
    // `id` names the instance (default: the gauge name, numbered when taken).
    GaugeInstance& place(const std::string& module_gauge, host::Box placement = {},
                         const std::string& parameters = "", const std::string& id = "");
    void remove(GaugeInstance& instance);
    GaugeInstance* find_instance(const std::string& id);
    const std::vector<std::unique_ptr<GaugeInstance>>& instances() const { return instances_; }

    Variables& variables() { return *variables_; }

    // Runs frames: each sends every gauge message 6 and updates its elements,
    // then advances the clock by one tick.
    void run_frames(int count = 1);
    std::uint64_t frame() const { return frame_; }

    // One mouse action on a gauge, at a point in the gauge's own pixels.
    MouseResult mouse(GaugeInstance& instance, int x, int y, std::uint32_t flags);
    // What is under a point (cursor, help id, tool-tip) without acting; the
    // point is kept as the instance's cursor position and sent to rectangles
    // that take cursor moves.
    MouseResult hover(GaugeInstance& instance, int x, int y);
    // What is under the instance's last cursor position, if any.
    std::optional<MouseResult> under_cursor(GaugeInstance& instance);

    // Each log (key events, window requests, sounds) keeps at most
    // HostOptions::log_limit entries between two clears; what comes after is
    // counted as dropped (observers still see everything).
    const std::vector<KeyEvent>& key_events() const { return key_events_; }
    std::uint64_t dropped_key_events() const { return dropped_key_events_; }
    std::uint64_t dropped_window_requests() const { return dropped_window_requests_; }
    std::uint64_t dropped_sounds() const { return dropped_sounds_; }
    const std::vector<WindowRequest>& window_requests() const { return window_requests_; }
    const std::vector<SoundRecord>& sounds() const { return sounds_; }
    void clear_logs();

    // Called by the host's entry points; public so the entry points can reach them.
    void send_key_event(host::EventId id, std::int32_t value);
    void request_window(WindowAction action, std::uint32_t ident);
    void record_sound(std::uint32_t wave_id);
    // Observers of key events and window requests (the aircraft model, panels).
    void on_key_event(std::function<void(const KeyEvent&)> observer);
    void on_window_request(std::function<void(const WindowRequest&)> observer);
    // Called at the end of every frame with the simulated time it took (the
    // aircraft model's systems that change over time).
    void on_frame(std::function<void(double seconds)> observer);
    // Called at the start of every frame, before any gauge (a live feed polls there).
    void before_frame(std::function<void()> observer);

    // The element-list operations the modules' routines call back into.
    void element_list_install(host::ElementHeader* root, std::uintptr_t resource_handle);
    void element_list_update(host::ElementHeader* root);
    void element_list_kill(host::ElementHeader* root);
    void mouse_list_install(host::MouseRect* rects, host::GaugeHeader* gauge, const host::Size* size);
    void mouse_list_register(host::MouseRect* rects, host::GaugeHeader* gauge, bool registered);
    GaugeInstance* instance_of_root(host::ElementHeader* root);
    GaugeInstance* current_instance() { return current_; }

    const HostOptions& options() const { return options_; }
    // The system the modules' platform layer sees: program name, windows, sound.
    HostPlatform& platform() { return *platform_; }
    SoundSystem& sound_system();
    void set_aircraft_model(bool on) { options_.aircraft_model = on; }

    // What the simulator offers the modules beyond tokens (sim/ provides it):
    // objects that get_host_interface finds by name, and how
    // read_aircraft_variable reads the user's aircraft (0 without a reader).
    using AircraftVariableReader = std::function<double(std::uint32_t variable, std::uint32_t unit, std::uint32_t index)>;
    void provide_host_interface(const std::string& name, void* object);
    void* host_interface(const std::string& name) const;
    void provide_aircraft_variables(AircraftVariableReader reader) { aircraft_variables_ = std::move(reader); }
    double read_aircraft_variable(std::uint32_t variable, std::uint32_t unit, std::uint32_t index) const;
    // Objects of the simulator attached to the host: alive as long as the
    // host (past the removal of every gauge), found by name.
    void attach(const std::string& name, std::shared_ptr<void> object) { attachments_[name] = std::move(object); }
    void* attached(const std::string& name) const;

private:
    void install_instance(GaugeInstance& instance);
    // Version 610: every placement works on the module's one header and tree;
    // before calling for a placement the host lends them its parameter text,
    // its identity and its string buffers.
    void lend_shared_gauge(GaugeInstance& instance);
    void update_instance(GaugeInstance& instance);
    void send_message(GaugeInstance& instance, std::uint32_t message, std::uintptr_t extra);
    void compute_element(GaugeInstance& instance, std::size_t index);
    MouseResult describe_point(GaugeInstance& instance, const std::vector<MouseNode>& nodes, int x, int y);
    std::string unique_id(const std::string& wanted);

    HostOptions options_;
    std::unique_ptr<Variables> variables_;
    std::map<std::string, std::unique_ptr<Module>> modules_;
    std::vector<std::unique_ptr<GaugeInstance>> instances_;
    std::vector<KeyEvent> key_events_;
    std::vector<WindowRequest> window_requests_;
    std::vector<SoundRecord> sounds_;
    std::vector<std::function<void(const KeyEvent&)>> key_observers_;
    std::vector<std::function<void(const WindowRequest&)>> window_observers_;
    std::vector<std::function<void(double)>> frame_observers_;
    std::uint64_t dropped_key_events_ = 0;
    std::uint64_t dropped_window_requests_ = 0;
    std::uint64_t dropped_sounds_ = 0;
    std::unordered_map<std::string, GaugeInstance*> instances_by_id_;
    std::unordered_map<std::string, int> next_number_;  // per wanted id: where numbering goes on
    std::map<std::string, void*> host_interfaces_;
    AircraftVariableReader aircraft_variables_;
    std::map<std::string, std::shared_ptr<void>> attachments_;
    std::vector<std::function<void()>> frame_starters_;
    GaugeInstance* current_ = nullptr;
    std::uint64_t frame_ = 0;
    std::uint64_t sequence_ = 0;
    // Last, so it ends first, while the clock and logs it reports to still stand.
    std::unique_ptr<HostPlatform> platform_;
};

// The drawing context the host gave a static element with the
// drawing-context flag, or null.
const platform::drawing::DrawingContext* drawing_context(const host::ElementHeader& element);

// The host whose call into a module is in progress, or null. The entry
// points of the host function table and the platform stand-ins reach their
// host through it; it is set for the duration of each call into a module.
PanelHost* active_host();

// How many calls into gauge code the hosts of this process have made. A
// gauge changes its elements, their states and its drawings only in such
// calls, and the host computes states only in them: whoever saw the same
// count before knows that nothing of any gauge changed since.
std::uint64_t gauge_code_runs();

}  // namespace panelhost
