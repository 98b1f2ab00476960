// WebCGM 2.1 application configuration files (.aci): an XML document whose
// root, <webcgmConfig>, holds an optional <fontMap> and an optional
// <defaultAttributes>, in that order.
//
//   <fontMap defaultFont="LIST">          the font drawn where a metafile's font
//                                         cannot be mapped
//     <substitution cgmFont="NAME" mapList="LIST" forceSubstitution="false"/>
//   </fontMap>                            ... any number of substitutions
//   <defaultAttributes>                   each at most once, in any order:
//     <lineCap lineCapInd="1-4" dashCapInd="1-3"/>
//     <lineJoin lineJoinInd="1-4"/>
//     <edgeCap edgeCapInd="1-4" dashCapInd="1-3"/>
//     <edgeJoin edgeJoinInd="1-4"/>
//     <restrTextType restrType="1-6"/>
//   </defaultAttributes>
//
// A LIST is a font family list as CSS writes one: names, quoted or not, in
// order of preference, separated by commas; a generic family (serif,
// sans-serif, monospace, cursive, fantasy) may stand among them. Font names
// are compared normalised: in lower case, without spaces, hyphens and
// underscores. Indicators are those of ISO 8632-1's LINE CAP, LINE JOIN, EDGE
// CAP, EDGE JOIN and RESTRICTED TEXT TYPE (1 unspecified or basic).
//
// The document is read without the network and without loading any DTD or
// external entity; a document declaring or using entities is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace aci {

struct FontSubstitution {
    std::string cgmFont;               // as written
    std::vector<std::string> mapList;  // in order of preference, never empty
    bool forced = false;               // forceSubstitution="true": even where the font is available
};

struct StrokeDefaults {
    int cap = 0;      // LINE (EDGE) CAP's line cap indicator, 0 where not given
    int dashCap = 0;  // its dash cap indicator, 0 where not given
    int join = 0;     // LINE (EDGE) JOIN's indicator, 0 where not given
};

struct Config {
    std::vector<std::string> defaultFont;  // empty: none
    std::vector<FontSubstitution> substitutions;
    StrokeDefaults line, edge;
    int restrictedTextType = 0;  // 0 where not given
};

// The configuration `text` holds, or nothing with a one-line reason in `error`
// ("line L, column C: ..." where the place is known).
std::optional<Config> parseConfig(std::string_view text, std::string& error);

// The configuration in the file at `path`; the reason names the file.
std::optional<Config> readConfigFile(const std::string& path, std::string& error);

// The names of a CSS font family list, or nothing with the reason in `error`.
std::optional<std::vector<std::string>> parseFontList(std::string_view list, std::string& error);

}  // namespace aci
