// The nearest density of a picture in a program's table.
#include <cmath>

#include "gui/BitmapResources.h"

BitmapResource CBitmapTable::find(int id, double scale) const {
    const BitmapEntry* best = nullptr;
    for (size_t i = 0; i < count; ++i) {
        const BitmapEntry& entry = entries[i];
        if (entry.id != id) continue;
        const double distance = std::fabs(entry.scale - scale);
        const double bestDistance = best ? std::fabs(best->scale - scale) : 0.0;
        // Of entries at 1 and 2 with 1.5 wanted, both lie 0.5 away and the one at 2 wins whatever
        // their order; bestDistance's 0.0 is never compared, since !best settles the first match.
        if (!best || distance < bestDistance || (distance == bestDistance && entry.scale > best->scale)) best = &entry;
    }
    if (!best) return {nullptr, 0, 1.0};
    return {best->data, best->size, best->scale};
}
