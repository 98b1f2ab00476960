/*
 * Sorts the words of a command line into positionals, valued options and switches by the caller's
 * spec, then hands values back as text or as range-checked integers. Failure travels as an empty
 * optional plus a message in the caller's string, which stays untouched on success.
 */
#include "tools/arguments.h"

#include <charconv>

namespace cgmtool {

std::optional<std::string> Arguments::value(const std::string& option) const
{
    const auto found = values.find(option);
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

std::optional<Arguments> parseArguments(int argc, char** argv, int first, const ArgumentSpec& spec,
                                        std::string& error)
{
    Arguments arguments;
    bool optionsEnded = false;
    for (int i = first; i < argc; ++i) {
        std::string word = argv[i];
        // A lone "-" and an empty word are positionals; testing for empty first keeps word[0]
        // meaningful.
        if (optionsEnded || word == "-" || word.empty() || word[0] != '-') {
            arguments.positional.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (word == "--help" || word == "-h") {
            arguments.help = true;
            continue;
        }
        std::string inlineValue;
        bool hasInlineValue = false;
        // Only long options split, at the first "=": "--a=b=c" gives "--a" and "b=c", while "-o=x"
        // is looked up whole.
        if (const auto equals = word.find('='); word.rfind("--", 0) == 0 && equals != std::string::npos) {
            inlineValue = word.substr(equals + 1);
            word = word.substr(0, equals);
            hasInlineValue = true;
        }
        if (spec.switches.count(word) && !hasInlineValue) {
            arguments.switches.insert(word);
        } else if (spec.valued.count(word)) {
            if (!hasInlineValue) {
                if (i + 1 >= argc) {
                    error = "option " + word + " needs a value";
                    return std::nullopt;
                }
                // The next word is taken as it stands, even with a leading dash.
                inlineValue = argv[++i];
            }
            arguments.values[word] = inlineValue;
        } else {
            error = "unknown option " + word;
            return std::nullopt;
        }
    }
    return arguments;
}

// An absent option returns the fallback without a range check.
std::optional<int> integerOption(const Arguments& arguments, const std::string& option, int fallback,
                                 int minimum, int maximum, std::string& error)
{
    const auto text = arguments.value(option);
    if (!text)
        return fallback;
    int value = 0;
    const auto [end, problem] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The end test rejects trailing text such as "300px"; an overflowing number sets problem.
    if (problem != std::errc() || end != text->data() + text->size() || value < minimum || value > maximum) {
        error = "option " + option + " takes a whole number from " + std::to_string(minimum) + " to " +
                std::to_string(maximum) + ", not '" + *text + "'";
        return std::nullopt;
    }
    return value;
}

}  // namespace cgmtool
