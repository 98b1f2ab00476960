/*
 * Maps an element's class and id to its printable name through one constant table. elementNames
 * hands out the table itself for callers that walk it, findElementName searches it and reports a
 * missing pair as null, and elementName wraps that search to put fixed words in place of the null.
 * The table is built at compile time and nothing changes it, so the functions share no mutable
 * state and can be called in any order.
 */
#include "tools/element_names.h"

namespace cgmtool {

namespace {

// One row per pair of class and id, kept in ascending order because elementNames passes this order
// on to its callers; the search below does not depend on it. The ids have gaps, such as 10 to 12
// in class 0 and 13 to 16 in class 3, so a row's position cannot be worked out from its id. A new
// row goes at its sorted place, and its pair must not repeat an earlier one, since the search
// stops at the first match.
constexpr ElementName ELEMENT_NAMES[] = {
    // Class 0: delimiter elements.
    {0, 0, "NO-OP"},
    {0, 1, "BEGIN METAFILE"},
    {0, 2, "END METAFILE"},
    {0, 3, "BEGIN PICTURE"},
    {0, 4, "BEGIN PICTURE BODY"},
    {0, 5, "END PICTURE"},
    {0, 6, "BEGIN SEGMENT"},
    {0, 7, "END SEGMENT"},
    {0, 8, "BEGIN FIGURE"},
    {0, 9, "END FIGURE"},
    {0, 13, "BEGIN PROTECTION REGION"},
    {0, 14, "END PROTECTION REGION"},
    {0, 15, "BEGIN COMPOUND LINE"},
    {0, 16, "END COMPOUND LINE"},
    {0, 17, "BEGIN COMPOUND TEXT PATH"},
    {0, 18, "END COMPOUND TEXT PATH"},
    {0, 19, "BEGIN TILE ARRAY"},
    {0, 20, "END TILE ARRAY"},
    {0, 21, "BEGIN APPLICATION STRUCTURE"},
    {0, 22, "BEGIN APPLICATION STRUCTURE BODY"},
    {0, 23, "END APPLICATION STRUCTURE"},

    // Class 1: metafile descriptor elements.
    {1, 1, "METAFILE VERSION"},
    {1, 2, "METAFILE DESCRIPTION"},
    {1, 3, "VDC TYPE"},
    {1, 4, "INTEGER PRECISION"},
    {1, 5, "REAL PRECISION"},
    {1, 6, "INDEX PRECISION"},
    {1, 7, "COLOUR PRECISION"},
    {1, 8, "COLOUR INDEX PRECISION"},
    {1, 9, "MAXIMUM COLOUR INDEX"},
    {1, 10, "COLOUR VALUE EXTENT"},
    {1, 11, "METAFILE ELEMENT LIST"},
    {1, 12, "METAFILE DEFAULTS REPLACEMENT"},
    {1, 13, "FONT LIST"},
    {1, 14, "CHARACTER SET LIST"},
    {1, 15, "CHARACTER CODING ANNOUNCER"},
    {1, 16, "NAME PRECISION"},
    {1, 17, "MAXIMUM VDC EXTENT"},
    {1, 18, "SEGMENT PRIORITY EXTENT"},
    {1, 19, "COLOUR MODEL"},
    {1, 20, "COLOUR CALIBRATION"},
    {1, 21, "FONT PROPERTIES"},
    {1, 22, "GLYPH MAPPING"},
    {1, 23, "SYMBOL LIBRARY LIST"},
    {1, 24, "PICTURE DIRECTORY"},

    // Class 2: picture descriptor elements.
    {2, 1, "SCALING MODE"},
    {2, 2, "COLOUR SELECTION MODE"},
    {2, 3, "LINE WIDTH SPECIFICATION MODE"},
    {2, 4, "MARKER SIZE SPECIFICATION MODE"},
    {2, 5, "EDGE WIDTH SPECIFICATION MODE"},
    {2, 6, "VDC EXTENT"},
    {2, 7, "BACKGROUND COLOUR"},
    {2, 8, "DEVICE VIEWPORT"},
    {2, 9, "DEVICE VIEWPORT SPECIFICATION MODE"},
    {2, 10, "DEVICE VIEWPORT MAPPING"},
    {2, 11, "LINE REPRESENTATION"},
    {2, 12, "MARKER REPRESENTATION"},
    {2, 13, "TEXT REPRESENTATION"},
    {2, 14, "FILL REPRESENTATION"},
    {2, 15, "EDGE REPRESENTATION"},
    {2, 16, "INTERIOR STYLE SPECIFICATION MODE"},
    {2, 17, "LINE AND EDGE TYPE DEFINITION"},
    {2, 18, "HATCH STYLE DEFINITION"},
    {2, 19, "GEOMETRIC PATTERN DEFINITION"},
    {2, 20, "APPLICATION STRUCTURE DIRECTORY"},

    // Class 3: control elements.
    {3, 1, "VDC INTEGER PRECISION"},
    {3, 2, "VDC REAL PRECISION"},
    {3, 3, "AUXILIARY COLOUR"},
    {3, 4, "TRANSPARENCY"},
    {3, 5, "CLIP RECTANGLE"},
    {3, 6, "CLIP INDICATOR"},
    {3, 7, "LINE CLIPPING MODE"},
    {3, 8, "MARKER CLIPPING MODE"},
    {3, 9, "EDGE CLIPPING MODE"},
    {3, 10, "NEW REGION"},
    {3, 11, "SAVE PRIMITIVE CONTEXT"},
    {3, 12, "RESTORE PRIMITIVE CONTEXT"},
    {3, 17, "PROTECTION REGION INDICATOR"},
    {3, 18, "GENERALIZED TEXT PATH MODE"},
    {3, 19, "MITRE LIMIT"},
    {3, 20, "TRANSPARENT CELL COLOUR"},

    // Class 4: graphical primitive elements.
    {4, 1, "POLYLINE"},
    {4, 2, "DISJOINT POLYLINE"},
    {4, 3, "POLYMARKER"},
    {4, 4, "TEXT"},
    {4, 5, "RESTRICTED TEXT"},
    {4, 6, "APPEND TEXT"},
    {4, 7, "POLYGON"},
    {4, 8, "POLYGON SET"},
    {4, 9, "CELL ARRAY"},
    {4, 10, "GENERALIZED DRAWING PRIMITIVE"},
    {4, 11, "RECTANGLE"},
    {4, 12, "CIRCLE"},
    {4, 13, "CIRCULAR ARC 3 POINT"},
    {4, 14, "CIRCULAR ARC 3 POINT CLOSE"},
    {4, 15, "CIRCULAR ARC CENTRE"},
    {4, 16, "CIRCULAR ARC CENTRE CLOSE"},
    {4, 17, "ELLIPSE"},
    {4, 18, "ELLIPTICAL ARC"},
    {4, 19, "ELLIPTICAL ARC CLOSE"},
    {4, 20, "CIRCULAR ARC CENTRE REVERSED"},
    {4, 21, "CONNECTING EDGE"},
    {4, 22, "HYPERBOLIC ARC"},
    {4, 23, "PARABOLIC ARC"},
    {4, 24, "NON-UNIFORM B-SPLINE"},
    {4, 25, "NON-UNIFORM RATIONAL B-SPLINE"},
    {4, 26, "POLYBEZIER"},
    {4, 27, "POLYSYMBOL"},
    {4, 28, "BITONAL TILE"},
    {4, 29, "TILE"},

    // Class 5: attribute elements.
    {5, 1, "LINE BUNDLE INDEX"},
    {5, 2, "LINE TYPE"},
    {5, 3, "LINE WIDTH"},
    {5, 4, "LINE COLOUR"},
    {5, 5, "MARKER BUNDLE INDEX"},
    {5, 6, "MARKER TYPE"},
    {5, 7, "MARKER SIZE"},
    {5, 8, "MARKER COLOUR"},
    {5, 9, "TEXT BUNDLE INDEX"},
    {5, 10, "TEXT FONT INDEX"},
    {5, 11, "TEXT PRECISION"},
    {5, 12, "CHARACTER EXPANSION FACTOR"},
    {5, 13, "CHARACTER SPACING"},
    {5, 14, "TEXT COLOUR"},
    {5, 15, "CHARACTER HEIGHT"},
    {5, 16, "CHARACTER ORIENTATION"},
    {5, 17, "TEXT PATH"},
    {5, 18, "TEXT ALIGNMENT"},
    {5, 19, "CHARACTER SET INDEX"},
    {5, 20, "ALTERNATE CHARACTER SET INDEX"},
    {5, 21, "FILL BUNDLE INDEX"},
    {5, 22, "INTERIOR STYLE"},
    {5, 23, "FILL COLOUR"},
    {5, 24, "HATCH INDEX"},
    {5, 25, "PATTERN INDEX"},
    {5, 26, "EDGE BUNDLE INDEX"},
    {5, 27, "EDGE TYPE"},
    {5, 28, "EDGE WIDTH"},
    {5, 29, "EDGE COLOUR"},
    {5, 30, "EDGE VISIBILITY"},
    {5, 31, "FILL REFERENCE POINT"},
    {5, 32, "PATTERN TABLE"},
    {5, 33, "PATTERN SIZE"},
    {5, 34, "COLOUR TABLE"},
    {5, 35, "ASPECT SOURCE FLAGS"},
    {5, 36, "PICK IDENTIFIER"},
    {5, 37, "LINE CAP"},
    {5, 38, "LINE JOIN"},
    {5, 39, "LINE TYPE CONTINUATION"},
    {5, 40, "LINE TYPE INITIAL OFFSET"},
    {5, 41, "TEXT SCORE TYPE"},
    {5, 42, "RESTRICTED TEXT TYPE"},
    {5, 43, "INTERPOLATED INTERIOR"},
    {5, 44, "EDGE CAP"},
    {5, 45, "EDGE JOIN"},
    {5, 46, "EDGE TYPE CONTINUATION"},
    {5, 47, "EDGE TYPE INITIAL OFFSET"},
    {5, 48, "SYMBOL LIBRARY INDEX"},
    {5, 49, "SYMBOL COLOUR"},
    {5, 50, "SYMBOL SIZE"},
    {5, 51, "SYMBOL ORIENTATION"},

    // Class 6: escape elements.
    {6, 1, "ESCAPE"},

    // Class 7: external elements.
    {7, 1, "MESSAGE"},
    {7, 2, "APPLICATION DATA"},

    // Class 8: segment control and segment attribute elements.
    {8, 1, "COPY SEGMENT"},
    {8, 2, "INHERITANCE FILTER"},
    {8, 3, "CLIP INHERITANCE"},
    {8, 4, "SEGMENT TRANSFORMATION"},
    {8, 5, "SEGMENT HIGHLIGHTING"},
    {8, 6, "SEGMENT DISPLAY PRIORITY"},
    {8, 7, "SEGMENT PICK PRIORITY"},

    // Class 9: application structure descriptor elements.
    {9, 1, "APPLICATION STRUCTURE ATTRIBUTE"},
};

}  // namespace

// The span points straight at the table and copies nothing. The array has static storage, so the
// span and the name pointers in it stay valid until the program ends, and the caller must not free
// them.
std::span<const ElementName> elementNames()
{
    return ELEMENT_NAMES;
}

// Compares class and id with one row after another, at a cost that grows with the table, and
// returns the row's own string literal. Class 4 with id 18 gives "ELLIPTICAL ARC".
const char* findElementName(int32_t elementClass, int32_t elementId)
{
    for (const ElementName& entry : ELEMENT_NAMES) {
        // Both numbers must agree, because ids start again in each class: id 4 is "TEXT" in class
        // 4 but "LINE COLOUR" in class 5.
        if (entry.elementClass == elementClass && entry.elementId == elementId)
            return entry.name;
    }
    // Reached for a gap such as class 0, id 10, and for negative or too large numbers, which match
    // no row; the caller needs no range check beforehand.
    return nullptr;
}

// For callers that print the result directly: it is never null, so it can go into a std::string
// without a check. Callers that must tell an unnamed pair from a named one use findElementName.
const char* elementName(int32_t elementClass, int32_t elementId)
{
    const char* name = findElementName(elementClass, elementId);
    return name != nullptr ? name : "unknown element";
}

}  // namespace cgmtool
