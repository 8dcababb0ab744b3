// One table of sprite indices that the windows read by position instead of looking sprites up by name
// while they draw: the item category icons in three sizes with their equip and pin marks, and the tiny
// status icons. Each loader fills its part once per process.
#pragma once

#include <irrTypes.h>

namespace qvgui
{

class QVGUIEnvironment;

inline constexpr irr::s32 kIconIndexTableSize = 325;
// Row s (0 small, 1 medium, 2 large) of the item icons starts here.
inline constexpr irr::s32 kItemIconRowSize = 76;
// The special-item overlay picture's texture index in each size's bank.
inline constexpr irr::s32 kSpecialItemOverlayPosition = 72;
// The equip and pin marks of size s start at 228 + 4 x s.
inline constexpr irr::s32 kItemMarksStart = 228;
inline constexpr irr::s32 kStatusIconsStart = 240;

extern irr::s32 IconIndexTable[kIconIndexTableSize];

// The banks "items_small", "items_medium" and "items_large" from their atlases, the rows and marks of the
// table and, with a video driver, the overlay picture of each size.
void loadItemIconTables(QVGUIEnvironment& environment);
// The bank "buffs_small" and positions 240 to 324.
void loadStatusIconTable(QVGUIEnvironment& environment);

} // namespace qvgui
