// The bench commands that drive the navigation add-on, named variables and
// the host program's version, run through a script against the EHSI.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "panelhost/core/panel_host.h"
#include "panelhost/bench/script.h"

namespace {

// Feeds script text to a ScriptRunner that works on a live PanelHost, so command parsing and the
// gauge's reaction are tested together. State carries over between run() calls within one test.
class EhsiBench : public ::testing::Test {
protected:
    // The host comes first because the runner is built on it. The runner is also given out_, which
    // is declared above both and so is destroyed after them.
    EhsiBench() {
        panelhost::HostOptions options;
        options.module_dir = GAU_MODULE_DIR;
        options.aircraft_model = false;
        host_ = std::make_unique<panelhost::PanelHost>(options);
        runner_ = std::make_unique<panelhost::ScriptRunner>(*host_, out_);
    }
    ~EhsiBench() override {
        runner_.reset();  // the add-on goes before the host
        host_.reset();
    }
    void run(const std::string& script) {
        std::istringstream in(script);
        runner_->run(in, "test.bench");
    }
    // The index counts from zero, and "ehsi" is the instance name the script's place command
    // gives, so a script must have placed the gauge before this is called.
    const std::string& text(std::size_t element) {
        return host_->find_instance("ehsi")->state(element).text;
    }

    std::ostringstream out_;
    std::unique_ptr<panelhost::PanelHost> host_;
    std::unique_ptr<panelhost::ScriptRunner> runner_;
};

constexpr std::size_t course_field = 13, distance_field = 15, identifier_field = 17, first_frequency_field = 16,
                      wind_field = 24;

TEST_F(EhsiBench, AddOnNamedAndHostVersionCommandsReachTheDisplay) {
    // The version has to be set before the gauge is placed, since initialize reads it. 7.0 gives 7
    // x 10 + 0 = 70, the version at which a wind of 3 reads 06.
    run("host-version 7 0\n"
        "place ehsi \"EHSI!Solvane EHSI\"\n"
        "set 343 3\nset 344 45\n"
        "addon 1 0.5 1 123 WPT01 KSEA12 12.5\n"
        "named FSNAV_ON 1\n"
        "frame\n");
    EXPECT_EQ(text(course_field), "DTK 123");
    EXPECT_EQ(text(distance_field), "GPS 12.5 ");
    EXPECT_EQ(text(identifier_field), "WPT01");
    EXPECT_EQ(text(first_frequency_field), "KSEA12");
    EXPECT_EQ(text(wind_field), "045/06");
    run("addon 0 0 0 0 - - 0\nframe\n");
    EXPECT_EQ(text(identifier_field), "-----");
    run("addon off\nframe\n");
    EXPECT_EQ(text(identifier_field), "-----");  // the link stays on the record it resolved
    run("named FSNAV_ON 0\nset 854 45\nframe\n");
    EXPECT_EQ(text(course_field), "CRS 045");
}

// The first line fails because no gauge has been placed, so no install routine has registered the
// variable; 70000 does not fit the 16 bits of a minor version.
TEST_F(EhsiBench, BadCommandsNameWhatAndWhere) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"named FSNAV_ON 1", "test.bench:1: named variable 'FSNAV_ON' is not registered"},
        {"addon 1 2 3", "test.bench:1: usage: addon"},
        {"addon 1 x 1 0 A B 0", "add-on deviation"},
        {"host-version 9", "test.bench:1: usage: host-version"},
        {"host-version 9 70000", "minor version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            run(std::string(c.line) + "\n");
            ADD_FAILURE() << "no error";
        } catch (const panelhost::HostError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

}  // namespace
