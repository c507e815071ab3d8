#pragma once

#include "store/client/VLStoreProduct.h"

#include <memory>

/** The store page's sort orders, by their menu item ids (all negative; a dismissed menu
    gives 0). Every order is a plain unstable sort: products with equal keys end in no
    set order. */
namespace VLStoreSortOrder
{
constexpr int defaultSort = -7;

struct Entry
{
    int id;
    const char* menuText;
};

/** In the order the sort menu lists them. */
constexpr Entry entries[] = {
    { -7, "Default Sort" },
    { -1, "Date Released (newest first)" },
    { -2, "Date Released (oldest first)" },
    { -3, "Name (A-Z)" },
    { -4, "Name (Z-A)" },
    { -5, "Price (high to low)" },
    { -6, "Price (low to high)" },
};

bool isKnown (int id);

/** Sorts the products by the order with this id; an unknown id leaves them as they are. */
void sort (juce::Array<std::shared_ptr<VLStoreProduct>>& products, int id);
} // namespace VLStoreSortOrder
