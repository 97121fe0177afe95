// The file version of the host program, as the version resource of its
// executable gives it.
#pragma once

#include <cstdint>

namespace platform {

struct FileVersion {
    std::uint32_t most_significant = 0;   // major << 16 | minor
    std::uint32_t least_significant = 0;  // build << 16 | revision
};

// Looks up the host program's file name, then that file's fixed version
// information. False, leaving *version alone, when any step fails.
bool host_program_version(FileVersion* version);

}  // namespace platform
