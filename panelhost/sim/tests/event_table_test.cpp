// The aircraft model's event table against what the modules really send:
// every gauge of every module is placed, powered and unpowered, and every
// mouse rectangle is clicked, released, right-clicked, dragged and hovered at
// several points; every key event that comes out must have its row, and the
// rows must say truly whether the model acts on them.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "panelhost/core/module.h"
#include "panelhost/core/mouse_tree.h"
#include "panelhost/core/panel_host.h"
#include "panelhost/sim/aircraft_model.h"
#include "panelhost/sim/event_table.h"

namespace {

using panelhost::PanelHost;

const char* const modules[] = {"Pelmar_Instr", "Orlen.TavishB", "Orlen.Tavish", "Orlen.Tavish.ap", "EHSI"};

constexpr std::uint32_t actions[] = {
    host::mouse_flags::left_click, host::mouse_flags::left_release, host::mouse_flags::right_click,
    host::mouse_flags::left_drag,  host::mouse_flags::move,
};

// A powered, flying aircraft, so that gauges with power conditions act.
void power_up(PanelHost& host) {
    const std::pair<host::TokenId, double> values[] = {
        {61, 185},  {74, 8540}, {75, 1013}, {65, 520}, {84, 95},  {364, 1},  {753, 28}, {755, 28},
        {759, 28},  {761, 28.5}, {763, 28.5}, {10, 1}, {625, 90}, {644, 90}, {629, 0.6}, {648, 0.6},
        {701, 0.9}, {103, 1},  {614, 300}, {615, 60}, {291, 0.5}, {297, 0.5}, {116, 180}, {109, 9000},
    };
    for (const auto& [token, value] : values) host.variables().set(token, value);
}

// Every key event the gauges of a module send in these conditions.
std::map<host::EventId, std::string> events_sent(const char* module_name, bool powered) {
    panelhost::HostOptions options;
    options.module_dir = GAU_MODULE_DIR;
    options.aircraft_model = false;  // hold the tokens where they are put
    PanelHost host(options);
    if (powered) power_up(host);
    panelhost::Module& module = host.load_module(module_name);
    std::map<host::EventId, std::string> sent;
    auto collect = [&](const std::string& gauge) {
        for (const panelhost::KeyEvent& event : host.key_events()) sent.emplace(event.id, gauge);
        host.clear_logs();
    };
    for (const host::GaugeHeader* header : module.gauges()) {
        const std::string name = header->name ? header->name : "";
        panelhost::GaugeInstance& gauge = host.place(std::string(module_name) + "!" + name);
        host.run_frames(20);
        collect(name);
        const auto nodes = panelhost::build_mouse_tree(gauge.mouse_rects(), gauge.pixel_size());
        for (const panelhost::MouseNode& node : nodes) {
            const host::MouseRect& rect = gauge.mouse_rects()[node.index];
            if (rect.flags == 0) continue;
            const host::Box box = node.whole_gauge ? host::Box{0, 0, gauge.pixel_size().width, gauge.pixel_size().height}
                                                   : node.box;
            const int xs[] = {box.x + 1, box.x + box.width / 4, box.x + box.width / 2, box.x + box.width * 3 / 4,
                              box.x + box.width - 1};
            const int ys[] = {box.y + 1, box.y + box.height / 2, box.y + box.height - 1};
            for (std::uint32_t action : actions) {
                if ((rect.flags & action) == 0) continue;
                for (int x : xs)
                    for (int y : ys) {
                        host.mouse(gauge, x, y, action);
                        host.run_frames(1);
                    }
            }
            collect(name);
        }
        host.remove(gauge);
        collect(name);
    }
    return sent;
}

TEST(AircraftEventTable, EveryEventTheModulesSendHasItsRow) {
    std::map<host::EventId, std::string> sent;
    for (const char* module : modules)
        for (bool powered : {false, true})
            for (const auto& [id, gauge] : events_sent(module, powered)) sent.emplace(id, std::string(module) + "!" + gauge);
    ASSERT_GT(sent.size(), 50u);  // the collection reaches the switches, knobs and buttons
    std::string missing;
    for (const auto& [id, gauge] : sent)
        if (panelhost::find_event_row(id) == nullptr) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%X", id);
            missing += std::string("\n  ") + hex + " sent by " + gauge;
        }
    EXPECT_TRUE(missing.empty()) << "events without a row in the aircraft model's table:" << missing;
}

// A row that names an effect is one the model acts on, and a row that says
// "logged only" is one it leaves alone.
TEST(AircraftEventTable, RowsSayTrulyWhetherTheModelActs) {
    std::set<host::EventId> seen;
    for (const panelhost::EventRow& row : panelhost::aircraft_event_table()) {
        EXPECT_TRUE(seen.insert(row.id).second) << "two rows for " << row.id;
        panelhost::Variables variables;
        panelhost::KeyEvent event;
        event.id = row.id;
        const bool acted = panelhost::apply_aircraft_event(event, variables);
        EXPECT_EQ(acted, !row.logged_only()) << std::hex << "0x" << row.id << ": " << row.effect;
    }
}

}  // namespace
