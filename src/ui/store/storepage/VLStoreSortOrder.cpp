/*
 * Maps a menu id to a comparison and sorts the shared product pointers by it, looking at the
 * products and not at the pointers.
 */
#include "ui/store/storepage/VLStoreSortOrder.h"

#include <algorithm>
#include <functional>

namespace
{
using Product = std::shared_ptr<VLStoreProduct>;
using Before = std::function<bool (const VLStoreProduct&, const VLStoreProduct&)>;

// The comparisons are strict, as std::sort requires: with <= two equal prices would each come
// before the other. Titles compare without regard to case.
Before orderOf (int id)
{
    switch (id)
    {
        case -7: return [] (auto& a, auto& b) { return a.sortOrder < b.sortOrder; };
        case -1: return [] (auto& a, auto& b) { return a.releaseDate > b.releaseDate; };
        case -2: return [] (auto& a, auto& b) { return a.releaseDate < b.releaseDate; };
        case -3: return [] (auto& a, auto& b) { return a.title.compareIgnoreCase (b.title) < 0; };
        case -4: return [] (auto& a, auto& b) { return a.title.compareIgnoreCase (b.title) > 0; };
        case -5: return [] (auto& a, auto& b) { return a.priceRaw > b.priceRaw; };
        case -6: return [] (auto& a, auto& b) { return a.priceRaw < b.priceRaw; };
        default: return {};
    }
}
} // namespace

bool VLStoreSortOrder::isKnown (int id)
{
    return std::any_of (std::begin (entries), std::end (entries), [id] (const Entry& e) { return e.id == id; });
}

void VLStoreSortOrder::sort (juce::Array<Product>& products, int id)
{
    const auto before = orderOf (id);

    if (before == nullptr)
        return;

    // Both pointers are dereferenced, so the array must hold no nulls; applyFilterAndSort leaves
    // them out beforehand.
    std::sort (products.begin(), products.end(), [&] (const Product& a, const Product& b) { return before (*a, *b); });
}
