// The comparison of two runs' dumps: what counts as the same, what is left
// out, and that a real difference is reported with its path.
#include <gtest/gtest.h>

#include <sstream>

#include "panelhost/bench/dump_compare.h"

namespace {

using json = nlohmann::ordered_json;
using panelhost::DumpCompareOptions;
using panelhost::compare_dump;
using panelhost::compare_dump_streams;

// One gauge with a needle, a string and a key event: the shape of a dump.
json sample_dump() {
    // The three logs share one sequence: the sound has 0, the key event 1 and the window 2. The
    // renumbering test depends on these values.
    return json::parse(R"({"frame": 3,
        "gauges": [{"instance": "asi", "module": "Pelmar_Instr", "gauge": "Airspeed",
                    "elements": [{"index": 0, "kind": "needle", "angle": 123.456789, "values": [181.5], "image": 7},
                                 {"index": 1, "kind": "string", "text": "ALT 1200", "image": null,
                                  "drawing": {"operations": 12, "pixels": {"green": 40, "clear": 60}}}],
                    "mouse": [{"index": 0, "flags": "0x20000000", "help_id": 14}]}],
        "key_events": [{"id": 65580, "value": 3, "frame": 2, "seq": 1}],
        "sounds": [{"gauge": "asi", "wave": 4, "frame": 2, "seq": 0}],
        "windows": [{"action": "toggle", "ident": 10, "frame": 2, "seq": 2}]})");
}

// Sets names for the two sides that the expected messages below contain; the tolerance stays at
// its default of 1e-6.
DumpCompareOptions options(std::vector<std::string> excluded = {}) {
    DumpCompareOptions o;
    o.excluded = std::move(excluded);
    o.first_name = "linux";
    o.second_name = "windows";
    return o;
}

TEST(DumpCompare, NumbersAgreeWithinTheToleranceAndNotBeyond) {
    json other = sample_dump();
    other["gauges"][0]["elements"][0]["angle"] = 123.456789 + 5e-5;  // 4e-7 of the value
    EXPECT_TRUE(compare_dump(sample_dump(), other, options()).empty());
    // Now 0.000311 apart, where the tolerance at this size allows about 0.000123.
    other["gauges"][0]["elements"][0]["angle"] = 123.4571;
    const auto found = compare_dump(sample_dump(), other, options());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, "gauges[0].elements[0].angle");
    EXPECT_EQ(found[0].what, "123.456789 (linux) vs 123.4571 (windows)");
    // Near zero the tolerance is absolute.
    json small = sample_dump();
    small["gauges"][0]["elements"][0]["values"][0] = 0.0;
    json nearly = small;
    // The scale never drops below 1, so 1e-7 is within the allowed 1e-6, although relative to the
    // value itself the difference is total.
    nearly["gauges"][0]["elements"][0]["values"][0] = 1e-7;
    EXPECT_TRUE(compare_dump(small, nearly, options()).empty());
}

TEST(DumpCompare, IntegersTextsAndNullsMustBeEqual) {
    struct Case {
        const char* pointer;
        json value;
        const char* path;
    };
    // Each case changes or adds one value and must give exactly one difference at that path.
    // Together they cover a changed integer, changed texts, null on either side, arrays of unequal
    // length and a key that one side lacks.
    const Case cases[] = {
        {"/key_events/0/value", 4, "key_events[0].value"},
        {"/gauges/0/elements/1/text", "ALT 1210", "gauges[0].elements[1].text"},
        {"/gauges/0/elements/0/image", nullptr, "gauges[0].elements[0].image"},
        {"/gauges/0/elements/1/image", 9, "gauges[0].elements[1].image"},
        {"/gauges/0/mouse/0/flags", "0x20000001", "gauges[0].mouse[0].flags"},
        {"/gauges/0/elements/0/values", json::array({181.5, 2.0}), "gauges[0].elements[0].values"},
        {"/gauges/0/elements/0/hidden", true, "gauges[0].elements[0].hidden"},
    };
    for (const Case& c : cases) {
        json other = sample_dump();
        // The pointer creates the key if it is absent, which is how "hidden" comes to exist on the
        // second side alone. The number 4 is stored as signed while the parsed 3 is unsigned, so
        // that case takes the mixed path.
        other[json::json_pointer(c.pointer)] = c.value;
        const auto found = compare_dump(sample_dump(), other, options());
        ASSERT_EQ(found.size(), 1u) << c.pointer;
        EXPECT_EQ(found[0].path, c.path);
    }
    // The same integer, whether written signed or not.
    json unsigned_one = sample_dump();
    unsigned_one["key_events"][0]["value"] = 3u;
    EXPECT_TRUE(compare_dump(sample_dump(), unsigned_one, options()).empty());
}

TEST(DumpCompare, ExcludedPathsAreLeftOutOnBothSides) {
    json other = sample_dump();
    other["sounds"] = json::array();
    other["gauges"][0]["elements"][1]["drawing"]["pixels"]["green"] = 45;
    other.erase("windows");
    // Three things differ, but the sounds and the pixel counts are covered by the patterns, which
    // leaves the erased "windows".
    const auto found = compare_dump(sample_dump(), other, options({"sounds", "gauges[*].elements[*].drawing.pixels"}));
    ASSERT_EQ(found.size(), 1u);  // what is not excluded still counts
    EXPECT_EQ(found[0].path, "windows");
    // Checks just the start of the message, as the value printed after it is a shortened piece of
    // JSON.
    EXPECT_EQ(found[0].what.rfind("only in linux: ", 0), 0u);
    // A drawing's other fields are compared.
    other = sample_dump();
    // The pattern ends at "pixels", so a sibling key under the same drawing is still compared.
    other["gauges"][0]["elements"][1]["drawing"]["operations"] = 13;
    EXPECT_EQ(compare_dump(sample_dump(), other, options({"gauges[*].elements[*].drawing.pixels"})).size(), 1u);
}

TEST(DumpCompare, PatternsMatchWholeKeysAndWhatLiesUnder) {
    EXPECT_TRUE(panelhost::path_excluded("sounds", "sounds"));
    EXPECT_TRUE(panelhost::path_excluded("sounds[3].wave", "sounds"));
    // The pattern is used up at '_', which does not end a key, so a shared beginning is not
    // enough.
    EXPECT_FALSE(panelhost::path_excluded("sounds_dropped", "sounds"));
    EXPECT_TRUE(panelhost::path_excluded("gauges[12].elements[0].drawing", "gauges[*].elements[*].drawing"));
    // A star stands in for a position here, while the fixed key "elements" still has to match and
    // "mouse" does not.
    EXPECT_FALSE(panelhost::path_excluded("gauges[12].mouse[0].drawing", "gauges[*].elements[*].drawing"));
    EXPECT_TRUE(panelhost::path_excluded("key_events[2].seq", "key_events[*].seq"));
    EXPECT_FALSE(panelhost::path_excluded("key_events[2].sequence", "key_events[*].seq"));
}

TEST(DumpCompare, SequenceNumbersCloseTheGapsSoundsLeave) {
    // Linux heard a sound (seq 0); Windows, silent, numbered the key event 0 and the window 1.
    json silent = sample_dump();
    silent["sounds"] = json::array();
    silent["key_events"][0]["seq"] = 0;
    silent["windows"][0]["seq"] = 1;
    DumpCompareOptions o = options({"sounds"});
    // The second stream ends its line with a carriage return and a line feed, which also checks
    // that the reader cuts the former.
    std::stringstream first(sample_dump().dump() + "\n"), second(silent.dump() + "\r\n");
    // Both numbers are off by one: 1 against 0 for the key event and 2 against 1 for the window.
    // The sounds are excluded and add nothing.
    EXPECT_EQ(compare_dump_streams(first, second, o).size(), 2u);  // the numbers differ as they stand
    o.sequence_without_sounds = true;
    // The streams above have been read to their end, so each comparison needs new ones.
    std::stringstream again_first(sample_dump().dump() + "\n"), again_second(silent.dump() + "\r\n");
    EXPECT_TRUE(compare_dump_streams(again_first, again_second, o).empty());
    // The order still counts: the window before the key event is a difference.
    silent["key_events"][0]["seq"] = 1;
    silent["windows"][0]["seq"] = 0;
    std::stringstream swapped_first(sample_dump().dump() + "\n"), swapped_second(silent.dump() + "\n");
    // Renumbering gives the first side 0 for the key event and 1 for the window, while the second
    // keeps 1 and 0, so both entries differ.
    EXPECT_EQ(compare_dump_streams(swapped_first, swapped_second, o).size(), 2u);
}

TEST(DumpCompare, StreamsReportTheDumpAndMissingOrBrokenLines) {
    json changed = sample_dump();
    changed["frame"] = 4;
    // Three dumps against two, with the second pair differing in "frame". Without script lines
    // each stream forms one unnamed block, so the paths carry no script name.
    std::stringstream first(sample_dump().dump() + "\n" + sample_dump().dump() + "\n" + sample_dump().dump() + "\n");
    std::stringstream second(sample_dump().dump() + "\n" + changed.dump() + "\n");
    const auto found = compare_dump_streams(first, second, options());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].path, "dump 2: frame");
    EXPECT_EQ(found[1].path, "dump 3");
    EXPECT_EQ(found[1].what, "only in linux (the other run has fewer lines)");

    // The broken text is neither a script line nor an error line, so it reaches the JSON parser
    // and is reported as one difference instead of throwing.
    std::stringstream good(sample_dump().dump() + "\n"), broken("panelhost: something failed\n");
    const auto unreadable = compare_dump_streams(good, broken, options());
    ASSERT_EQ(unreadable.size(), 1u);
    EXPECT_NE(unreadable[0].what.find("the windows line is no JSON"), std::string::npos);
}

TEST(DumpCompare, ScriptLinesNameTheScriptAndRestartTheCount) {
    json changed = sample_dump();
    changed["gauges"][0]["elements"][1]["text"] = "ALT 1300";
    const std::string a = R"({"script":"scenarios/a.bench"})";
    const std::string b = R"({"script":"scenarios/b.bench"})";
    std::stringstream first(a + "\n" + sample_dump().dump() + "\n" + b + "\n" + sample_dump().dump() + "\n" +
                            sample_dump().dump() + "\n");
    std::stringstream second(a + "\n" + sample_dump().dump() + "\n" + b + "\n" + sample_dump().dump() + "\n" +
                             changed.dump() + "\n");
    const auto found = compare_dump_streams(first, second, options());
    ASSERT_EQ(found.size(), 1u);
    // The changed dump is the third of its stream but the second after its script line, and the
    // count restarts there.
    EXPECT_EQ(found[0].path, "scenarios/b.bench dump 2: gauges[0].elements[1].text");
    EXPECT_EQ(found[0].what, R"("ALT 1200" (linux) vs "ALT 1300" (windows))");

    // A script that stopped on one side only: said once, and the next script is still compared.
    const std::string stop = R"({"script":"scenarios/a.bench","error":"a.bench:3: mouse flags out of range"})";
    std::stringstream clean(a + "\n" + sample_dump().dump() + "\n" + sample_dump().dump() + "\n" + b + "\n" +
                            sample_dump().dump() + "\n");
    // The error line stands where the other run has its second dump, so both blocks have three
    // lines and the stop is found by comparing the pair. The later script is changed to prove that
    // the comparison goes on.
    std::stringstream failed(a + "\n" + sample_dump().dump() + "\n" + stop + "\n" + b + "\n" + changed.dump() + "\n");
    const auto failure = compare_dump_streams(clean, failed, options());
    ASSERT_EQ(failure.size(), 2u);
    EXPECT_EQ(failure[0].path, "scenarios/a.bench dump 2");
    // The quotes around the message are part of the expected text, since errors are reported in
    // their JSON form.
    EXPECT_EQ(failure[0].what, R"(stopped in windows: "a.bench:3: mouse flags out of range")");
    EXPECT_EQ(failure[1].path, "scenarios/b.bench dump 1: gauges[0].elements[1].text");
}

}  // namespace
