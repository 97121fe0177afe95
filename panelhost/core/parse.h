// Number parsing shared by every reader of user input (bench scripts, the
// command line, panel files): decimal, 0x hex, nan, inf; errors name `what`.
#pragma once

#include <string>

namespace panelhost {

double parse_number(const std::string& word, const std::string& what);
long parse_integer(const std::string& word, const std::string& what, long low, long high);

}  // namespace panelhost
