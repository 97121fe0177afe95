/*
 * Gets the host program's file name first, then hands it to the version callback of the host's
 * services; a failure in either step ends the look-up.
 */
#include "platform/version.h"

#include "platform/services.h"
#include "platform/system.h"

namespace platform {

namespace {
constexpr std::size_t file_name_capacity = 260;
}

bool host_program_version(FileVersion* version) {
    if (version == nullptr) return false;
    char file_name[file_name_capacity];
    if (!host_program_file_name(file_name, sizeof file_name)) return false;
    const GauPlatformServices* services = host_services();
    if (services == nullptr || services->program_file_version == nullptr) return false;
    // A local receives both halves, so a failing callback cannot leave *version half written.
    FileVersion found;
    if (services->program_file_version(file_name, &found.most_significant, &found.least_significant) == 0)
        return false;
    *version = found;
    return true;
}

}  // namespace platform
