// Every bad input gets a clear word naming the file, the line and the field,
// with the offending word cut short and escaped; nothing is taken for what it
// is not.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

#include "panelhost/bench/script.h"
#include "panelhost/core/panel_host.h"
#include "panelhost/core/parse.h"

namespace {

using panelhost::HostError;
using panelhost::PanelHost;
using panelhost::ScriptRunner;

// Each bad script or script path goes to a fresh PanelHost through a ScriptRunner, and the whole
// text of the HostError that stops it is compared, so a change of wording in the host breaks these
// tests. error_of serves the scripts held in memory, while the file cases call run_file themselves
// because the checks on the path come with it. No host is shared between cases, so a token or an
// instance left by one script cannot change the outcome of the next.
panelhost::HostOptions quiet_host() {
    panelhost::HostOptions options;
    options.module_dir = GAU_MODULE_DIR;
    options.aircraft_model = false;
    options.sound = panelhost::SoundBackend::null;
    return options;
}

// The message a script stops with, or "" when it runs through.
std::string error_of(const std::string& script) {
    // Locals go in reverse order, so the runner is destroyed before the stream and the host it was
    // given.
    PanelHost host(quiet_host());
    std::ostringstream out;
    ScriptRunner runner(host, out);
    std::istringstream in(script);
    try {
        // The name given here is what the messages start with, as in "t.bench:1:". Only HostError
        // is caught below; another exception escapes and fails the test.
        runner.run(in, "t.bench");
    } catch (const HostError& error) {
        return error.what();
    }
    return "";
}

TEST(BadInput, ScriptLinesNameFileLineAndField) {
    // Long enough to be cut in the message, which shows 40 characters and the full count, yet
    // short enough to pass the line length check.
    const std::string long_word(60000, 'x');
    struct Case {
        std::string script;
        std::string message;
    };
    const Case cases[] = {
        {"set 5 1e400\n", "t.bench:1: value of token 5: '1e400' is out of range (numbers run to about 1.8e308, hex to 63 bits)"},
        {"set 5 -1e400\n", "t.bench:1: value of token 5: '-1e400' is out of range (numbers run to about 1.8e308, hex to 63 bits)"},
        {"set 5 0x8000000000000000\n", "t.bench:1: value of token 5: '0x8000000000000000' is out of range (numbers run to about 1.8e308, hex to 63 bits)"},
        {std::string("set 5\0 1\n", 9), "t.bench:1: token: '5\\0' is not a number"},
        {std::string("set 5 1\0\n", 9), "t.bench:1: value of token 5: '1\\0' is not a number"},
        {"set 4096 1\n", "t.bench:1: token '4096' out of range 1..4095"},
        {"set 0 1\n", "t.bench:1: token '0' out of range 1..4095"},
        {"set 5 12abc\n", "t.bench:1: value of token 5: '12abc' is not a number"},
        {"set 5 \"open\n", "t.bench:1: text value must end with '\"'"},
        {"\n# fine\nframe -1\n", "t.bench:3: frame count '-1' out of range 0..1000000"},
        {"frame 2.5\n", "t.bench:1: frame count '2.5' out of range 0..1000000"},
        {long_word + "\n", "t.bench:1: unknown command '" + std::string(40, 'x') + "'... (60000 bytes)"},
        {"\x01\xff\x1b[2J\n", "t.bench:1: unknown command '\\x01\\xFF\\x1B[2J'"},
        {"click nobody 1 2\n", "t.bench:1: no gauge instance 'nobody'"},
        {"named NOT_THERE 1\n", "t.bench:1: named variable 'NOT_THERE' is not registered"},
        {"place a NoColon\n", "t.bench:1: 'NoColon': expected Module!Gauge"},
        {"place a Pelmar_Instr!NoSuchGauge\n", "t.bench:1: module 'Pelmar_Instr' has no gauge 'NoSuchGauge'"},
        {"place a \"EHSI!Solvane EHSI\nframe\n", "t.bench:1: gauge name must end with '\"'"},
        {"place a Pelmar_Instr!Airspeed at 1 2 3\n",
         "t.bench:1: usage: place <instance> <Module!Gauge> [at <x> <y> <w> <h>] [params <text>]"},
        {"place a Pelmar_Instr!Airspeed at 1 2 -3 4\n", "t.bench:1: width '-3' out of range 0..100000"},
        {"place a Pelmar_Instr!Airspeed\nplace a Pelmar_Instr!Airspeed\n", "t.bench:2: instance 'a' already exists"},
        {"unload NotLoaded\n", "t.bench:1: module 'NotLoaded' is not loaded"},
        {"model maybe\n", "t.bench:1: usage: model on|off"},
        {"click a 1 2\n", "t.bench:1: no gauge instance 'a'"},
        {"place a Pelmar_Instr!Airspeed\nclick a 1 2 sideways\n", "t.bench:2: mouse flags: 'sideways' is not a number"},
        {std::string(panelhost::max_line_length + 1, '#') + "\n",
         "t.bench:1: line longer than " + std::to_string(panelhost::max_line_length) + " characters"},
    };
    for (const Case& c : cases) {
        // The trace names the script of a failing case, and EXPECT lets the remaining cases run.
        SCOPED_TRACE(panelhost::quoted(c.script));
        EXPECT_EQ(error_of(c.script), c.message);
    }
}

// A line at the limit still runs, and the run goes on after a long comment.
TEST(BadInput, LinesUpToTheLimitRun) {
    // The newline is not counted: exactly max_line_length characters before it pass, while the
    // table above has one more refused.
    EXPECT_EQ(error_of(std::string(panelhost::max_line_length, '#') + "\nset 5 1\n"), "");
    EXPECT_EQ(error_of("set 5 1e-400\n"), "");  // too small to tell from zero: zero
}

TEST(BadInput, ScriptFilesMustBeRegularAndBounded) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const auto folder = std::filesystem::path(::testing::TempDir()) / ("bad_input_scripts_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto huge = folder / "huge.bench";
    { std::ofstream(huge) << "frame\n"; }
    // One byte over the limit is the smallest size that must be refused. The stream above is a
    // temporary, closed before the file is resized.
    std::filesystem::resize_file(huge, panelhost::max_text_file_bytes + 1);  // sparse: costs nothing
    struct Case {
        std::string path;
        std::string message;
    };
    // /dev/zero never ends, so it has to be refused by its kind; reading it to find its size would
    // not return.
    const Case cases[] = {
        {"/dev/zero", "/dev/zero: is not a regular file"},
        {folder.string(), folder.string() + ": is a directory, not a script"},
        {(folder / "missing.bench").string(), (folder / "missing.bench").string() + ": no such script"},
        {huge.string(), huge.string() + ": " + std::to_string(panelhost::max_text_file_bytes + 1) +
                            " bytes, longer than a script may be (" + std::to_string(panelhost::max_text_file_bytes) + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        PanelHost host(quiet_host());
        std::ostringstream out;
        ScriptRunner runner(host, out);
        try {
            runner.run_file(c.path);
            // Reached only when run_file returns normally. The failure is not fatal, so the loop
            // goes on and the folder is still removed.
            ADD_FAILURE() << "accepted";
        } catch (const HostError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
