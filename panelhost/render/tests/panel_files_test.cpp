// Panels of other aircraft as users have them: BMP backgrounds, file names in
// any case, one-number window sizes, window numbering, stacking, encodings,
// aliases, keys read but not drawn, and files the host must not read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <CLI/CLI.hpp>

#include "panelhost/core/module.h"
#include "panelhost/render/panel_config.h"
#include "panelhost/render/panel_files.h"
#include "panelhost/render/render_commands.h"
#include "panelhost/render/tests/bmp_writer.h"
#include "panelhost/testing/gauge_test.h"

namespace panelhost {
namespace {

namespace fs = std::filesystem;
using testing_bmp::Rgb;

// A grey bitmap with a black (transparent) square in its middle.
std::string bmp(int width, int height, int bits = 24, Rgb grey = {150, 150, 150}) {
    // The pixels run row by row from the top, so pixel (x, y) is at y * width + x.
    std::vector<Rgb> pixels(static_cast<std::size_t>(width * height), grey);
    // The hole covers the middle half of each side, with the bounds cut to whole pixels. An 8 x 4
    // bitmap loses columns 2 to 5 and rows 1 to 2; stretched to 80 x 40, that is (20..60, 10..30).
    for (int y = height / 4; y < height * 3 / 4; ++y)
        for (int x = width / 4; x < width * 3 / 4; ++x) pixels[static_cast<std::size_t>(y * width + x)] = Rgb{};
    return testing_bmp::write(width, height, pixels, {.bits = bits});
}

// Turns each ASCII character into two bytes: the character then zero for little-endian, zero then
// the character for big-endian. "[" becomes 5B 00 or 00 5B. Only ASCII may go in, since every byte
// is taken for a whole character.
std::string utf16(const std::string& ascii, bool little_endian, bool mark) {
    std::string out = mark ? (little_endian ? "\xFF\xFE" : "\xFE\xFF") : "";
    // The braces list two characters, so the zero is kept as a byte of the string and does not end
    // it.
    for (char c : ascii) out += little_endian ? std::string{c, '\0'} : std::string{'\0', c};
    return out;
}

// Special files a test asks for by content.
const std::string fifo = "<fifo>";
// Becomes a file of 65 MiB, above both limits the tests expect: 64 MiB for a bitmap and 4 MiB for
// a panel.cfg.
const std::string oversized = "<65 MiB>";

// Gives each test its own tree of aircraft folders on disk, and turns the resulting messages into
// text that does not depend on where that tree or the modules lie.
class PanelFilesTest : public testing::GaugeTest {
protected:
    fs::path root;  // the folder holding the aircraft folders

    void SetUp() override {
        // The process id and the test's name keep runs at the same time apart. The aircraft
        // folders sit one level below that unique folder, so a test can put a file outside them
        // ("../outside.bmp") and TearDown still removes it.
        root = fs::temp_directory_path() /
               ("panel_files_test_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()) / "Aircraft";
        // Clears what an interrupted run with the same process id may have left; a folder that
        // does not exist is no error here.
        fs::remove_all(root.parent_path());
        fs::create_directories(root);
    }
    void TearDown() override {
        // This override replaces the base class's TearDown, so the base clean-up happens only
        // because it is called here.
        GaugeTest::TearDown();
        // With an error code to fill, remove_all reports a failed deletion there and does not
        // throw out of the clean-up.
        std::error_code ignored;
        fs::remove_all(root.parent_path(), ignored);
    }

    // Creates a file below root together with its missing folders. The contents fifo and oversized
    // are markers: the first makes a named pipe, the second a file that is then stretched.
    void write(const std::string& relative, const std::string& bytes) {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        if (bytes == fifo) {
            // A failed ASSERT leaves only this helper: the test is marked as failed, but its body
            // runs on.
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            return;
        }
        // The stream is a temporary, closed at the end of this statement, so the bytes are on file
        // before resize_file changes the length. Binary mode keeps line ends and zero bytes as
        // given.
        std::ofstream(path, std::ios::binary) << bytes;
        if (bytes == oversized) fs::resize_file(path, 65u << 20);  // sparse: no disk used
    }

    // A message with the temporary and module folders named plainly.
    std::string plain(std::string text) const {
        // Each search starts again from the beginning of the text. The loop ends because neither
        // replacement contains the path it stands for.
        for (const auto& [path, name] : {std::pair{root.string(), std::string("<root>")},
                                         std::pair{std::string(GAU_MODULE_DIR), std::string("<modules>")}})
            for (std::size_t at; (at = text.find(path)) != std::string::npos;) text.replace(at, path.size(), name);
        return text;
    }
    // Keeps the order of the errors, so comparing the whole list also catches an extra, a missing
    // or a misplaced message.
    std::vector<std::string> messages(const std::vector<ConfigError>& errors) const {
        std::vector<std::string> texts;
        for (const ConfigError& error : errors) texts.push_back(plain(error.text()));
        return texts;
    }
};

// What one window should look like once the panel is laid out: its section name, its place in
// screen pixels, and whether it is shown at the start.
struct ExpectedWindow {
    std::string key;
    host::Box box;
    bool visible = true;
};

// One panel to load and everything expected of it. The messages are the complete list, in order
// and with folders named as plain() names them; an empty list means the panel must load without
// complaint.
struct PanelCase {
    std::string name;
    std::vector<std::pair<std::string, std::string>> files;  // under the aircraft root
    std::string load;                                        // what render-panel is given
    std::vector<ExpectedWindow> windows;                     // bottom to top
    std::vector<std::string> messages;
};

// Each case writes its files, loads the panel and compares messages, stacking, boxes and
// visibility. The cases share one root and their files stay until TearDown, so a new case needs
// aircraft folder names of its own; a reused name could mix its files with those of an earlier
// case.
TEST_F(PanelFilesTest, RealLookingPanelsLoadWithTheirWindowsWhereTheSimulatorPutsThem) {
    // In the first case size_mm=1024 gives only a width; the 64 x 16 bitmap makes the height 1024
    // * 16 / 64 = 256. The screen is 1024 x 768, so position 7 puts the window at y = 768 - 256 =
    // 512. Window01 is 0.45 * 1024 = 461 wide and, from its 20 x 10 bitmap, 230 high, at 0.55 *
    // 1024 = 563 and 0.10 * 768 = 77. Its zorder 3 puts it last. In the stacking case Window03 has
    // no zorder and counts as 0.
    const std::vector<PanelCase> cases = {
        {"light single: BMP backgrounds, one-number window_size, pop-ups on the main window's screen",
         {{"Single/panel/panel.cfg", R"(// Light single, panel of 2002
[Window Titles]
Window00=Main Panel
Window01=Radio Stack
Window02=GPS

[Window00]
file=Panel_Background.bmp
size_mm=1024
window_size_ratio=1.000
position=7
visible=1
ident=MAIN_PANEL
window_size=1.0
gauge00=Cessna!Airspeed, 100, 50, 80, 80
gauge01=Pelmar_Instr!Airspeed, 200, 50, 80, 80 // our own

[Window01]
file=radio_stack.bmp
size_mm=200
window_size=0.45
window_pos=0.55,0.10
visible=0
ident=RADIO_STACK_PANEL
zorder=3

[Window02]
file_1024=gps.bmp
file_640=gps_640.bmp
size_mm=100,60
position=2
ident=GPS_PANEL
)"},
          {"Single/panel/Panel_Background.bmp", bmp(64, 16)},
          {"Single/panel/radio_stack.bmp", bmp(20, 10, 8)},
          {"Single/panel/gps.bmp", bmp(10, 6)}},
         "Single/panel",
         // Screen 1024 wide and 4:3; the main window 1024 x 256 at the bottom.
         {{"Window00", {0, 512, 1024, 256}}, {"Window02", {924, 0, 100, 60}}, {"Window01", {563, 77, 461, 230}, false}},
         {"<root>/Single/panel/panel.cfg:15: gauge00: module 'Cessna' is not installed (no Cessna.gau in <modules>)"}},

        {"older file: PANEL.CFG, names in another case, backslash paths",
         {{"Older/PANEL/PANEL.CFG", "[Window Titles]\r\nWindow00=Main\r\nWindow01=Radios\r\n[Window00]\r\n"
                                    "file=..\\Shared\\Main_BG.BMP\r\nsize_mm=640,480\r\n[Window01]\r\n"
                                    "file=Radio_Stack_bg.bmp\r\nposition=8\r\n"},
          {"Older/shared/main_bg.bmp", bmp(32, 24, 8)},
          {"Older/PANEL/radio_stack_bg.bmp", bmp(30, 20, 4)}},
         "Older/PANEL",
         {{"Window00", {0, 0, 640, 480}}, {"Window01", {610, 460, 30, 20}}},
         {}},

        {"the simulator stops at the first gap in window numbers",
         {{"Gap/panel/panel.cfg", "[Window Titles]\nWindow00=Main\nWindow01=Radios\nWindow03=Lost\n"
                                  "[Window00]\nsize_mm=400,300\n[Window01]\nsize_mm=100,50\n[Window03]\nsize_mm=50,50\n"}},
         "Gap/panel",
         {{"Window00", {0, 0, 400, 300}}, {"Window01", {0, 0, 100, 50}}},
         {"<root>/Gap/panel/panel.cfg:9: Window03: not loaded: windows are taken from Window00 up to the first "
          "missing number, and Window02 is missing"}},

        {"zorder stacks overlapping windows, file order among equals",
         {{"Stack/panel/panel.cfg", "[Window00]\nsize_mm=400,300\nzorder=2\n[Window01]\nsize_mm=100,50\nzorder=0\n"
                                    "[Window02]\nsize_mm=100,50\nzorder=1\n[Window03]\nsize_mm=100,50\n"}},
         "Stack/panel",
         {{"Window01", {0, 0, 100, 50}}, {"Window03", {0, 0, 100, 50}}, {"Window02", {0, 0, 100, 50}},
          {"Window00", {0, 0, 400, 300}}},
         {}},

        {"a byte-order mark before the first section",
         {{"Mark/panel/panel.cfg", "\xEF\xBB\xBF[Window00]\nsize_mm=300,200\nvisible=0\n"}},
         "Mark/panel",
         {{"Window00", {0, 0, 300, 200}, false}},
         {}},

        {"UTF-16 with its mark, and without",
         {{"Wide/panel/panel.cfg", utf16("[Window00]\r\nsize_mm=300,200\r\nfile=Wide.bmp\r\n", true, true)},
          {"Wide/panel/wide.bmp", bmp(6, 4)}},
         "Wide/panel",
         {{"Window00", {0, 0, 300, 200}}},
         {}},

        {"keys and sections read but not drawn are quiet",
         {{"Quiet/panel/panel.cfg", R"([Window Titles]
Window00=Main
Window01=Mini Panel
[VIEWS]
VIEW_FORWARD_WINDOWS=MAIN_PANEL
[Window00]
file_1024=main.bmp
file=main_640.bmp
file_1024_night=main_night.bmp
file_night=main_640_night.bmp
file_640=main_640.bmp
size_mm=800
windowsize_ratio=1.0
sizebitmap=800,400
hidden_dialog=1
pixel_size=800,400
[Window01]
size_mm=200,100
ident=MINIPANEL
position=8
[Vcockpit01]
file=vc.bmp
gauge00=Cessna!Clock, 0, 0, 10, 10
[VPainting01]
file=paint.bmp
[Color]
Day=255,255,255
[fltsim]
sim=Single
)"},
          {"Quiet/panel/main.bmp", bmp(40, 20)},
          {"Quiet/panel/main_night.bmp", bmp(40, 20, 24, {200, 40, 40})}},
         "Quiet/panel",
         {{"Window00", {0, 0, 800, 400}}, {"Window01", {600, 300, 200, 100}}},
         {}},

        {"an alias to another aircraft's panel folder",
         {{"Copy/panel/panel.cfg", "[fltsim]\nalias=Donor\\Panel\n"},
          {"Donor/panel/panel.cfg", "[Window00]\nfile=..\\Bitmaps\\main.bmp\nsize_mm=500\n"},
          {"Donor/bitmaps/main.bmp", bmp(50, 20)}},
         "Copy/panel",
         {{"Window00", {0, 0, 500, 200}}},
         {}},

        {"no 2-D windows",
         {{"Virtual/panel/panel.cfg", "[Vcockpit01]\nfile=vc.bmp\nsize_mm=512,512\n"}},
         "Virtual/panel",
         {},
         {"<root>/Virtual/panel/panel.cfg: no 2-D windows ([WindowNN] sections): nothing to draw"}},

        {"an empty file",
         {{"Empty/panel/panel.cfg", "\n  \n"}},
         "Empty/panel",
         {},
         {"<root>/Empty/panel/panel.cfg: the file is empty: nothing to draw"}},

        {"files outside the aircraft's folders, folders, devices and oversized bitmaps are not read",
         {{"Hostile/panel/panel.cfg", R"([Window00]
size_mm=100,100
file=..\..\..\outside.bmp
[Window01]
size_mm=50,50
file=/proc/self/environ
[Window02]
size_mm=50,50
file=.
[Window03]
size_mm=50,50
file=fifo.bmp
[Window04]
size_mm=50,50
file=big.bmp
[Window05]
size_mm=50,50
file=/dev/zero
[Window06]
size_mm=50,50
file=..\Hostile.bmp
)"},
          {"../outside.bmp", bmp(4, 4)},
          {"Hostile/panel/fifo.bmp", fifo},
          {"Hostile/panel/big.bmp", oversized},
          {"Hostile/hostile.bmp", bmp(5, 5)}},
         "Hostile/panel",
         {{"Window00", {0, 0, 100, 100}}, {"Window01", {0, 0, 50, 50}}, {"Window02", {0, 0, 50, 50}},
          {"Window03", {0, 0, 50, 50}}, {"Window04", {0, 0, 50, 50}}, {"Window05", {0, 0, 50, 50}},
          {"Window06", {0, 0, 50, 50}}},
         {"<root>/Hostile/panel/panel.cfg:3: file: '..\\..\\..\\outside.bmp' is not read: it lies outside the "
          "aircraft's folders (<root>/Hostile)",
          "<root>/Hostile/panel/panel.cfg:6: file: '/proc/self/environ' is not read: it lies outside the "
          "aircraft's folders (<root>/Hostile)",
          "<root>/Hostile/panel/panel.cfg:9: file: '.' (<root>/Hostile/panel) is a folder, not a file",
          "<root>/Hostile/panel/panel.cfg:12: file: 'fifo.bmp' (<root>/Hostile/panel/fifo.bmp) is not a regular file",
          "<root>/Hostile/panel/panel.cfg:15: file: 'big.bmp' (<root>/Hostile/panel/big.bmp) is larger than 64 MiB",
          "<root>/Hostile/panel/panel.cfg:18: file: '/dev/zero' is not read: it lies outside the aircraft's "
          "folders (<root>/Hostile)"}},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Files go first: the panel is read from disk in the next statement.
        for (const auto& [path, bytes] : c.files) write(path, bytes);
        // The panel lives for one turn of the loop. Its gauges leave the host with it, so they do
        // not pile up from case to case.
        Panel panel(host(), load_panel_config(root / c.load));
        // These errors are expected to cover both stages: what the reader finds in the file, such
        // as a gap in the window numbers, and what fails on loading, such as a module that is not
        // installed.
        EXPECT_EQ(messages(panel.errors()), c.messages);
        const std::vector<const Panel::Window*> order = panel.stacking_order();
        // Must stop the test on a mismatch, because the loop indexes both lists with the same i.
        ASSERT_EQ(order.size(), c.windows.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            const ExpectedWindow& want = c.windows[i];
            const host::Box box = panel.screen_box(*order[i]);
            EXPECT_EQ(order[i]->config.key, want.key);
            // Tying the four numbers compares the whole box in one expectation; the text after it
            // spells out the box that was found.
            EXPECT_EQ(std::tie(box.x, box.y, box.width, box.height),
                      std::tie(want.box.x, want.box.y, want.box.width, want.box.height))
                << want.key << " at " << box.x << "," << box.y << " " << box.width << " x " << box.height;
            // A hidden window keeps its place in the stacking order, so visibility is checked
            // apart: Window01 of the first case comes last and is not visible.
            EXPECT_EQ(order[i]->visible, want.visible) << want.key;
        }
        // Whatever was refused, the rest of the panel draws.
        Renderer renderer;
        // The cases with no 2-D windows and with an empty file have nothing to draw. A panel whose
        // only window is hidden, as in the byte-order mark case, is still rendered here.
        if (!order.empty()) {
            EXPECT_GT(panel.render(renderer, 0.25, {}, true).width(), 0);
        }
    }
}

// Zero bytes alone do not condemn a file: in regular pairs with ASCII they mean UTF-16, while a
// run of them inside plain text makes it a binary file that is refused.
TEST_F(PanelFilesTest, UtfSixteenWithoutMarkAndBinaryFiles) {
    // Big-endian and without a mark: the file starts with 00 5B, so only the pattern of zeros
    // tells the encoding.
    write("a/panel/panel.cfg", utf16("[Window00]\nsize_mm=300,100\nident=50\n", false, false));
    // The length is needed because a string built from the literal alone would end at the first
    // zero. The 26 bytes are 11 up to the line end, 4 zeros, 10 for the size line and the
    // literal's own closing zero.
    write("b/panel/panel.cfg", std::string("[Window00]\n\0\0\0\0size_mm=3\n", 26));
    const PanelConfig wide = load_panel_config(root / "a/panel");
    ASSERT_EQ(wide.windows.size(), 1u);
    EXPECT_EQ(wide.windows[0].ident, 50u);
    EXPECT_EQ(wide.windows[0].size->height, 100);
    try {
        load_panel_config(root / "b/panel");
        // FAIL records the failure and returns from the test; it throws nothing, so the handler
        // below sees only errors of the host.
        FAIL() << "binary file read";
    } catch (const HostError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot read panel configuration " + (root / "b/panel/panel.cfg").string() +
                      ": holds zero bytes: not a text file");
    }
}

// Six gauge lines, of which four place a gauge and two are reported. The faulty ones come last in
// the file and must not disturb those before them.
TEST_F(PanelFilesTest, GaugeLinesTakeAModuleAloneCommentsAndModuleNamesInAnyCase) {
    write("g/panel/panel.cfg", R"([Window00]
size_mm=400,300
gauge00=Pelmar_Instr, 10, 20, 100
gauge01=Pelmar_Instr!Airspeed, 120, 20, 100 // the airspeed
gauge02=Pelmar_Instr!Registration, 0, 250, 150, 25, tAB_12 ; the plate
gauge03=pelmar_instr!Airspeed, 250, 20, 100, 100
gauge04=Pelmar_Instr!NoSuchGauge, 0, 0
gauge05=!Airspeed, 0, 0
)");
    Panel panel(host(), load_panel_config(root / "g/panel"));
    // A module named without a gauge stands for its first gauge. The name is taken from the module
    // itself, so the expectation follows if the order of its gauges changes.
    const std::string first = host().find_module("Pelmar_Instr")->gauges().front()->name;
    // A height of 0 means that the height is not compared: the first line gives only a width, and
    // the shape of the module's first gauge is not fixed here.
    struct Placed {
        std::string gauge, parameters;
        host::Box box;
    };
    // Airspeed is a square gauge, so the single number 100 gives 100 x 100. The plate's parameters
    // keep their mixed case and end before the "; the plate" comment.
    const std::vector<Placed> expected = {
        {first, "", {10, 20, 100, 0}},
        {"Airspeed", "", {120, 20, 100, 100}},
        {"Registration", "tAB_12", {0, 250, 150, 25}},
        {"Airspeed", "", {250, 20, 100, 100}},
    };
    const auto& gauges = panel.windows().at(0).gauges;
    ASSERT_EQ(gauges.size(), expected.size());
    for (std::size_t i = 0; i < gauges.size(); ++i) {
        EXPECT_EQ(gauges[i].instance->gauge_name(), expected[i].gauge);
        EXPECT_EQ(gauges[i].instance->parameters(), expected[i].parameters);
        EXPECT_EQ(gauges[i].box.x, expected[i].box.x);
        EXPECT_EQ(gauges[i].box.width, expected[i].box.width);
        if (expected[i].box.height > 0) {
            EXPECT_EQ(gauges[i].box.height, expected[i].box.height);
        }
    }
    EXPECT_EQ(messages(panel.errors()),
              (std::vector<std::string>{
                  "<root>/g/panel/panel.cfg:7: gauge04: Pelmar_Instr!NoSuchGauge: module 'Pelmar_Instr' has no gauge "
                  "'NoSuchGauge'",
                  "<root>/g/panel/panel.cfg:8: gauge05: expected Module!Gauge or Module, got '!Airspeed'"}));
}

// Checks single pixels by day and by night. The three bitmaps have clearly different colours, so a
// wrong bitmap at a probe cannot pass for the right one.
TEST_F(PanelFilesTest, BlackInBitmapsShowsWhatIsBehindAndTheNightBitmapIsDrawnAtNight) {
    // The window is given a blue background_color although it has a bitmap. The probes in the
    // holes expect 5, 5, 8, so blue coming through there would fail the test.
    write("n/panel/panel.cfg", R"([Window00]
file=main.bmp
file_1024_night=main_night.bmp
size_mm=80,40
background_color=0,0,255
[Window01]
file=popup.bmp
size_mm=20,20
window_pos=0.375,0.25
)");
    // Stretched ten times in both directions to fill the 80 x 40 window. The fourth argument
    // replaces the helper's grey.
    write("n/panel/main.bmp", bmp(8, 4, 24, {100, 200, 100}));
    write("n/panel/main_night.bmp", bmp(8, 4, 8, {200, 50, 50}));
    // The pop-up starts at 0.375 * 80 = 30 and 0.25 * 40 = 10 and is stretched five times, so its
    // hole of bitmap pixels 1 to 2 becomes 35..45 across and 15..25 down.
    write("n/panel/popup.bmp", bmp(4, 4, 8, {250, 250, 0}));
    Panel panel(host(), load_panel_config(root / "n/panel"));
    // The text after the check is evaluated only when the check fails; there is then at least one
    // error, so front() has something to return.
    EXPECT_TRUE(panel.errors().empty()) << messages(panel.errors()).front();
    Renderer renderer;
    struct Probe {
        int x, y;
        std::uint8_t red, green, blue;
    };
    // Screen 80 x 40; the main window's hole is (20..60, 10..30), the
    // pop-up's (35..45, 15..25) over it: both show the dark behind the panel.
    const std::vector<std::pair<bool, std::vector<Probe>>> cases = {
        {false, {{5, 5, 100, 200, 100}, {25, 15, 5, 5, 8}, {32, 12, 250, 250, 0}, {40, 20, 5, 5, 8}}},
        {true, {{5, 5, 200, 50, 50}, {25, 15, 5, 5, 8}, {40, 20, 5, 5, 8}}},  // the pop-up darkened, its hole kept
    };
    for (const auto& [night, probes] : cases) {
        // Drawn at scale 1, so that a pixel of the picture is a pixel of the screen and the probes
        // need no conversion.
        const Image picture = panel.render(renderer, 1.0, {.night = night});
        for (const Probe& p : probes) {
            // (5, 5) lies on the main bitmap, (25, 15) in its hole left of the pop-up, (32, 12) on
            // the pop-up and (40, 20) in the holes of both. The night list leaves out (32, 12),
            // whose darkened colour is not fixed here.
            const Image::Pixel got = picture.pixel(p.x, p.y);
            EXPECT_NEAR(got.red, p.red, 2) << (night ? "night " : "day ") << p.x << "," << p.y;
            EXPECT_NEAR(got.green, p.green, 2) << (night ? "night " : "day ") << p.x << "," << p.y;
            EXPECT_NEAR(got.blue, p.blue, 2) << (night ? "night " : "day ") << p.x << "," << p.y;
        }
    }
}

// A window that starts left of and above the screen shows the part of its
// background that lies on the screen, in its place.
TEST_F(PanelFilesTest, WindowStartingOffTheScreenShowsItsBackgroundInPlace) {
    // The pop-up's place is given as fractions of the 80 x 40 screen: -0.125 * 80 = -10 and -0.25
    // * 40 = -10, so half of its 20 pixels lie off the screen each way.
    write("o/panel/panel.cfg", R"([Window00]
size_mm=80,40
background_color=0,0,255
[Window01]
file=popup.bmp
size_mm=20,20
window_pos=-0.125,-0.25
)");
    // Left half red, right half green; top half brighter than the bottom.
    std::vector<Rgb> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels.push_back(x < 2 ? Rgb{static_cast<std::uint8_t>(y < 2 ? 250 : 120), 10, 10}
                                   : Rgb{10, static_cast<std::uint8_t>(y < 2 ? 250 : 120), 10});
    write("o/panel/popup.bmp", testing_bmp::write(4, 4, pixels, {.bits = 24}));
    Panel panel(host(), load_panel_config(root / "o/panel"));
    ASSERT_TRUE(panel.errors().empty()) << messages(panel.errors()).front();
    ASSERT_EQ(panel.screen_box(panel.windows()[1]).x, -10);
    ASSERT_EQ(panel.screen_box(panel.windows()[1]).y, -10);
    Renderer renderer;
    const Image picture = panel.render(renderer, 1.0, {});
    // On the screen: the pop-up's lower right quarter (green, darker), then the main window (blue).
    const Image::Pixel inside = picture.pixel(5, 5), beside = picture.pixel(15, 5);
    // Screen pixel (5, 5) is the pop-up's own (15, 15), which is bitmap pixel (3, 3): dark green.
    // Were the bitmap moved to start at the screen's corner, it would be (1, 1), bright red.
    // Likewise (15, 5) would then be green; here it is past the pop-up's edge and shows blue.
    EXPECT_NEAR(inside.green, 120, 2);
    EXPECT_NEAR(inside.red, 10, 2);
    EXPECT_NEAR(beside.blue, 255, 2);
}

// An alias names a panel folder counted from the folder that holds the aircraft folders. One that
// cannot be followed gives an error in the configuration, not an exception.
TEST_F(PanelFilesTest, AliasesAreFollowedFromTextAndThoseThatCannotBeSaySo) {
    write("Donor/panel/panel.cfg", "[Window00]\nsize_mm=10,10\n");
    std::istringstream in("[fltsim]\nalias=donor\\PANEL\n");
    // With text from a stream the alias is resolved from the folder passed in. That folder need
    // not exist: this test writes nothing under Copy.
    const PanelConfig streamed = parse_panel_config(in, "streamed.cfg", root / "Copy/panel");
    ASSERT_EQ(streamed.windows.size(), 1u) << messages(streamed.errors).front();
    // The path is that of the panel finally read, spelt as on disk and not as in the alias.
    EXPECT_EQ(streamed.path, root / "Donor/panel/panel.cfg");

    write("Loop/panel/panel.cfg", "[fltsim]\nalias=Loop2\\panel\n");
    write("Loop2/panel/panel.cfg", "[fltsim]\nalias=Loop\\panel\n");
    write("Away/panel/panel.cfg", "[fltsim]\nalias=..\\..\\elsewhere\n");
    write("Gone/panel/panel.cfg", "[fltsim]\nalias=Nothing\\panel\n");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Loop/panel", "<root>/Loop2/panel/panel.cfg:2: alias: 'Loop\\panel' leads back to a panel already read"},
        {"Away/panel", "<root>/Away/panel/panel.cfg:2: alias: '..\\..\\elsewhere' lies outside <root>, the folder "
                       "of the aircraft folders"},
        {"Gone/panel", "<root>/Gone/panel/panel.cfg:2: alias: 'Nothing\\panel': <root>/Nothing/panel does not exist"},
    };
    for (const auto& [load, message] : cases) {
        const PanelConfig config = load_panel_config(root / load);
        EXPECT_TRUE(config.windows.empty()) << load;
        // Exactly one message is expected: a failed alias must not also be reported as a panel
        // with nothing to draw.
        EXPECT_EQ(messages(config.errors), std::vector<std::string>{message});
    }
}

TEST_F(PanelFilesTest, PanelFilesThatCannotBeReadAreRefused) {
    // Writing a file below it makes panel.cfg itself a folder.
    write("Folder/panel/panel.cfg/keep", "");
    write("Big/panel/panel.cfg", oversized);
    // The device is given as the file itself, the others as panel folders. A folder that does not
    // exist is named as given, without panel.cfg added.
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {"/dev/zero", "cannot read panel configuration /dev/zero: is not a regular file"},
        {root / "Folder/panel", "cannot read panel configuration <root>/Folder/panel/panel.cfg: is a folder, not a file"},
        {root / "Big/panel", "cannot read panel configuration <root>/Big/panel/panel.cfg: is larger than 4 MiB"},
        {root / "None/panel", "cannot read panel configuration <root>/None/panel: does not exist"},
    };
    for (const auto& [path, message] : cases) {
        try {
            load_panel_config(path);
            // Unlike FAIL, this does not leave the test, so the remaining cases are still tried.
            ADD_FAILURE() << path << " was read";
        } catch (const HostError& error) {
            EXPECT_EQ(plain(error.what()), message);
        }
    }
}

// By default a panel with errors is still drawn. --strict turns configuration errors into a
// failure, and a missing module counts only under --strict-modules.
TEST_F(PanelFilesTest, StrictFailsOnConfigurationErrorsAndModulesOnlyWhenAsked) {
    write("ok/panel/panel.cfg", "[Window00]\nsize_mm=100,100\ngauge00=Pelmar_Instr!Airspeed, 0, 0, 50, 50\n");
    write("module/panel/panel.cfg", "[Window00]\nsize_mm=100,100\ngauge00=Cessna!Airspeed, 0, 0, 50, 50\n");
    // A window_size of 2 is outside the allowed 0.01 to 1, which makes it an error in the
    // configuration.
    write("defect/panel/panel.cfg", "[Window00]\nsize_mm=100,100\nwindow_size=2\n");
    write("empty/panel/panel.cfg", "");
    // Lies under root, so TearDown removes the picture along with the panels.
    const std::string out = (root / "out.png").string();
    struct Case {
        std::string panel;
        std::vector<std::string> flags;
        bool fails;
    };
    const std::vector<Case> cases = {
        {"ok", {"--strict", "--strict-modules"}, false},
        {"module", {"--strict"}, false},
        {"module", {"--strict-modules"}, true},
        {"defect", {}, false},
        {"defect", {"--strict"}, true},
        {"empty", {}, false},
        {"empty", {"--strict"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel + (c.flags.empty() ? "" : " " + c.flags.front()));
        // Each case begins with a reset host and, below, a new parser, so the flags of one case
        // cannot reach the next.
        reset_host(options());
        CLI::App app;
        // Has to exist before the parse below: it is given the parser so that render-panel and its
        // flags are known there.
        RenderCommands commands(app);
        std::vector<std::string> args = {"panelhost", "render-panel", (root / c.panel / "panel").string(), out};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        // Holds pointers into the strings of args, so args must be complete before this and stay
        // unchanged until the parse is done.
        std::vector<const char*> argv;
        for (const std::string& arg : args) argv.push_back(arg.c_str());
        app.parse(static_cast<int>(argv.size()), argv.data());
        if (c.fails) EXPECT_THROW(commands.run(host()), HostError);
        else EXPECT_TRUE(commands.run(host()));
    }
}

// The configuration is built in code, so the layout is tested apart from the reader, whose own
// limits are checked at the end.
TEST(PanelScreenTest, ExtremeSizesAreComputedWithoutOverflowAndRefusedPlainly) {
    // size_mm and window_size at their limits (what the reader lets through).
    PanelConfig config;
    WindowConfig main;
    main.key = "Window00";
    main.size = host::Size{20000, 20000};
    // The window takes up 0.01 of the screen with its 20000 units, so the screen becomes 20000 /
    // 0.01 = 2000000 wide.
    main.window_size = std::make_pair(0.01, 0.01);
    main.position = 8;
    WindowConfig popup = main;
    popup.key = "Window01";
    // A second number of 0 leaves the height to the window's shape: full width on a square window
    // gives 2000000 x 2000000.
    popup.window_size = std::make_pair(1.0, 0.0);
    config.windows = {main, popup};
    // The variable does not hide the namespace of the same name: before "::" the language ignores
    // variables, so host::Box below still works.
    PanelHost host;
    Panel panel(host, config);
    EXPECT_EQ(panel.screen_size().width, 2000000);
    const host::Box box = panel.screen_box(panel.windows()[0]);
    // Position 8 is the lower right corner: 2000000 - 20000 = 1980000 both ways.
    EXPECT_EQ(std::tie(box.x, box.y, box.width, box.height), std::make_tuple(1980000, 1980000, 20000, 20000));
    const host::Box wide = panel.screen_box(panel.windows()[1]);
    EXPECT_EQ(std::tie(wide.width, wide.height), std::make_tuple(2000000, 2000000));
    Renderer renderer;
    try {
        // Such a picture would have 4 * 10^12 pixels, more than a 32-bit count can hold, so the
        // refusal has to come from the sides and not from their product.
        panel.render(renderer, 1.0, {});
        FAIL() << "a picture of two million pixels a side";
    } catch (const HostError& error) {
        EXPECT_EQ(std::string(error.what()), "the picture would be 2000000 x 2000000 pixels; at most 16384 a side");
    }

    // What the reader says of values beyond them.
    std::istringstream in("[Window00]\nsize_mm=20000,20000\nwindow_size=1e-300,1e-300\nsize_mm=2147483647,1\n");
    const PanelConfig read = parse_panel_config(in, "x.cfg");
    ASSERT_EQ(read.errors.size(), 2u);
    EXPECT_EQ(read.errors[0].text(), "x.cfg:3: window_size: must be fractions of the screen from 0.01 to 1: '1e-300,1e-300'");
    EXPECT_EQ(read.errors[1].text(), "x.cfg:4: size_mm: out of range (1 to 20000): '2147483647,1'");
}

}  // namespace
}  // namespace panelhost
