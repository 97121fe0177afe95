// A loaded gauge module: the shared library, its exported records and its
// resource directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/gauge.h"
#include "platform/resources.h"

namespace panelhost {

class Module {
public:
    // Loads the library, writes the host function table into its ImportTable
    // before anything else, and reads its Linkage. Throws HostError naming the
    // file and what is missing.
    Module(const std::filesystem::path& path, host::HostFunctionTable* table);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const std::string& name() const { return name_; }
    const std::filesystem::path& path() const { return path_; }
    const host::ModuleLinkage& linkage() const { return *linkage_; }
    // The gauge headers in Linkage order.
    const std::vector<host::GaugeHeader*>& gauges() const { return gauges_; }
    host::GaugeHeader* find_gauge(const std::string& gauge_name) const;
    // The resource handle passed with service message 2 (0 when the module has no resources).
    std::uintptr_t resource_handle() const { return resource_handle_; }
    // Looked up in an index made at load: the host asks for images every frame.
    const platform::Resource* find_resource(std::uint32_t id, const char* type) const;
    // Whether the module carries any bitmap at all.
    bool has_bitmaps() const { return has_bitmaps_; }
    int placed_instances = 0;

private:
    std::string name_;
    std::filesystem::path path_;
    void* library_ = nullptr;
    const host::ModuleLinkage* linkage_ = nullptr;
    std::vector<host::GaugeHeader*> gauges_;
    std::uintptr_t resource_handle_ = 0;
    bool has_bitmaps_ = false;
    std::map<std::pair<std::string, std::uint32_t>, const platform::Resource*> resources_;
};

// The address of a named section in a loaded library, or 0 (reads the file's
// section table and adds the library's load address).
std::uintptr_t find_loaded_section(void* library, const std::filesystem::path& path,
                                   const std::string& section);

// What is wrong with a file given as a module before it is loaded, or an
// empty text: it must be a regular file holding a shared library of this
// program's ELF class, byte order and machine whose program headers and
// loaded segments lie within the file (a cut file would fault in the loader).
std::string module_file_problem(const std::filesystem::path& path);

// Width and height from a PNG's header, or 0 x 0 when the bytes are no PNG.
host::Size png_size(const unsigned char* data, std::size_t size);

}  // namespace panelhost
