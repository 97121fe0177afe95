/*
 * Implements two command-line subcommands that draw a whole panel, one of its windows or a single
 * gauge to a PNG. The constructor binds options to members, parsing fills them, and the run step
 * then dispatches to the chosen command. Both commands follow the same path: place the gauges in
 * the host, apply the token values and lights, run the frames, then draw with the resulting
 * lighting. Problems that still allow a picture are printed to the error stream, while unusable
 * input throws.
 */
#include "panelhost/render/render_commands.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <iostream>
#include <memory>

#include "panelhost/render/panel_config.h"
#include "panelhost/render/renderer.h"
#include "panelhost/core/parse.h"

namespace panelhost {
namespace {

// Splits at the first '=', so a text value may itself contain one. A value in double quotes is
// stored as text without them, and "" stores an empty text; a lone quote is too short for that and
// goes to the number parser.
void assign(PanelHost& host, const std::string& assignment) {
    const auto equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0)
        throw HostError("--set needs TOKEN=VALUE, got " + quoted(assignment));
    const auto token = static_cast<host::TokenId>(
        parse_integer(assignment.substr(0, equals), "--set token", 1, highest_token));
    const std::string value = assignment.substr(equals + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        host.variables().set_text(token, value.substr(1, value.size() - 2));
        return;
    }
    host.variables().set(token, parse_number(value, "value of token " + std::to_string(token)));
}

// Shared by both subcommands, so they accept the same settings. The range and membership checks
// reject bad values during parsing, before any gauge is placed.
void add_settings(CLI::App* command, RenderSettings& settings) {
    command->add_option("--scale", settings.scale, "Pixels per design unit (default 1)")
        ->check(CLI::Range(0.01, 16.0));
    command->add_flag("--night", settings.night, "Night: the panel dark, lit elements glowing");
    command->add_option("--lights", settings.lights, "Panel lights (token 10): on or off; at night on unless set")
        ->check(CLI::IsMember({"on", "off"}));
    command->add_option("--set", settings.assignments, "Token value before the frames: TOKEN=VALUE or TOKEN=\"text\"");
    command->add_option("--frames", settings.frames, "Frames to run before drawing (default 1)")
        ->check(CLI::Range(0, 100000));
}

}  // namespace

// Expects the gauges to be placed already, so that they take part in the frames run here.
Lighting prepare_frame(PanelHost& host, const RenderSettings& settings) {
    for (const std::string& assignment : settings.assignments) assign(host, assignment);
    bool set_explicitly = false;
    // The "=" in the prefix keeps longer token numbers apart: with token 10, "10=0" matches but
    // "100=0" does not.
    for (const std::string& assignment : settings.assignments)
        if (assignment.rfind(std::to_string(panel_lights_token) + "=", 0) == 0) set_explicitly = true;
    // An explicit --lights is applied after the assignments and so overrides a --set of the same
    // token. Without it, night turns the lights on unless --set named the token; by day they keep
    // the value they have.
    if (settings.lights == "on" || (settings.lights.empty() && settings.night && !set_explicitly))
        host.variables().set(panel_lights_token, 1);
    else if (settings.lights == "off")
        host.variables().set(panel_lights_token, 0);
    // The lighting is read after the frames because gauges may change the variables while running.
    // With zero frames the drawing uses the state as just set.
    host.run_frames(settings.frames);
    return panel_lighting(host.variables(), settings.night);
}

// Returns the two kinds of problems as separate counts and leaves it to the caller whether they
// are fatal. The panel lives only for this call, and its gauges leave the host with it.
PanelProblems render_panel_command(PanelHost& host, const std::string& panel_path, const std::string& output,
                                   const std::string& window_name, bool all_windows, const RenderSettings& settings,
                                   std::ostream& err) {
    Panel panel(host, load_panel_config(panel_path));
    for (const ConfigError& error : panel.errors()) err << error.text() << '\n';
    const Lighting lighting = prepare_frame(host, settings);
    Renderer renderer;
    if (!renderer.fonts_loaded()) err << "panelhost: panel fonts not found; using the system's fonts\n";
    Image picture;
    // A named window is drawn alone, even if closed, and `all_windows` then has no effect. An
    // unknown name throws before any picture is written.
    if (!window_name.empty()) {
        const Panel::Window* window = panel.find_window(window_name);
        if (window == nullptr) throw HostError(panel_path + ": no window '" + window_name + "'");
        picture = panel.render_window(renderer, *window, settings.scale, lighting);
    } else {
        picture = panel.render(renderer, settings.scale, lighting, all_windows);
    }
    picture.write_png(output);
    return {static_cast<int>(panel.count(ConfigError::Kind::configuration)),
            static_cast<int>(panel.count(ConfigError::Kind::missing_module))};
}

// Returns the number of bitmaps not found; each is printed and the gauge is still drawn. Unlike a
// panel's gauges, this one is not removed from the host here.
int render_gauge_command(PanelHost& host, const std::string& module_gauge, const std::string& parameters,
                         const std::string& output, const RenderSettings& settings, std::ostream& err) {
    GaugeInstance& gauge = host.place(module_gauge, {}, parameters);
    for (const std::string& missing : gauge.missing_images) err << "bitmap not found: " << missing << '\n';
    const Lighting lighting = prepare_frame(host, settings);
    Renderer renderer;
    if (!renderer.fonts_loaded()) err << "panelhost: panel fonts not found; using the system's fonts\n";
    renderer.render_gauge(gauge, settings.scale, lighting).write_png(output);
    return static_cast<int>(gauge.missing_images.size());
}

// CLI11 keeps references to the bound members, so this object must stay at its address until
// parsing is done. Both subcommands write to the same input, output and settings members.
RenderCommands::RenderCommands(CLI::App& app) {
    panel_ = app.add_subcommand("render-panel", "Draw a panel (or one window) to a PNG");
    panel_->add_option("panel", input_, "panel.cfg, or a folder holding one")->required();
    panel_->add_option("output", output_, "PNG file to write")->required();
    panel_->add_option("--window", window_, "Only this window: WindowNN, its title or its ident");
    panel_->add_flag("--all-windows", all_windows_, "Draw closed windows too");
    panel_->add_flag("--strict", strict_, "Fail when the configuration has errors");
    panel_->add_flag("--strict-modules", strict_modules_, "Fail when a gauge's module is not installed");
    add_settings(panel_, settings_);

    gauge_ = app.add_subcommand("render-gauge", "Draw one gauge with given token values to a PNG");
    gauge_->add_option("gauge", input_, "Module!Gauge")->required();
    gauge_->add_option("output", output_, "PNG file to write")->required();
    gauge_->add_option("--params", parameters_, "The gauge's parameter text");
    add_settings(gauge_, settings_);
}

// Call after parsing. Returns false when neither subcommand was given, so the caller can try other
// commands.
bool RenderCommands::run(PanelHost& host) {
    if (panel_ != nullptr && panel_->parsed()) {
        const PanelProblems problems =
            render_panel_command(host, input_, output_, window_, all_windows_, settings_, std::cerr);
        // The strict checks come after drawing, so the PNG has been written even when they throw.
        // --strict ignores missing modules, which only --strict-modules makes fatal; with both
        // set, configuration errors are reported first.
        if (strict_ && problems.configuration > 0)
            throw HostError(input_ + ": configuration errors: " + std::to_string(problems.configuration));
        if (strict_modules_ && problems.missing_modules > 0)
            throw HostError(input_ + ": gauges of modules not installed: " + std::to_string(problems.missing_modules));
        return true;
    }
    if (gauge_ != nullptr && gauge_->parsed()) {
        // The count of missing bitmaps is dropped here, so they never make the command fail.
        render_gauge_command(host, input_, parameters_, output_, settings_, std::cerr);
        return true;
    }
    return false;
}

}  // namespace panelhost
