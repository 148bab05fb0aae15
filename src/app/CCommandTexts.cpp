/*
 * Keeps one fixed table of command ids with their menu texts and prompts, and hands it out as a
 * vector built once on first use. CommandName derives the short name shown in tooltips and status
 * prompts. It takes the name from the prompt when there is one, and otherwise from the menu text
 * with its key marks removed.
 */
#include "CCommandTexts.h"

#include "CCommandIds.h"

#include <QStringList>

#include <iterator>

namespace {
// Each prompt is "status prompt\ntooltip". An empty text means the command carries no menu text
// and gets its name from the prompt. An empty prompt means its name comes from the text. A single
// '&' marks the key letter and "&&" stands for a literal ampersand. The table's order is the order
// All() returns.
const CCommandTexts::ActionText kActions[] = {
    {ID_FILE_NEW, "&New", "Create a new document\nNew"},
    {ID_FILE_OPEN, "&Open...", "Open an existing document\nOpen"},
    {ID_FILE_CLOSE, "&Close", "Close the active document\nClose"},
    {ID_FILE_SAVE, "&Save", "Save the active document\nSave"},
    {ID_FILE_SAVE_AS, "Save &As...", "Save the active document with a new name\nSave As"},
    {ID_FILE_PRINT_SETUP, "P&rint Setup...", "Change the printer and printing options\nPage Setup"},
    {ID_FILE_PRINT, "&Print...", "Print the active document\nPrint"},
    {ID_FILE_PRINT_PREVIEW, "Print Pre&view", "Display full pages\nPrint Preview"},
    {ID_APP_EXIT, "E&xit", "Quit the application; prompts to save documents\nExit"},
    {ID_EDIT_UNDO, "&Undo", "Undo the last action\nUndo"},
    {ID_EDIT_REDO, "&Redo", "Redo the previously undone action\nRedo"},
    {ID_EDIT_CUT, "Cu&t", "Cut the selection and put it on the Clipboard\nCut"},
    {ID_EDIT_COPY, "&Copy", "Copy the selection and put it on the Clipboard\nCopy"},
    {ID_EDIT_PASTE, "&Paste", "Insert Clipboard contents\nPaste"},
    {ID_VIEW_TOOLBAR, "&Toolbar", "Show or hide the toolbar\nToggle ToolBar"},
    {ID_VIEW_STATUS_BAR, "&Status Bar", "Show or hide the status bar\nToggle StatusBar"},
    {ID_WINDOW_NEW, "&New Window", "Open another window for the active document\nNew Window"},
    {ID_WINDOW_CASCADE, "&Cascade", "Arrange windows so they overlap\nCascade Windows"},
    {ID_WINDOW_TILE_HORZ, "&Tile", "Arrange windows as non-overlapping tiles\nTile Windows"},
    {ID_WINDOW_ARRANGE, "&Arrange Icons", "Arrange icons at the bottom of the window\nArrange Icons"},
    {ID_APP_ABOUT, "&About ZelkaEditor...", "Display program information, version number and copyright\nAbout"},
    {ID_NEXT_PANE, "Next Pane", ""},
    {ID_PREV_PANE, "Previous Pane", ""},
    {ID_CREDITS, "Credits...", ""},
    {ID_EDIT_ZELKA_LOCATION, "Edit Zelka Location", ""},
    {ID_PROXIMITY_EDITING, "Proximity Editing", ""},
    {ID_AUTOSAVE, "Autosave...", "Set how often unsaved changes are kept for recovery after a crash\nAutosave"},
    {ID_OPEN_TRACK, "Open Track...", ""},
    {ID_SAVE_TRACK, "Save Track...", ""},
    {ID_OPEN_CAR, "Open Car...", ""},
    {ID_OPEN_KEEP_FILE, "Open Keep File", ""},
    {ID_IMPORT_LAP, "Import Lap File", ""},
    {ID_EXPORT_PPM, "Export PPM", ""},
    {ID_IMPORT_PPM, "Import PPM", ""},
    {ID_EXPORT_CC_DATA, "Export CC Data", ""},
    {ID_EXPORT_OBJ, "Export WaveFront (*.obj)", ""},
    {ID_EXPORT_GLTF, "Export glTF (*.glb)...",
     "Export the track with its textures and keep data as binary glTF\nExport glTF"},
    {ID_IMPORT_GLTF, "Import glTF (*.glb)...",
     "Bring the edits of an exported glTF (made in Blender) back into the track\nImport glTF"},
    {ID_ROTATION_BOX, "Rotation Box", ""},
    {ID_HIDE_ALL_SUBFILES, "Hide All SubFiles", ""},
    {ID_SHOW_ALL_SUBFILES, "Show All SubFiles", ""},
    {ID_EDIT_LOOK_POINT, "Edit Look Point", ""},
    {ID_2D_VIEW, "2D View", ""},
    {ID_SHOW_NUMBERS, "Show Numbers", ""},
    {ID_SHOW_AS_WATERMARK, "Show Physical as WaterMark", ""},
    {ID_FIT_TRACK, "&Fit Track", "Frame the whole track in the view\nFit Track"},
    {ID_REMOVE_AI_SECTIONS, "Remove AI Sections...", ""},
    {ID_ADD_AI_SECTIONS, "Add AI Sections", ""},
    {ID_COPY_BEST_TO_OVERTAKING, "Copy Best to Overtaking", ""},
    {ID_COPY_BEST_TO_PASSING, "Copy Best to Passing", ""},
    {ID_ZOOM_IN, "", "Zoom In\nZoom In"},
    {ID_ZOOM_OUT, "", "Zoom Out\nZoom Out"},
    {ID_ZOOM_RESET, "", "Reset Zoom\nReset Zoom"},
    {ID_FILL_POLYGONS, "", "Fill Polygons\nFill Polygons"},
    {ID_SHOW_POINTS, "", "Show Points\nShow Points"},
    {ID_SHOW_GRID, "", "Show Grid\nShowGrid"},
    {ID_DISTANCE_LEVEL1, "", "Distance Level 1\nDistance Level 1"},
    {ID_DISTANCE_LEVEL2, "", "Distance Level 2\nDistance Level 2"},
    {ID_DISTANCE_LEVEL3, "", "Distance Level 3\nDistance Level 3"},
    {ID_DAMAGE_LEVEL1, "", "Damage Level 1\nDamage  Level 1"},
    {ID_DAMAGE_LEVEL2, "", "Damage Level 2\nDamage  Level 2"},
    {ID_DAMAGE_LEVEL3, "", "Damage Level 3\nDamage  Level 3"},
    {ID_DAMAGE_LEVEL4, "", "Damage Level 4\nDamage  Level 4"},
    {ID_VIEW_SCENERY, "", "View Scenery\nView Scenery"},
    {ID_VIEW_TRACK, "", "View Track\nView Track"},
    {ID_VIEW_OBJECTS, "", "View Objects\nView Objects"},
    {ID_VIEW_BARRIERS, "", "View Barriers\nView Barriers"},
    {ID_VIEW_CONES, "", "View Cones\nView Cones"},
    {ID_VIEW_WALLS, "", "View Walls\nView Walls"},
    {ID_VIEW_TREES, "", "View Trees\nView Trees"},
    {ID_VIEW_CAMERAS, "", "View Cameras\nView Cameras"},
    {ID_VIEW_RACING_LINE, "", "Racing Line\nRacing Line"},
    {ID_VIEW_OVERTAKING_LINE, "", "OverTaking Line\nOverTaking Line"},
    {ID_VIEW_BACKMARKER_LINE, "", "Backmarker Line\nBackmarker Line"},
    {ID_VIEW_TRACK_SIDES_AI, "", "View Track Sides AI\nView Track Sides AI"},
    {ID_VIEW_PITLANE, "", "View Pitlane\nView PitLane"},
    {ID_VIEW_HEIGHT_MAP, "", "Show Physical Height Map\nShow Physical Height Map"},
    {ID_VIEW_KEEP_WALLS, "", "Show Keep File Walls\nShow Keep File Walls"},
    {ID_VIEW_PIT_STALLS, "", "Show PitStalls\nShow PitStalls"},
    {ID_2D_TOOL_0, "", "Edit Physical Points\nEdit Physical Points"},
    {ID_2D_TOOL_1, "", "Edit Road Edges\nEdit Road Edges"},
    {ID_2D_TOOL_2, "", "Not Supported Yet\nNot Supported Yet"},
    {ID_2D_TOOL_3, "", "Edit Racing Line\nEdit Racing Line"},
    {ID_2D_TOOL_4, "", "Edit Overtaking Line\nEdit Overtaking Line"},
    {ID_2D_TOOL_5, "", "Edit Backmarker Line\nEdit Backmarker Line"},
    {ID_2D_TOOL_6, "", "Edit Boundary\nEdit Boundary"},
};
} // namespace

const std::vector<CCommandTexts::ActionText>& CCommandTexts::All()
{
    // A function-local static is built from the table on the first call and then returned by
    // reference on every call. C++ makes its initialisation happen exactly once, and the entries
    // stay in table order.
    static const std::vector<ActionText> all(std::begin(kActions), std::end(kActions));
    return all;
}

QString CCommandTexts::CommandName(const QString& text, const QString& prompt)
{
    // A non-empty prompt always wins over the menu text.
    if (!prompt.isEmpty()) {
        const QStringList parts = prompt.split('\n');
        // The tooltip part is used when it is there and not empty, else the whole first part. For
        // example, "Create a new document\nNew" gives "New", while a prompt with no newline gives
        // itself.
        return parts.size() > 1 && !parts.value(1).isEmpty() ? parts.value(1) : parts.value(0);
    }
    // Only the part before the first tab is kept, so anything after a tab in the menu text is
    // dropped. A text with no tab is kept whole.
    QString name = text.section('\t', 0, 0);
    // "&&" is parked as the byte 0x01 so the next line removes only single key marks. The byte is
    // then turned back into one '&'. For example, "Save &As..." becomes "Save As..." and "A&&B"
    // becomes "A&B". When text and prompt are both empty, the result is empty.
    name.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    name.remove('&');
    name.replace('\x01', '&');
    return name;
}
