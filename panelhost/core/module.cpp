/*
 * Loads a gauge module and keeps what the host needs from it, and reads picture sizes from raw
 * header bytes. The Module constructor checks the file, opens the library, finds its two exports,
 * writes the host table, collects gauges and resources, and calls the module's init last. The
 * gauge, linkage and resource pointers lead into the loaded library, so they hold only as long as
 * the Module does. The destructor runs the module's deinit before closing the library.
 */
#include "panelhost/core/module.h"

#include <cstring>

#include "panelhost/core/module_library.h"
#include "panelhost/core/panel_host.h"

namespace panelhost {

namespace {

constexpr std::size_t max_gauges = 4096;

// Built byte by byte, so neither the machine's byte order nor the alignment of the data matters.
// The bytes 38 FF FF FF give -200.
std::int32_t read_le32(const unsigned char* at) {
    return static_cast<std::int32_t>(std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
                                     std::uint32_t{at[3]} << 24);
}

std::uint16_t read_le16(const unsigned char* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

}  // namespace

// `size` is meaningful only when the returned text is empty. Links are followed, so a link to a
// regular file passes.
std::string regular_file_problem(const std::filesystem::path& path, std::uintmax_t& size) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) return "no file " + path.string();
    if (std::filesystem::is_directory(status)) return path.string() + " is a directory, not a module file";
    if (!std::filesystem::is_regular_file(status)) return path.string() + " is not a regular file";
    size = std::filesystem::file_size(path, error);
    if (error) return "cannot read the size of " + path.string();
    return {};
}

host::Size png_size(const unsigned char* data, std::size_t size) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then width at 16 and height at 20, both big-endian.
    if (data == nullptr || size < 24 || std::memcmp(data, signature, 8) != 0 ||
        std::memcmp(data + 12, "IHDR", 4) != 0)
        return {};
    auto be32 = [&](std::size_t at) {
        return static_cast<std::int32_t>((std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
                                         (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]});
    };
    return {be32(16), be32(20)};
}

host::Size dib_size(const unsigned char* data, std::size_t size) {
    if (data == nullptr || size < 12) return {};
    const auto header_size = static_cast<std::uint32_t>(read_le32(data));
    if (header_size == 12) {  // the old core header: 16-bit width and height
        const std::uint16_t width = read_le16(data + 4);
        const std::uint16_t height = read_le16(data + 6);
        // The plane count must be 1 in either header form; it helps to tell a bitmap from other
        // data that happens to begin with a matching size.
        if (read_le16(data + 8) != 1 || width == 0 || height == 0) return {};
        return {width, height};
    }
    // The info header and its later versions (V2, V3, V4, V5).
    if (header_size != 40 && header_size != 52 && header_size != 56 && header_size != 108 && header_size != 124)
        return {};
    // The first check only ensured 12 bytes, while the fields below reach byte 13.
    if (size < header_size) return {};
    const std::int32_t width = read_le32(data + 4);
    const std::int32_t height = read_le32(data + 8);
    // INT32_MIN is refused because its negation does not fit in 32 bits. Any other negative height
    // is turned positive below: -200 gives 200.
    if (read_le16(data + 12) != 1 || width <= 0 || height == 0 || height == INT32_MIN) return {};
    return {width, height < 0 ? -height : height};
}

host::Size bitmap_size(const unsigned char* data, std::size_t size) {
#ifdef _WIN32
    return dib_size(data, size);
#else
    return png_size(data, size);
#endif
}

Module::Module(const std::filesystem::path& path, host::HostFunctionTable* table) : path_(path) {
    name_ = path.filename().string();
    // "clock.gau" becomes "clock"; a file named just ".gau" keeps its name, so the module name
    // does not end up empty. It is set before the checks because their messages use it.
    if (name_.size() > 4 && name_.ends_with(".gau")) name_.resize(name_.size() - 4);
    if (const std::string problem = module_file_problem(path); !problem.empty())
        throw HostError("module '" + name_ + "': " + problem);
    std::string why;
    library_ = library::open(path, why);
    if (library_ == nullptr)
        throw HostError("module '" + name_ + "': cannot load " + path.string() + ": " + (why.empty() ? "unknown error" : why));
    auto* import_table = static_cast<host::ImportTableRecord*>(library::symbol(library_, host::import_table_symbol));
    linkage_ = static_cast<const host::ModuleLinkage*>(library::symbol(library_, host::linkage_symbol));
    if (import_table == nullptr || linkage_ == nullptr) {
        // A constructor that throws does not run the destructor, so the library has to be closed
        // by hand here and in the gauge loop below.
        library::close(library_);
        throw HostError("module '" + name_ + "' (" + path.string() + "): missing export " +
                        (import_table == nullptr ? "ImportTable" : "Linkage"));
    }
    // The table goes in before the module is asked for anything.
    if (import_table->host.id == host::import_table_id) import_table->host.table = table;
    // A null list counts as no gauges. 4096 entries are accepted, and one more before the null
    // throws.
    for (std::size_t i = 0; linkage_->gauges != nullptr && linkage_->gauges[i] != nullptr; ++i) {
        if (i == max_gauges) {
            library::close(library_);
            throw HostError("module '" + name_ + "': gauge list in Linkage is not terminated");
        }
        gauges_.push_back(linkage_->gauges[i]);
    }
    resource_handle_ = library::resource_handle(library_, path);
    resource_list_ = library::resources(library_, resource_handle_);
    for (const platform::Resource& resource : resource_list_) {
        if (resource.type == nullptr) continue;
        // The index points at elements of resource_list_, so that vector must not be changed after
        // this loop.
        resources_.try_emplace({resource.type, resource.id}, &resource);  // the first of equals wins
        if (std::string(resource.type) == "BITMAP") has_bitmaps_ = true;
    }
    // Comes last, so the module's own code starts with the host table in place and its gauges and
    // resources already recorded.
    if (linkage_->init) linkage_->init();
}

Module::~Module() {
    // deinit is code inside the library and linkage_ points into it, so both must be used before
    // the close.
    if (linkage_ && linkage_->deinit) linkage_->deinit();
    if (library_) library::close(library_);
}

const platform::Resource* Module::find_resource(std::uint32_t id, const char* type) const {
    // The key holds a std::string, which must not be built from a null pointer.
    if (type == nullptr) return nullptr;
    auto found = resources_.find({type, id});
    return found == resources_.end() ? nullptr : found->second;
}

host::GaugeHeader* Module::find_gauge(const std::string& gauge_name) const {
    // Gauges without a name are passed over; among equal names the first in Linkage order is
    // returned.
    for (host::GaugeHeader* gauge : gauges_)
        if (gauge->name != nullptr && gauge_name == gauge->name) return gauge;
    return nullptr;
}

}  // namespace panelhost
