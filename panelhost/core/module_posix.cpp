// Modules on Linux: ELF shared libraries opened with dlopen, their resource
// directory's address kept in a section of their own.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <bit>
#include <cstring>
#include <fstream>

#include "panelhost/core/module.h"
#include "panelhost/core/module_library.h"

namespace panelhost {

namespace {

// Fills `out` with the file's bytes as they are, so its fields make sense only if the file has
// this machine's byte order. The stream's error state is not cleared: after one failure later
// reads fail too, which is why callers give up at once.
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
// With EM_NONE module_file_problem skips the machine comparison.
constexpr std::uint16_t own_machine = EM_NONE;  // not checked
#endif

// Must have a name for each value own_machine can take apart from EM_NONE, because the mismatch
// message appends that name without testing for null.
const char* machine_name(std::uint16_t machine) {
    switch (machine) {
        case EM_X86_64: return "x86-64";
        case EM_AARCH64: return "AArch64";
        case EM_386: return "i386";
        case EM_ARM: return "ARM";
        default: return nullptr;
    }
}

// The address of a named section in a loaded library, or 0 (reads the file's
// section table and adds the library's load address).
std::uintptr_t find_loaded_section(void* library, const std::filesystem::path& path, const std::string& section) {
    // The section table is read from the file because the loader maps segments and need not keep
    // that table in memory.
    std::ifstream file(path, std::ios::binary);
    Elf64_Ehdr elf{};
    // The entry size must equal the struct read here, and the index of the name table must lie
    // below the section count, which also rules out a file with no sections.
    if (!read_at(file, 0, elf) || std::memcmp(elf.e_ident, ELFMAG, SELFMAG) != 0 ||
        elf.e_ident[EI_CLASS] != ELFCLASS64 || elf.e_shentsize != sizeof(Elf64_Shdr) ||
        elf.e_shstrndx >= elf.e_shnum)
        return 0;
    Elf64_Shdr names{};
    // This is the header of the section holding all section names; each sh_name below is an offset
    // into it.
    if (!read_at(file, elf.e_shoff + elf.e_shstrndx * sizeof(Elf64_Shdr), names)) return 0;
    for (std::uint16_t i = 0; i < elf.e_shnum; ++i) {
        Elf64_Shdr header{};
        if (!read_at(file, elf.e_shoff + i * sizeof(Elf64_Shdr), header)) return 0;
        if (header.sh_name >= names.sh_size) continue;
        std::string name;
        // Moves the stream away from the table, which does no harm as read_at seeks to an absolute
        // offset for each header.
        file.seekg(static_cast<std::streamoff>(names.sh_offset + header.sh_name));
        std::getline(file, name, '\0');
        // An address of 0 marks a section that is not mapped into memory, so there would be
        // nothing to point to.
        if (name != section || header.sh_addr == 0) continue;
        link_map* map = nullptr;
        if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return 0;
        // l_addr is the distance between the addresses in the file and those in memory: 0x4000 in
        // a library loaded at 0x7f0000000000 gives 0x7f0000004000.
        return static_cast<std::uintptr_t>(map->l_addr + header.sh_addr);
    }
    return 0;
}

}  // namespace

// Reads only headers and runs nothing from the module. The identification bytes are checked before
// wider fields such as e_type, whose values depend on the byte order.
std::string module_file_problem(const std::filesystem::path& path) {
    std::uintmax_t size = 0;
    if (std::string problem = regular_file_problem(path, size); !problem.empty()) return problem;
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
    // With headers starting at byte 64 and nine entries of 56 bytes, the end is 568. The start is
    // compared on its own as well, since a huge e_phoff could make the sum wrap to a small number.
    const std::uint64_t headers_end = elf.e_phoff + std::uint64_t{elf.e_phnum} * sizeof(Elf64_Phdr);
    if (elf.e_phoff > size || headers_end > size)
        return path.string() + " is cut short: its program headers end at byte " + std::to_string(headers_end) +
               " of " + std::to_string(size);
    for (std::uint16_t i = 0; i < elf.e_phnum; ++i) {
        Elf64_Phdr segment{};
        if (!read_at(file, elf.e_phoff + std::uint64_t{i} * sizeof segment, segment))
            return "cannot read " + path.string();
        // Other kinds of segment are not checked.
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) continue;
        const std::uint64_t end = segment.p_offset + segment.p_filesz;
        // An end below its own start means the 64-bit sum wrapped. p_filesz is used and not the
        // size in memory, which may be larger because zero-filled data has no bytes in the file.
        if (end < segment.p_offset || end > size)
            return path.string() + " is cut short: a loaded segment ends at byte " + std::to_string(end) + " of " +
                   std::to_string(size);
    }
    return {};
}

namespace library {

void* open(const std::filesystem::path& path, std::string& why) {
    // RTLD_NOW makes an unresolved symbol fail here, with a reason, and not at some later call.
    // RTLD_LOCAL keeps a module's symbols out of the lookup for libraries loaded later, which
    // matters as each module exports the same names.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* error = dlerror();
        why = error ? error : "";
    }
    return library;
}

void* symbol(void* library, const char* name) { return dlsym(library, name); }

// The system counts opens of the same library, so it can be unloaded only once each open has been
// matched by a close.
void close(void* library) { dlclose(library); }

std::uintptr_t resource_handle(void* library, const std::filesystem::path& path) {
    const std::uintptr_t section = find_loaded_section(library, path, GAU_RESOURCE_SECTION);
    if (section == 0) return 0;
    // The section holds a pointer to the directory, not the directory itself, hence the extra
    // step. The loader has already adjusted that pointer to the load address.
    const auto* directory = *reinterpret_cast<const platform::ResourceDirectory* const*>(section);
    const auto handle = reinterpret_cast<std::uintptr_t>(directory);
    // The handle is passed on only if it is recognised as a resource directory; otherwise the
    // module counts as having no resources.
    return platform::resource_directory_from_handle(handle) ? handle : 0;
}

std::vector<platform::Resource> resources(void*, std::uintptr_t handle) {
    const auto* directory = platform::resource_directory_from_handle(handle);
    if (directory == nullptr) return {};
    // Copies the entry records into the vector; the pointers inside them still lead into the
    // library, so they must not be used after it is closed.
    return {directory->entries, directory->entries + directory->count};
}

}  // namespace library

}  // namespace panelhost
