// A small command-line parser: positional arguments, options with a value
// ("--width 300" or "--width=300"), and switches ("--json").
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cgmtool {

struct ArgumentSpec {
    std::set<std::string> valued;    // e.g. "--width", "-o"
    std::set<std::string> switches;  // e.g. "--json"; "--help" and "-h" are always known
};

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::set<std::string> switches;
    bool help = false;

    bool has(const std::string& option) const { return switches.count(option) || values.count(option); }
    std::optional<std::string> value(const std::string& option) const;
};

// Parses argv[first..]; on a bad argument returns nothing and sets `error`.
std::optional<Arguments> parseArguments(int argc, char** argv, int first, const ArgumentSpec& spec,
                                        std::string& error);

// An option's value as a whole number in [minimum, maximum]; `error` names the option otherwise.
std::optional<int> integerOption(const Arguments& arguments, const std::string& option, int fallback,
                                 int minimum, int maximum, std::string& error);

}  // namespace cgmtool
