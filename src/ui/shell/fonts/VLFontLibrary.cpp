/*
 * Keeps one shared set of fonts made from embedded typeface data, created on first use. Creation,
 * deletion and the user count share one lock, while reading an existing library needs only an
 * atomic load. User objects hold off deletion: deleteInstance() just marks it pending while any
 * exist, and the last one to go carries it out.
 */
#include "ui/shell/fonts/VLFontLibrary.h"

#include "VLResources.h"

#include <atomic>

namespace
{
// A function-local static is built on first call, so the lock is ready even for code that runs
// during static initialisation.
juce::CriticalSection& getLibraryLock()
{
    static juce::CriticalSection lock;
    return lock;
}

std::atomic<VLFontLibrary*> libraryInstance { nullptr };

// Guarded by getLibraryLock().
bool creatingLibrary = false;
int libraryUsers = 0;
bool deletionPending = false;

juce::Typeface::Ptr makeTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

juce::Font makeFont (const juce::Typeface::Ptr& typeface)
{
    return juce::Font (typeface).withHeight (14.0f);
}

// The caller must hold the library lock. The pointer is cleared as part of the exchange, so a
// later getInstance() builds a new library.
void deleteLibraryLocked()
{
    deletionPending = false;
    delete libraryInstance.exchange (nullptr, std::memory_order_acq_rel);
}
} // namespace

VLFontLibrary::VLFontLibrary()
    : regularTypeface (makeTypeface (VLResources::WorkSansRegular_ttf, VLResources::WorkSansRegular_ttfSize)),
      boldTypeface (makeTypeface (VLResources::WorkSansBold_ttf, VLResources::WorkSansBold_ttfSize)),
      lightTypeface (makeTypeface (VLResources::WorkSansLight_ttf, VLResources::WorkSansLight_ttfSize)),
      regularFont (makeFont (regularTypeface)),
      boldFont (makeFont (boldTypeface)),
      lightFont (makeFont (lightTypeface))
{
}

// Returns null when called on the creating thread while the constructor is still running, so
// callers have to handle null.
VLFontLibrary* VLFontLibrary::getInstance()
{
    if (auto* library = libraryInstance.load (std::memory_order_acquire))
        return library;

    const juce::ScopedLock sl (getLibraryLock());

    // Another thread may have finished the library while this one waited for the lock.
    if (auto* library = libraryInstance.load (std::memory_order_acquire))
        return library;

    // Only the creating thread can get past the lock while this is set.
    if (creatingLibrary)
        return nullptr;

    // JUCE's lock is re-entrant, so it would not stop the constructor from coming back here and
    // building a second library; this flag does.
    creatingLibrary = true;
    auto* library = new VLFontLibrary();
    // The release store pairs with the acquire loads above: a thread that sees the pointer also
    // sees the finished fonts.
    libraryInstance.store (library, std::memory_order_release);
    creatingLibrary = false;
    return library;
}

void VLFontLibrary::deleteInstance()
{
    const juce::ScopedLock sl (getLibraryLock());

    if (libraryUsers > 0)
        deletionPending = true;
    else
        deleteLibraryLocked();
}

VLFontLibrary::User::User()
{
    const juce::ScopedLock sl (getLibraryLock());
    ++libraryUsers;
}

VLFontLibrary::User::~User()
{
    const juce::ScopedLock sl (getLibraryLock());

    // With two users and a deletion pending, the first to go leaves a count of 1 and the library
    // stays; the second reaches 0 and deletes it.
    if (--libraryUsers == 0 && deletionPending)
        deleteLibraryLocked();
}

juce::Font VLFontLibrary::fontForWeight (const VLFontLibrary* library, int weight)
{
    // The fallback is JUCE's default font at the same height of 14.
    if (library == nullptr)
        return juce::Font (14.0f);

    switch (weight)
    {
        case bold:  return library->boldFont;
        case light: return library->lightFont;
        default:    return library->regularFont;
    }
}

juce::Typeface::Ptr VLFontLibrary::findEmbeddedTypeface (const juce::Font& font)
{
    const auto* library = getInstance();

    // An empty result means the font is not from this family, or the library is not available yet.
    if (library == nullptr || font.getTypefaceName() != library->getFamilyName())
        return {};

    // Bold is tested first, so a style that is both bold and light gets the bold face.
    if (font.isBold())
        return library->boldTypeface;

    if (font.getTypefaceStyle().containsIgnoreCase ("Light"))
        return library->lightTypeface;

    return library->regularTypeface;
}

juce::Font VLFontLibrary::withBoldStyle (const juce::Font& font)
{
    const auto* library = getInstance();

    if (library == nullptr || font.getTypefaceName() != library->getFamilyName())
        return font.boldened();

    // A font built from a typeface starts with default settings, so height, scale, kerning and
    // underline are carried over one by one.
    juce::Font result (library->boldTypeface);
    result.setHeight (font.getHeight());
    result.setHorizontalScale (font.getHorizontalScale());
    result.setExtraKerningFactor (font.getExtraKerningFactor());
    result.setUnderline (font.isUnderlined());
    return result;
}
