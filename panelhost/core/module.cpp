#include "panelhost/core/module.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <bit>
#include <cstring>
#include <fstream>

#include "panelhost/core/panel_host.h"

namespace panelhost {

namespace {

constexpr std::size_t max_gauges = 4096;

template <typename T>
bool read_at(std::ifstream& file, std::uint64_t offset, T& out) {
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(reinterpret_cast<char*>(&out), sizeof out);
    return static_cast<bool>(file);
}

#if defined(__x86_64__)
constexpr std::uint16_t own_machine = EM_X86_64;
#elif defined(__aarch64__)
constexpr std::uint16_t own_machine = EM_AARCH64;
#else
constexpr std::uint16_t own_machine = EM_NONE;  // not checked
#endif

const char* machine_name(std::uint16_t machine) {
    switch (machine) {
        case EM_X86_64: return "x86-64";
        case EM_AARCH64: return "AArch64";
        case EM_386: return "i386";
        case EM_ARM: return "ARM";
        default: return nullptr;
    }
}

}  // namespace

std::string module_file_problem(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) return "no file " + path.string();
    if (std::filesystem::is_directory(status)) return path.string() + " is a directory, not a module file";
    if (!std::filesystem::is_regular_file(status)) return path.string() + " is not a regular file";
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return "cannot read the size of " + path.string();
    std::ifstream file(path, std::ios::binary);
    if (!file) return "cannot open " + path.string();
    Elf64_Ehdr elf{};
    if (size < sizeof elf || !read_at(file, 0, elf)) return path.string() + " is too short to be a module (" +
                                                            std::to_string(size) + " bytes)";
    if (std::memcmp(elf.e_ident, ELFMAG, SELFMAG) != 0) return path.string() + " is not an ELF shared library";
    if (elf.e_ident[EI_CLASS] != ELFCLASS64) return path.string() + " is not a 64-bit library";
    const unsigned char own_order = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    if (elf.e_ident[EI_DATA] != own_order) return path.string() + " has the wrong byte order";
    if (elf.e_type != ET_DYN) return path.string() + " is not a shared library";
    if (own_machine != EM_NONE && elf.e_machine != own_machine) {
        const char* machine = machine_name(elf.e_machine);
        return path.string() + " is built for another machine (" +
               (machine ? std::string(machine) : "machine " + std::to_string(elf.e_machine)) + ", this host runs " +
               machine_name(own_machine) + ")";
    }
    if (elf.e_phentsize != sizeof(Elf64_Phdr) || elf.e_phnum == 0)
        return path.string() + ": its program headers are malformed";
    const std::uint64_t headers_end = elf.e_phoff + std::uint64_t{elf.e_phnum} * sizeof(Elf64_Phdr);
    if (elf.e_phoff > size || headers_end > size)
        return path.string() + " is cut short: its program headers end at byte " + std::to_string(headers_end) +
               " of " + std::to_string(size);
    for (std::uint16_t i = 0; i < elf.e_phnum; ++i) {
        Elf64_Phdr segment{};
        if (!read_at(file, elf.e_phoff + std::uint64_t{i} * sizeof segment, segment))
            return "cannot read " + path.string();
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) continue;
        const std::uint64_t end = segment.p_offset + segment.p_filesz;
        if (end < segment.p_offset || end > size)
            return path.string() + " is cut short: a loaded segment ends at byte " + std::to_string(end) + " of " +
                   std::to_string(size);
    }
    return {};
}

std::uintptr_t find_loaded_section(void* library, const std::filesystem::path& path,
                                   const std::string& section) {
    std::ifstream file(path, std::ios::binary);
    Elf64_Ehdr elf{};
    if (!read_at(file, 0, elf) || std::memcmp(elf.e_ident, ELFMAG, SELFMAG) != 0 ||
        elf.e_ident[EI_CLASS] != ELFCLASS64 || elf.e_shentsize != sizeof(Elf64_Shdr) ||
        elf.e_shstrndx >= elf.e_shnum)
        return 0;
    Elf64_Shdr names{};
    if (!read_at(file, elf.e_shoff + elf.e_shstrndx * sizeof(Elf64_Shdr), names)) return 0;
    for (std::uint16_t i = 0; i < elf.e_shnum; ++i) {
        Elf64_Shdr header{};
        if (!read_at(file, elf.e_shoff + i * sizeof(Elf64_Shdr), header)) return 0;
        if (header.sh_name >= names.sh_size) continue;
        std::string name;
        file.seekg(static_cast<std::streamoff>(names.sh_offset + header.sh_name));
        std::getline(file, name, '\0');
        if (name != section || header.sh_addr == 0) continue;
        link_map* map = nullptr;
        if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return 0;
        return static_cast<std::uintptr_t>(map->l_addr + header.sh_addr);
    }
    return 0;
}

host::Size png_size(const unsigned char* data, std::size_t size) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data == nullptr || size < 24 || std::memcmp(data, signature, 8) != 0 ||
        std::memcmp(data + 12, "IHDR", 4) != 0)
        return {};
    auto be32 = [&](std::size_t at) {
        return static_cast<std::int32_t>((std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
                                         (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]});
    };
    return {be32(16), be32(20)};
}

Module::Module(const std::filesystem::path& path, host::HostFunctionTable* table) : path_(path) {
    name_ = path.filename().string();
    if (name_.size() > 4 && name_.ends_with(".gau")) name_.resize(name_.size() - 4);
    if (const std::string problem = module_file_problem(path); !problem.empty())
        throw HostError("module '" + name_ + "': " + problem);
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        const char* why = dlerror();
        throw HostError("module '" + name_ + "': cannot load " + path.string() + ": " + (why ? why : "unknown error"));
    }
    auto* import_table = static_cast<host::ImportTableRecord*>(dlsym(library_, host::import_table_symbol));
    linkage_ = static_cast<const host::ModuleLinkage*>(dlsym(library_, host::linkage_symbol));
    if (import_table == nullptr || linkage_ == nullptr) {
        dlclose(library_);
        throw HostError("module '" + name_ + "' (" + path.string() + "): missing export " +
                        (import_table == nullptr ? "ImportTable" : "Linkage"));
    }
    // The table goes in before the module is asked for anything.
    if (import_table->host.id == host::import_table_id) import_table->host.table = table;
    for (std::size_t i = 0; linkage_->gauges != nullptr && linkage_->gauges[i] != nullptr; ++i) {
        if (i == max_gauges) {
            dlclose(library_);
            throw HostError("module '" + name_ + "': gauge list in Linkage is not terminated");
        }
        gauges_.push_back(linkage_->gauges[i]);
    }
    const std::uintptr_t section = find_loaded_section(library_, path, GAU_RESOURCE_SECTION);
    if (section != 0) {
        const auto* directory = *reinterpret_cast<const platform::ResourceDirectory* const*>(section);
        if (platform::resource_directory_from_handle(reinterpret_cast<std::uintptr_t>(directory)))
            resource_handle_ = reinterpret_cast<std::uintptr_t>(directory);
    }
    if (const auto* directory = platform::resource_directory_from_handle(resource_handle_)) {
        for (std::uint32_t i = 0; i < directory->count; ++i) {
            const platform::Resource& resource = directory->entries[i];
            if (resource.type == nullptr) continue;
            resources_.try_emplace({resource.type, resource.id}, &resource);  // the first of equals wins
            if (std::string(resource.type) == "BITMAP") has_bitmaps_ = true;
        }
    }
    if (linkage_->init) linkage_->init();
}

Module::~Module() {
    if (linkage_ && linkage_->deinit) linkage_->deinit();
    if (library_) dlclose(library_);
}

const platform::Resource* Module::find_resource(std::uint32_t id, const char* type) const {
    if (type == nullptr) return nullptr;
    auto found = resources_.find({type, id});
    return found == resources_.end() ? nullptr : found->second;
}

host::GaugeHeader* Module::find_gauge(const std::string& gauge_name) const {
    for (host::GaugeHeader* gauge : gauges_)
        if (gauge->name != nullptr && gauge_name == gauge->name) return gauge;
    return nullptr;
}

}  // namespace panelhost
