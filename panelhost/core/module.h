// A loaded gauge module: the shared library, its exported records and its
// resource directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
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
    // The resource handle passed with service message 2 (0 when the module has
    // no resources): on Linux the address of its resource directory, on
    // Windows the module's own handle (HMODULE).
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
    std::vector<platform::Resource> resource_list_;  // what the module carries, in its order
    std::map<std::pair<std::string, std::uint32_t>, const platform::Resource*> resources_;
};

// What is wrong with a file given as a module before it is loaded, or an
// empty text. On Linux it must be a regular file holding a shared library of
// this program's ELF class, byte order and machine whose program headers and
// loaded segments lie within the file (a cut file would fault in the loader);
// on Windows, what pe_module_file_problem says.
std::string module_file_problem(const std::filesystem::path& path);

// The same for a Windows module: a regular file holding a 32-bit i386 DLL
// ("MZ", then the PE header it points to), whose headers and sections lie
// within the file. Checked on every system, so the check itself is tested
// everywhere.
std::string pe_module_file_problem(const std::filesystem::path& path);

// Width and height from a PNG's header, or 0 x 0 when the bytes are no PNG.
host::Size png_size(const unsigned char* data, std::size_t size);

// Width and height of a device-independent bitmap as a Windows BITMAP
// resource holds it (its info header, no file header; a negative height is a
// top-down picture), or 0 x 0 when the bytes are none.
host::Size dib_size(const unsigned char* data, std::size_t size);

// The size of a module's BITMAP resource: a PNG on Linux, a DIB on Windows.
host::Size bitmap_size(const unsigned char* data, std::size_t size);

}  // namespace panelhost
