// The module's own gauges, as the generator links them: the Linkage list and
// the needles in each gauge's element tree.
#include "art/needle_scale.h"
#include "host/module.h"

namespace art {

std::vector<const host::GaugeHeader*> registered_gauges() {
    std::vector<const host::GaugeHeader*> gauges;
    if (Linkage.gauges == nullptr) return gauges;
    // The list ends with a null pointer instead of carrying a count.
    for (host::GaugeHeader* const* gauge = Linkage.gauges; *gauge != nullptr; ++gauge)
        gauges.push_back(*gauge);
    return gauges;
}

// Gauges without a name are skipped, and the first match wins if a name occurs twice.
const host::GaugeHeader* find_gauge(std::string_view name) {
    for (const host::GaugeHeader* gauge : registered_gauges())
        if (gauge->name != nullptr && name == gauge->name) return gauge;
    return nullptr;
}

// occurrence counts from 0, in the order of the walk, among needles that share image_id. The
// result is empty when the gauge or that needle does not exist.
std::optional<DialScale> needle_scale(std::string_view gauge_name, std::uint32_t image_id,
                                      int occurrence) {
    const host::GaugeHeader* gauge = find_gauge(gauge_name);
    if (gauge == nullptr) return std::nullopt;
    std::optional<DialScale> found;
    int seen = 0;
    walk_elements(gauge->root, [&](const host::ElementHeader& element) {
        if (found || element.kind != host::ElementKind::needle || element.image_id != image_id) return;
        // Compared before counting up, so occurrence 1 skips the first match and takes the second.
        if (seen++ == occurrence)
            found.emplace(*reinterpret_cast<const host::NeedleElement*>(&element));
    });
    return found;
}

}  // namespace art
