// A file given as a module is looked at before the loader maps it: a cut,
// foreign or special file gets a clear word instead of a fault or a hang.
#include <gtest/gtest.h>

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "panelhost/core/panel_host.h"

namespace {

namespace fs = std::filesystem;

// A built module is copied, cut or altered and loaded through a fresh host, and the HostError text
// is compared with what is wrong in the file. SetUp reads the intact module into good, the tests
// write their variants with write, and load_error turns a load into a message. The folder of the
// variants is also the host's module folder, so a file can be loaded by its path or by its bare
// name.
std::vector<char> bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes on return, so the bytes are in the file before a host looks at it.
void write(const fs::path& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class ModuleFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ctest runs each test in its own process, at the same time as others.
        folder = fs::path(::testing::TempDir()) /
                 ("module_file_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "_" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left; a missing folder is
        // no error.
        fs::remove_all(folder);
        fs::create_directories(folder);
        good = bytes_of(fs::path(GAU_MODULE_DIR) / "Pelmar_Instr.gau");
        // The Cut case takes the first 200000 bytes, so the module must be longer. This also stops
        // the test when the module could not be read, since bytes_of then returns nothing.
        ASSERT_GT(good.size(), 200000u);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The message loading the file gives, or "" when it loads.
    std::string load_error(const fs::path& path) {
        panelhost::HostOptions options;
        options.module_dir = folder;
        options.sound = panelhost::SoundBackend::null;
        panelhost::PanelHost host(options);
        try {
            host.load_module(path.string());
        } catch (const panelhost::HostError& error) {
            return error.what();
        }
        return "";
    }

    fs::path folder;
    std::vector<char> good;
};

TEST_F(ModuleFileTest, BadFilesAreRefusedWithWhatIsWrong) {
    // Each call changes its own copy, so good stays intact for the next case. The header reference
    // points into that copy, and a change to it is a change to the bytes returned.
    auto with = [&](auto change) {
        std::vector<char> bytes = good;
        change(*reinterpret_cast<Elf64_Ehdr*>(bytes.data()), bytes);
        return bytes;
    };
    struct Case {
        std::string name;
        std::vector<char> bytes;
        std::string message;  // after "module '<name>': <path>"
    };
    // A 64-bit ELF header takes 64 bytes and a program header 56, so the 100 bytes of Headers hold
    // the first whole but not one program header. Text has 200 bytes so that it is refused for its
    // content and not for its length.
    const std::vector<Case> cases = {
        {"Cut", std::vector<char>(good.begin(), good.begin() + 200000), " is cut short: a loaded segment ends at byte "},
        {"Headers", std::vector<char>(good.begin(), good.begin() + 100), " is cut short: its program headers end at byte "},
        {"Empty", {}, " is too short to be a module (0 bytes)"},
        {"Text", std::vector<char>(200, 'a'), " is not an ELF shared library"},
        {"Class32", with([](Elf64_Ehdr& elf, auto&) { elf.e_ident[EI_CLASS] = ELFCLASS32; }), " is not a 64-bit library"},
        {"BigEndian", with([](Elf64_Ehdr& elf, auto&) { elf.e_ident[EI_DATA] = ELFDATA2MSB; }), " has the wrong byte order"},
        {"Program", with([](Elf64_Ehdr& elf, auto&) { elf.e_type = ET_EXEC; }), " is not a shared library"},
        {"Arm", with([](Elf64_Ehdr& elf, auto&) { elf.e_machine = EM_ARM; }), " is built for another machine (ARM, this host runs "},
        {"Segment", with([](Elf64_Ehdr& elf, std::vector<char>& bytes) {
             // Every loaded segment claims 2^40 bytes, far beyond the end of the file, so it does
             // not matter which one is checked first. The file itself keeps its full length.
             auto* segment = reinterpret_cast<Elf64_Phdr*>(bytes.data() + elf.e_phoff);
             for (int i = 0; i < elf.e_phnum; ++i)
                 if (segment[i].p_type == PT_LOAD) segment[i].p_filesz = 1ull << 40;
         }),
         " is cut short: a loaded segment ends at byte "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / (c.name + ".gau");
        write(path, c.bytes);
        const std::string expected = "module '" + c.name + "': " + path.string() + c.message;
        // Only the start is compared, because some messages go on with a byte count or machine
        // name that depends on the build. A message that is too short fails the comparison as
        // well.
        EXPECT_EQ(load_error(path).substr(0, expected.size()), expected);
    }
}

TEST_F(ModuleFileTest, SpecialFilesAreRefusedWithoutOpeningThem) {
    const fs::path fifo = folder / "Pipe.gau";
    // ASSERT, because without the pipe the checks on it would test only a missing file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // opening it would block for ever
    EXPECT_EQ(load_error(fifo), "module 'Pipe': " + fifo.string() + " is not a regular file");
    fs::create_directory(folder / "Folder.gau");
    EXPECT_EQ(load_error(folder / "Folder.gau"),
              "module 'Folder': " + (folder / "Folder.gau").string() + " is a directory, not a module file");
    // By name, from the module folder, too.
    EXPECT_EQ(load_error("Pipe"), "module 'Pipe': " + fifo.string() + " is not a regular file");
    // A bare name is looked up in the module folder with .gau added, and a missing file has its
    // own wording.
    EXPECT_EQ(load_error("Absent"), "module 'Absent': no file " + (folder / "Absent.gau").string());
}

// The control for the cases above: an unchanged copy in the same folder loads, so the refusals
// come from the changes and not from the copying.
TEST_F(ModuleFileTest, AGoodCopyStillLoads) {
    write(folder / "Copy.gau", good);
    EXPECT_EQ(load_error(folder / "Copy.gau"), "");
}

}  // namespace
