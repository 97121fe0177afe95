// The bench's report of what each gauge does, as JSON.
#pragma once

#include <nlohmann/json.hpp>

#include "panelhost/core/panel_host.h"

namespace panelhost {

const char* kind_name(host::ElementKind kind);
std::string hex(std::uint32_t value);

// One element, as the host computed it on the last frame.
nlohmann::ordered_json dump_element(const GaugeInstance& instance, std::size_t index);
// One gauge instance: header words, elements, mouse list, what is under the cursor.
nlohmann::ordered_json dump_instance(PanelHost& host, GaugeInstance& instance);
// Everything: the frame, the instances (all, or the named ones), and the key
// events, sounds and window requests logged since the last dump.
nlohmann::ordered_json dump_host(PanelHost& host, const std::vector<std::string>& only = {});

}  // namespace panelhost
