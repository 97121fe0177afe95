// Compares the dumps of two runs of the same bench scripts field by field:
// the Linux host's against the Windows host's. Numbers that are not integers
// agree within a tolerance; integers, texts, flags and nulls exactly. Fields
// under an excluded path are left out on both sides.
#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace panelhost {

struct DumpCompareOptions {
    // Two non-integer numbers agree when |a - b| <= tolerance * max(1, |a|, |b|).
    double tolerance = 1e-6;
    // Paths left out, as "gauges[*].elements[*].drawing.pixels": keys joined
    // by '.', array positions in brackets, '*' for any key or position. A
    // path also excludes everything under it.
    std::vector<std::string> excluded;
    // Renumber the key events' and window requests' "seq" as if no sound had
    // taken a number (see renumber_without_sounds), for runs of which only
    // one hears the sounds.
    bool sequence_without_sounds = false;
    // Names for the two sides in the reports.
    std::string first_name = "first";
    std::string second_name = "second";
};

struct DumpDifference {
    std::string path;  // "dump 3: gauges[0].elements[5].angle"
    std::string what;  // "12.5 (linux) vs 12.7 (windows)"
};

// Whether a path ("gauges[0].elements[5].angle") lies at or under the pattern.
bool path_excluded(const std::string& path, const std::string& pattern);

// The differences between two dumps; `where` prefixes the paths.
std::vector<DumpDifference> compare_dump(const nlohmann::ordered_json& first, const nlohmann::ordered_json& second,
                                         const DumpCompareOptions& options, const std::string& where = "");

// The differences between two streams of dump lines (one JSON object a
// line): the same number of dumps, each agreeing. A line that is no JSON is
// a difference of its own.
std::vector<DumpDifference> compare_dump_streams(std::istream& first, std::istream& second,
                                                 const DumpCompareOptions& options);

// Puts the sequence numbers ("seq") of key events and window requests back
// into one unbroken sequence from 0 in their order, for a comparison that
// leaves sounds out (a sound also takes a number).
void renumber_without_sounds(nlohmann::ordered_json& dump);

}  // namespace panelhost
