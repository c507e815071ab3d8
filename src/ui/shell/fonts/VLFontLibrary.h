#pragma once

#include <juce_graphics/juce_graphics.h>

/** The program's own typeface family, Work Sans, built from font files compiled into the
    program (nothing is installed or read from disk): three weights, and a plain font of
    height 14 on each. One library per process, shared by every editor.

    The instance pointer is published with release ordering and read with acquire ordering,
    so a thread that finds it set also sees the finished typefaces. Several processors may
    live in one process: each holds a User for its lifetime, and deleteInstance() while
    another User remains only marks the library for deletion when the last one goes. */
class VLFontLibrary
{
public:
    /** The weights, numbered as VLLabel::FontWeight numbers them. */
    enum Weight { regular = 0, light = 1, bold = 2 };

    /** The library, created on first use. Null only when asked from inside its own
        construction on the same thread; callers fall back to JUCE's default font. */
    static VLFontLibrary* getInstance();

    /** Deletes the library and clears the pointer, so the next getInstance() creates a new
        one; while a User holds it, deletion waits for the last User to go. */
    static void deleteInstance();

    /** Keeps the library from being deleted while it lives. */
    class User
    {
    public:
        User();
        ~User();
        JUCE_DECLARE_NON_COPYABLE (User)
    };

    /** The library's 14-high font of a weight: bold for 2, light for 1, regular for any
        other value; JUCE's default font of height 14 when library is null. */
    static juce::Font fontForWeight (const VLFontLibrary* library, int weight);

    /** fontForWeight on the process-wide library. */
    static juce::Font getFont (int weight)          { return fontForWeight (getInstance(), weight); }

    /** The font with the bold style added. A font of this family becomes the bold font
        with the same height, scale, kerning and underline: JUCE 7 forgets a font's
        typeface when its style changes and then looks for the family among the installed
        fonts, where it is not, and draws in a fallback face. Other fonts are boldened. */
    static juce::Font withBoldStyle (const juce::Font& font);

    /** The embedded typeface that matches a font of this family by its style (bold,
        light, else regular); null for fonts of other families or when the library is null. */
    static juce::Typeface::Ptr findEmbeddedTypeface (const juce::Font& font);

    /** The family name the embedded typefaces report ("Work Sans"). */
    juce::String getFamilyName() const              { return regularTypeface->getName(); }

    const juce::Typeface::Ptr regularTypeface, boldTypeface, lightTypeface;
    const juce::Font regularFont, boldFont, lightFont;

    ~VLFontLibrary() = default;

private:
    VLFontLibrary();

    JUCE_DECLARE_NON_COPYABLE (VLFontLibrary)
};
