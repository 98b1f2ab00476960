// Application structures as groups a page can work with: each a <g> whose id
// is its identifier (a valid, unique XML id; the original kept in
// data-apsid), with its type, name and layer as data attributes; a WebCGM
// 'screentip' as its <title>, a 'linkuri' as an <a> around what it holds
// (only links that cannot run anything), a 'region' as a transparent hotspot
// over it, a 'viewcontext' as a <view>, and a hidden structure hidden. The
// attributes' values are parsed by structure/webcgm_attributes.h.
#pragma once

#include <string>
#include <vector>

#include "reader/output/output.h"
#include "svg/document.h"

namespace cgmsvg {

class StructureGroups {
public:
    explicit StructureGroups(Document& document) : document_(document) {}
    void begin(const CgmStructure& structure);
    void end();

private:
    struct Open {
        bool link;           // an <a> is open inside the group
        bool visible;        // as the structure is shown
        std::string region;  // the hotspot's markup, written at the end
    };
    Document& document_;
    std::vector<Open> open_;
};

}  // namespace cgmsvg
