// The table's outward face: its named signals, the connectors of its slots "setAll" and
// "setColumnOrderingType", and the attributes layout files carry for it.
#include "gui/widgets/qvgui_table.h"

#include "gui/text/wide_text.h"
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/toolkit/qvgui_environment.h"

#include <IGUIFont.h>

#include <string>
#include <utility>

namespace qvgui
{

namespace
{

// Each list ends in a null pointer, which is how Irrlicht finds its end. A name's position is its
// number in memory, so "descend" stands for 3; a name moved here changes what the reader makes of
// a saved layout.
const c8* const kOrderingModeNames[] = {"none", "custom", "ascend", "descend", "ascend_descend", nullptr};
const c8* const kOrderingTypeNames[] = {"text", "numerical", "fuzzy_time", "readable_time", nullptr};
const c8* const kCurrentOrderingNames[] = {"none", "ascending", "descending", nullptr};
// Position of "ascend_descend" above. In memory it is no ordering mode but the column's
// flipOrdering flag, so writer and reader both translate it.
constexpr s32 kAscendDescend = 4;

// Builds one attribute name: ("Column", 2, "name") gives "Column2name". Callers use c_str() on the
// temporary inside one full expression, which is as long as it lives.
std::string numbered(const char* prefix, std::size_t number, const char* suffix)
{
    return prefix + std::to_string(number) + suffix;
}

constexpr NamedSlot kTableSlots[] = {slotOf<setAllC>(), slotOf<setSelectedDataC>()};

} // namespace

// Pairs each public name with the address of the member signal. Registering and unregistering both
// take this list, so a signal added here is covered by both. The pointers lead into this table and
// hold only while it lives.
NamedSignals QVGUITable::ownSignals()
{
    return {{"item_last_selected_text", &item_last_selected_text},
            {"item_last_selected_index", &item_last_selected_index},
            {"item_last_selected_data", &item_last_selected_data},
            {"item_selected_text", &item_selected_text},
            {"item_selected_index", &item_selected_index},
            {"item_selected_data", &item_selected_data},
            {"item_right_clicked_index", &item_right_clicked_index},
            {"item_right_clicked_data", &item_right_clicked_data},
            {"item_middle_clicked_index", &item_middle_clicked_index},
            {"item_middle_clicked_data", &item_middle_clicked_data},
            {"item_double_clicked_index", &item_double_clicked_index},
            {"item_double_clicked_data", &item_double_clicked_data},
            {"item_hovered_index", &item_hovered_index},
            {"item_hovered_data", &item_hovered_data},
            {"item_mouse_paused_index", &item_mouse_paused_index},
            {"item_mouse_paused_data", &item_mouse_paused_data},
            {"selection_changed", &selection_changed}};
}

void QVGUITable::registerSignals()
{
    // The signals are filed under the element's name, so a table without one adds none of its own.
    // The slots and the base class's signals are registered either way.
    if (!IdName.empty())
    {
        RegisteredName = IdName.c_str();
        addNamedSignals(getBindingRegistry(), RegisteredName, ownSignals());
    }
    getBindingRegistry().AddSlots(kTableSlots);
    QVGUIElement::registerSignals();
}

void QVGUITable::unregisterSignals()
{
    removeNamedSignals(getBindingRegistry(), IdName.c_str(), ownSignals());
    QVGUIElement::unregisterSignals();
}

void QVGUITable::serializeAttributes(irr::io::IAttributes* out,
                                     irr::io::SAttributeReadWriteOptions* options) const
{
    // The base must write first: the "ClickThrough" set at the end replaces the value it leaves
    // here.
    QVGUIElement::serializeAttributes(out, options);
    out->addInt("ColumnCount", getColumnCount());
    for (std::size_t i = 0; i < Columns.size(); ++i)
    {
        const Column& column = Columns[i];
        out->addString(numbered("Column", i, "name").c_str(), column.name.c_str());
        // No separate flag is written for the colour. The reader takes the mere presence of this
        // attribute as hasTextColor.
        if (column.hasTextColor)
            out->addColor(numbered("Column", i, "color").c_str(), column.textColor);
        out->addInt(numbered("Column", i, "width").c_str(), static_cast<s32>(column.width));
        // The flip flag wins over the mode: such a column is saved as "ascend_descend" whatever
        // orderingMode holds, and loads back as ascending with the flag set.
        out->addEnum(numbered("Column", i, "OrderingMode").c_str(),
                     column.flipOrdering ? kAscendDescend : column.orderingMode, kOrderingModeNames);
        out->addEnum(numbered("Column", i, "OrderingType").c_str(), column.orderingType, kOrderingTypeNames);
    }
    out->addInt("RowCount", getRowCount());
    // Hidden rows keep their numbers: the numbering follows the list.
    std::size_t r = 0;
    for (const Row& row : allRows())
    {
        // Counted before the visibility test, so numbers can have gaps: with the second of three
        // rows hidden, only "Row0" and "Row2" entries are written.
        const std::size_t number = r++;
        if (!row.visible)
            continue;
        out->addBool(numbered("Row", number, "UseOverrideBackCol").c_str(), row.useOverrideBackColor);
        if (row.useOverrideBackColor)
            out->addColor(numbered("Row", number, "OverrideBackCol").c_str(), row.overrideBackColor);
        out->addInt(numbered("Row", number, "ItemCount").c_str(), static_cast<s32>(row.cells.size()));
        for (std::size_t c = 0; c < row.cells.size(); ++c)
        {
            // For row 3 and cell 1 this is "Row3cell1", completed below to "Row3cell1text",
            // "Row3cell1color" and "Row3cell1icon".
            const std::string cell = numbered("Row", number, "cell") + std::to_string(c);
            out->addString((cell + "text").c_str(), row.cells[c].text.c_str());
            out->addColor((cell + "color").c_str(), row.cells[c].color);
            out->addInt((cell + "icon").c_str(), row.cells[c].icon);
        }
    }
    // Written too, so that a saved layout loads back as it was.
    out->addBool("AlwaysVerticalScroll", AlwaysVerticalScroll);
    out->addBool("AlwaysHorizontalScroll", AlwaysHorizontalScroll);
    out->addBool("Clip", Clip);
    out->addBool("DrawBack", DrawBack);
    out->addBool("MoveOverSelect", MoveOverSelect);
    out->addBool("ResizableColumns", ResizableColumns);
    out->addInt("CellWidthPadding", CellWidthPadding);
    out->addInt("CellHeightPadding", CellHeightPadding);
    // Column indices are stored under names ending in "Tab"; the reader asks for the same names,
    // so both sides must change together.
    out->addInt("ActiveTab", ActiveColumn);
    out->addInt("SecondaryTab", SecondaryColumn);
    out->addEnum("CurrentOrdering", CurrentOrdering, kCurrentOrderingNames);
    out->addInt("DrawFlags", DrawFlags);
    out->addString("IconBankName", IconBankName.c_str());
    out->addBool("UseOverrideBgColor", UseOverrideBgColor);
    out->addColor("OverrideBgColor", OverrideBgColor);
    out->addBool("MultiSelection", MultiSelection);
    out->addBool("DisableSelection", DisableSelection);
    out->addBool("KeyNavigation", KeyNavigation);
    out->addBool("OnlyColumn0AsList", OnlyColumn0AsList);
    // The element wrote its own flag under this name; the table's own stands in its place.
    out->setAttribute("ClickThrough", TableClickThrough);
}

void QVGUITable::deserializeAttributes(irr::io::IAttributes* in, irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIElement::deserializeAttributes(in, options);
    // The loaded columns replace the old ones, so loading twice does not double them.
    Columns.clear();
    const s32 columnCount = in->getAttributeAsInt("ColumnCount");
    for (s32 i = 0; i < columnCount; ++i)
    {
        const std::size_t n = static_cast<std::size_t>(i);
        Column column;
        column.name = widen(in->getAttributeAsString(numbered("Column", n, "name").c_str()).c_str());
        const std::string colorName = numbered("Column", n, "color");
        column.hasTextColor = in->existsAttribute(colorName.c_str());
        if (column.hasTextColor)
            column.textColor = in->getAttributeAsColor(colorName.c_str());
        // A negative width is raised to 0 before the cast; -5 would otherwise turn into a column
        // over four billion pixels wide.
        column.width =
            static_cast<u32>(std::max(in->getAttributeAsInt(numbered("Column", n, "width").c_str()), 0));
        const s32 mode =
            in->getAttributeAsEnumeration(numbered("Column", n, "OrderingMode").c_str(), kOrderingModeNames);
        // Undoes the writer's translation: index 4 becomes the flag plus OrderAscend, while any
        // other index is the mode itself.
        column.flipOrdering = mode == kAscendDescend;
        column.orderingMode = column.flipOrdering ? OrderAscend : mode;
        column.orderingType =
            in->getAttributeAsEnumeration(numbered("Column", n, "OrderingType").c_str(), kOrderingTypeNames);
        Columns.push_back(column);
    }
    // Layouts carry no rows the table would keep.
    clearRows();
    AlwaysVerticalScroll = in->getAttributeAsBool("AlwaysVerticalScroll");
    AlwaysHorizontalScroll = in->getAttributeAsBool("AlwaysHorizontalScroll");
    // With the sizes at zero and the font gone, the next draw() finds that the skin's font differs
    // from TableFont and measures everything again.
    ItemHeight = TotalItemHeight = TotalItemWidth = 0;
    if (TableFont)
    {
        // The table gives back the reference it holds on the font. Clearing the pointer keeps it
        // from being dropped a second time.
        TableFont->drop();
        TableFont = nullptr;
    }
    Clip = in->getAttributeAsBool("Clip");
    DrawBack = in->getAttributeAsBool("DrawBack");
    MoveOverSelect = in->getAttributeAsBool("MoveOverSelect");
    CurrentResizedColumn = -1;
    ResizeStart = 0;
    ResizableColumns = in->getAttributeAsBool("ResizableColumns");
    // The set holds the single entry -1 and is not empty. Drawing counts rows from 0, so no row
    // appears selected.
    Selection = {-1};
    SelectionAnchor = -1;
    CellWidthPadding = in->getAttributeAsInt("CellWidthPadding");
    CellHeightPadding = in->getAttributeAsInt("CellHeightPadding");
    ActiveColumn = -1;
    Selecting = false;
    CurrentOrdering = in->getAttributeAsEnumeration("CurrentOrdering", kCurrentOrderingNames);
    DrawFlags = in->getAttributeAsInt("DrawFlags");
    // A missing integer attribute reads as 0, which would name the first column, so its presence
    // is tested first.
    ActiveColumn = in->existsAttribute("ActiveTab") ? in->getAttributeAsInt("ActiveTab") : -1;
    ResetOrderingColumn = ActiveColumn;
    SecondaryColumn = in->existsAttribute("SecondaryTab") ? in->getAttributeAsInt("SecondaryTab") : -1;
    setIconBank(in->getAttributeAsString("IconBankName"));
    UseOverrideBgColor = in->getAttributeAsBool("UseOverrideBgColor");
    OverrideBgColor = in->getAttributeAsColor("OverrideBgColor");
    MultiSelection = in->getAttributeAsBool("MultiSelection");
    DisableSelection = in->getAttributeAsBool("DisableSelection");
    KeyNavigation = in->getAttributeAsBool("KeyNavigation");
    OnlyColumn0AsList = in->getAttributeAsBool("OnlyColumn0AsList");
    TableClickThrough = in->getAttributeAsBool("ClickThrough");
    // Comes last, when all settings are in place: it hides both bars and asks for a fresh layout,
    // which draw() carries out.
    refreshControls();
}

} // namespace qvgui
