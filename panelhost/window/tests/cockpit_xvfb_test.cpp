// The live cockpit in a real window, on a virtual X server of its own: the
// test starts Xvfb on a free display (it picks one itself), runs
// `panelhost window` there, clicks and drags through the X server with
// xdotool, takes screenshots with the window's screenshot key (F12) and
// reads what the window showed from them. Skipped, saying why, where Xvfb
// or xdotool is not installed (scripts/setup.sh installs both).
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "panelhost/render/renderer.h"

extern char** environ;

namespace panelhost {
namespace {

namespace fs = std::filesystem;

// The window fills the virtual screen: 1400 x 680 points, the default panel's
// design size, so a design point is a screen pixel there.
constexpr int screen_width = 1400;
constexpr int screen_height = 680;
// Only against a hang: a healthy step takes well under a second.
constexpr int give_up_ms = 30000;

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::string folders = path;
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

std::vector<char*> argv_of(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

// A started program whose standard output the test reads line by line.
struct Child {
    pid_t pid = -1;
    int output = -1;
    std::string buffered;

    // The next line, or none when the program ended or nothing came in time.
    std::optional<std::string> line() {
        for (;;) {
            if (const auto end = buffered.find('\n'); end != std::string::npos) {
                std::string text = buffered.substr(0, end);
                buffered.erase(0, end + 1);
                return text;
            }
            pollfd waiting{output, POLLIN, 0};
            if (poll(&waiting, 1, give_up_ms) <= 0) return std::nullopt;
            char chunk[512];
            const ssize_t got = read(output, chunk, sizeof chunk);
            if (got <= 0) return std::nullopt;
            buffered.append(chunk, static_cast<std::size_t>(got));
        }
    }
    // Reads lines until one starts with `prefix`; returns the rest of it.
    std::optional<std::string> expect(const std::string& prefix) {
        while (auto text = line())
            if (text->rfind(prefix, 0) == 0) return text->substr(prefix.size());
        return std::nullopt;
    }
    // Asks the program to end (SDL turns SIGTERM into a quit); its exit status.
    int stop() {
        int status = -1;
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, &status, 0);
            pid = -1;
        }
        if (output >= 0) close(output);
        output = -1;
        return status;
    }
};

// Starts a program with its standard output on a pipe (and `keep_fd` left
// open in it, for Xvfb's -displayfd).
Child start(std::vector<std::string> args, int keep_fd = -1) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    if (keep_fd < 0) posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    std::vector<char*> argv = argv_of(args);
    Child child;
    if (posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    child.output = pipe_fds[0];
    return child;
}

int run(std::vector<std::string> args) {
    std::vector<char*> argv = argv_of(args);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Image read_png(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    return Image::from_png(bytes.data(), bytes.size());
}

bool same_colour(Image::Pixel pixel, int red, int green, int blue) {
    return pixel.red == red && pixel.green == green && pixel.blue == blue;
}

// How many pixels of a box differ between two pictures.
int differing_pixels(const Image& a, const Image& b, int x, int y, int width, int height) {
    int count = 0;
    for (int j = y; j < y + height; ++j)
        for (int i = x; i < x + width; ++i) {
            const Image::Pixel p = a.pixel(i, j);
            const Image::Pixel q = b.pixel(i, j);
            if (p.red != q.red || p.green != q.green || p.blue != q.blue) ++count;
        }
    return count;
}

class CockpitWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!on_path("Xvfb") || !on_path("xdotool")) {
            skip_reason_ = "Xvfb or xdotool not installed (scripts/setup.sh installs xvfb and xdotool)";
            return;
        }
        int display_fds[2];
        if (pipe(display_fds) != 0) return;
        // Xvfb chooses a free display and writes its number to the descriptor.
        server_ = start({"Xvfb", "-displayfd", std::to_string(display_fds[1]), "-screen", "0",
                         std::to_string(screen_width) + "x" + std::to_string(screen_height) + "x24", "-nolisten",
                         "tcp"},
                        display_fds[1]);
        close(display_fds[1]);
        Child reader;
        reader.output = display_fds[0];
        const auto number = reader.line();
        close(display_fds[0]);
        if (!number || number->empty()) {
            skip_reason_ = "Xvfb did not start";
            server_.stop();
            return;
        }
        display_ = ":" + *number;
        setenv("DISPLAY", display_.c_str(), 1);
        // Under the sanitizers the window is checked for memory errors, not for
        // what the X and D-Bus client libraries keep until exit.
        if (const char* asan = std::getenv("ASAN_OPTIONS"))
            setenv("ASAN_OPTIONS", (std::string(asan) + ":detect_leaks=0").c_str(), 1);
    }
    static void TearDownTestSuite() { server_.stop(); }

    void SetUp() override {
        if (!skip_reason_.empty()) GTEST_SKIP() << skip_reason_;
        ASSERT_FALSE(display_.empty());
        folder_ = fs::temp_directory_path() / ("cockpit-" + std::to_string(getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        if (window_.pid > 0) {
            const int status = window_.stop();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the window did not close cleanly: " << status;
        }
        if (!folder_.empty() && !HasFailure()) fs::remove_all(folder_);
    }

    void open(const std::string& panel) {
        window_ = start({PANELHOST_COMMAND, "--modules", GAU_MODULE_DIR, "--sound", "null", "window", panel, "--size",
                         std::to_string(screen_width) + "x" + std::to_string(screen_height), "--screenshot-dir",
                         folder_.string()});
        ASSERT_GT(window_.pid, 0);
        ASSERT_TRUE(window_.expect("cockpit: ready").has_value()) << "the window did not open";
    }
    Image screenshot() {
        if (run({"xdotool", "key", "F12"}) != 0) return {};
        const auto path = window_.expect("screenshot: ");
        if (!path) return {};
        return read_png(*path);
    }
    void click(int x, int y) {
        ASSERT_EQ(run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"}), 0);
    }

    static inline Child server_;
    static inline std::string display_;
    static inline std::string skip_reason_;
    fs::path folder_;
    Child window_;
};

TEST_F(CockpitWindow, ClickedSwitchChangesAndToggleOpensItsWindow) {
    open(DEFAULT_PANEL);
    const Image before = screenshot();
    ASSERT_EQ(before.width(), screen_width);

    // The navigation lights switch on the overhead (920, 40, 30 x 45).
    click(935, 62);
    const Image switched = screenshot();
    ASSERT_FALSE(switched.empty());
    EXPECT_GT(differing_pixels(before, switched, 920, 40, 30, 45), 50) << "the switch picture did not change";

    // The compass toggle (648, 200 on the main panel, 160 below the top)
    // opens the compass window in the middle of the screen (620..780 x 260..420).
    const Image::Pixel panel_colour = switched.pixel(700, 300);
    EXPECT_TRUE(same_colour(panel_colour, 46, 50, 54));
    click(657, 369);
    const Image opened = screenshot();
    EXPECT_TRUE(same_colour(opened.pixel(700, 300), 30, 32, 34)) << "the compass window did not open";
    EXPECT_TRUE(same_colour(opened.pixel(625, 265), 30, 32, 34));

    // shift+4 closes the fourth window again.
    ASSERT_EQ(run({"xdotool", "key", "shift+4"}), 0);
    const Image closed = screenshot();
    EXPECT_TRUE(same_colour(closed.pixel(700, 300), 46, 50, 54)) << "shift+4 did not close the compass window";
}

TEST_F(CockpitWindow, DragMovesTheLever) {
    // The lever panel is 200 x 200 design units, fitted into the window:
    // scale 3.4, 360 pixels from the left; the lever gauge starts 10 units in.
    open(WINDOW_FIXTURE_PANEL);
    const auto x = [](double gauge_x) { return std::to_string(static_cast<int>(360 + 3.4 * (10 + gauge_x))); };
    const auto y = [](double gauge_y) { return std::to_string(static_cast<int>(3.4 * gauge_y)); };
    const Image before = screenshot();
    const Image::Pixel knob_colour{230, 200, 40, 255};
    const Image::Pixel slot_colour{40, 40, 48, 255};
    const auto top = [&](const Image& image) { return image.pixel(std::stoi(x(20)), std::stoi(y(20))); };
    const auto bottom = [&](const Image& image) { return image.pixel(std::stoi(x(20)), std::stoi(y(190))); };
    EXPECT_TRUE(same_colour(bottom(before), knob_colour.red, knob_colour.green, knob_colour.blue));
    EXPECT_TRUE(same_colour(top(before), slot_colour.red, slot_colour.green, slot_colour.blue));

    ASSERT_EQ(run({"xdotool", "mousemove", x(20), y(190), "mousedown", "1", "mousemove", x(20), y(120), "mousemove",
                   x(20), y(60), "mousemove", x(20), y(10), "mouseup", "1"}),
              0);
    const Image after = screenshot();
    EXPECT_TRUE(same_colour(top(after), knob_colour.red, knob_colour.green, knob_colour.blue)) << "the lever did not move up";
    EXPECT_TRUE(same_colour(bottom(after), slot_colour.red, slot_colour.green, slot_colour.blue));
}

}  // namespace
}  // namespace panelhost
