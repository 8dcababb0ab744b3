// The cells every item list builds its table rows from: decimal texts, the worn-name colour, free slot
// counts and a cell appended in place.
#pragma once

#include "gui/widgets/qvgui_table.h"

#include <irrString.h>

#include <cstdint>

class Item;

// Item names in lists are this colour, worn towards kWornItemColour as the item wears.
constexpr uint32_t kItemNameColour = 0xFF70D1D2;
constexpr uint32_t kWornItemColour = 0xFF551F20;

// A number in decimal, without the C library's wide formatting (rows are built hundreds at a time).
irr::core::stringw DecimalText(int64_t value);

// The name colour worn towards dark red by the weight (1: not worn).
uint32_t WornNameColour(float weight);

// Appends a cell to the row in place and fills it.
qvgui::QVGUITableCell& AddRowCell(qvgui::QVGUITable::Row& row, uint32_t colour, int32_t number = -1,
                                  irr::s32 icon = -1);

// A free slot count: whole, else with one decimal ("1.5").
irr::core::stringw FreeSlotCountText(double free);

// The tech level in decimal; nothing for commodities and mission items.
irr::core::stringw TechLevelText(const Item& item);

// The quantity cell: a single unit shows no count, its copy text still carries "1".
void AddQuantityCell(qvgui::QVGUITable::Row& row, int32_t quantity);

// The name cell: "*" after the name of an item with mods (its copy text then the name with the mods'
// description), "Destroyed " before a destroyed drone or fighter, the name colour worn by the durability.
// The ship's list also marks pending roll choices ("?") and cargo ("[...]").
void AddItemNameCell(qvgui::QVGUITable::Row& row, const Item& item, bool shipMarks);
