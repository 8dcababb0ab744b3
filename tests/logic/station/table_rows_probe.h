// Reads the row lists that a station page emits on its "_all" values: per row its data, a "*" when it
// comes selected, and its cells (with the colour in hex when the cell is not of the probe's plain colour).
#pragma once

#include "gui/bound_values/bound_values.h"
#include "gui/toolkit/binding_registry.h"
#include "gui/widgets/qvgui_table.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

struct TableRowsProbe : qvgui::SlotHolder
{
    // Listens to the owner's row-list value; false when it is not registered.
    bool Listen(qvgui::BindingRegistry& registry, const std::string& owner, const std::string& value)
    {
        auto* rows = dynamic_cast<sigslot::signal1<qvgui::QVGUITable::RowList&>*>(registry.FindSignal({owner, value}));
        if (rows == nullptr)
            return false;
        rows->connect(this, &TableRowsProbe::OnRows);
        return true;
    }
    void OnRows(qvgui::QVGUITable::RowList& rows)
    {
        last.clear();
        for (const qvgui::QVGUITable::Row& row : rows)
        {
            std::wstring shown = std::wstring(row.userData.c_str()) + (row.selected ? L"*:" : L":");
            for (const qvgui::QVGUITableCell& cell : row.cells)
            {
                shown += L" " + std::wstring(cell.text.c_str());
                if (cell.color.color != plain)
                {
                    wchar_t colour[16];
                    std::swprintf(colour, 16, L"#%08X", cell.color.color);
                    shown += colour;
                }
            }
            last.push_back(shown);
        }
        ++emitted;
    }

    uint32_t plain = 0xFFFFFFFF;
    std::vector<std::wstring> last;
    int emitted = 0;
};
