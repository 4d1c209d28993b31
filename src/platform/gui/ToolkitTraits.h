#pragma once
// Where the toolkits truly differ, and the layer does not make them alike:
// what the desktop tells a window of a drag, what a drag can carry, where a
// key goes that a list leaves alone, how pictures are drawn, and who scales
// the windows for the screen. The layer's rules are the same over every
// toolkit; these are the toolkit's own ways, said once here for whoever has
// to expect them (the window contract's suites do).

struct TToolkitTraits {
    // The desktop goes on telling a window of a drag (its moves, the drop)
    // after the window refused it at the start.
    bool dragStepsAfterARefusal;
    // A drag can carry local files and web addresses together.
    bool mixedDragData;
    // A key the focused list leaves alone goes on to its window.
    bool listPassesUnusedKeysUp;
    // A picture is drawn with its own colours; otherwise nothing reads a
    // picture's content, and it is drawn as a frame round its bounds.
    bool drawsPictureColours;
    // The layer scales the windows for the screen's density, and the
    // desktop tells it of a move to another screen; otherwise the toolkit
    // scales whole windows itself, and the layer sees the layout's pixels.
    bool layerScales;
};

// The traits of the toolkit the layer is built over.
TToolkitTraits ToolkitTraits();
