// Test fixture: a fresh panel host (and so a freshly loaded module) for each
// test, with helpers to place gauges, set tokens, run frames and click.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "panelhost/core/panel_host.h"
#include "panelhost/sim/aircraft_model.h"
#include "panelhost/sound/sound_outputs.h"

namespace panelhost::testing {

class GaugeTest : public ::testing::Test {
protected:
    // Tests that want the aircraft model (key events applied to tokens) set
    // this before placing a gauge.
    HostOptions options() const {
        HostOptions o;
        o.module_dir = GAU_MODULE_DIR;
        o.aircraft_model = false;
        o.open_sound_output = sound_output_opener();
        return o;
    }

    PanelHost& host() {
        if (!host_) reset_host(options());
        return *host_;
    }
    void reset_host(HostOptions o) {
        host_ = std::make_unique<PanelHost>(std::move(o));
        attach_aircraft_model(*host_);
    }

    GaugeInstance& place(const std::string& module_gauge, const std::string& parameters = "") {
        return host().place(module_gauge, {}, parameters);
    }
    void set(host::TokenId id, double value) { host().variables().set(id, value); }
    void set_text(host::TokenId id, const std::string& text) { host().variables().set_text(id, text); }
    void frames(int count = 1) { host().run_frames(count); }
    MouseResult click(GaugeInstance& gauge, int x, int y,
                      std::uint32_t flags = host::mouse_flags::left_click) {
        return host().mouse(gauge, x, y, flags);
    }
    // Key events sent since the last call, as (id, value) pairs.
    std::vector<std::pair<host::EventId, std::int32_t>> take_events() {
        std::vector<std::pair<host::EventId, std::int32_t>> result;
        for (const KeyEvent& event : host().key_events()) result.emplace_back(event.id, event.value);
        host().clear_logs();
        return result;
    }

    void TearDown() override { host_.reset(); }

private:
    std::unique_ptr<PanelHost> host_;
};

}  // namespace panelhost::testing
