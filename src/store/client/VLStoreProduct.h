#pragma once

#include <juce_core/juce_core.h>

/** One product of the maker's store, shared by the store views and the file manager's
    product libraries. So far only its id: the store's product id as decimal text. */
struct VLStoreProduct
{
    juce::String id { "0" };
};
