#pragma once

#include <juce_core/juce_core.h>

#include <climits>
#include <cstdlib>

/** The store product a product-id text names: its leading decimal number as the C library
    reads it (blanks and a sign allowed), 0 when there is none; only positive ones name a product. */
inline int leadingProductNumber (const juce::String& productId)
{
    const auto value = std::strtol (productId.toRawUTF8(), nullptr, 10);
    return (int) juce::jlimit ((long) INT_MIN, (long) INT_MAX, value);
}
