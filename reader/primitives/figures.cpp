// Closed figures (BEGIN FIGURE .. END FIGURE): the primitives between them add
// no objects of their own but the boundary of one area, filled at END FIGURE
// by the interior style and drawn as every closed area is. An open primitive
// (a polyline, an open arc, a curve) continues the current region of the
// boundary; a closed one (a polygon, a rectangle, a whole ellipse, a closed
// arc) adds regions of its own, as NEW REGION starts one. CONNECTING EDGE
// makes the gap to the next primitive (or the region's closing edge) an edge
// that is drawn. The output keeps the open figure.
#include "reader/core/drawing.h"
#include "reader/core/handlers.h"

int32_t readBeginFigure(CgmReader* reader)
{
    const CgmOutput& output = drawingOutput(reader);
    return output.ops->beginFigure(output.target);
}

int32_t readNewRegion(CgmReader* reader)
{
    const CgmOutput& output = drawingOutput(reader);
    return output.ops->newRegion(output.target);
}

int32_t readEndFigure(CgmReader* reader)
{
    const CgmOutput& output = drawingOutput(reader);
    return output.ops->endFigure(output.target, currentLook(reader));
}

int32_t readConnectingEdge(CgmReader* reader)
{
    const CgmOutput& output = drawingOutput(reader);
    return output.ops->connectEdge(output.target);
}
