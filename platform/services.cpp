/*
 * Finds the host's service table by symbol name on each call, refusing one whose version differs
 * or whose size is too small.
 */
#include "platform/services.h"

#include <dlfcn.h>

namespace platform {

const GauPlatformServices* host_services() {
    const auto* table =
        static_cast<const GauPlatformServices*>(dlsym(RTLD_DEFAULT, GAU_PLATFORM_SERVICES_SYMBOL));
    if (table == nullptr || table->version != gau_platform_services_version ||
        table->size < sizeof(GauPlatformServices))
        return nullptr;
    return table;
}

}  // namespace platform
