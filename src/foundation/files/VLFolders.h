#pragma once

#include <juce_core/juce_core.h>

/*  Where the program keeps its data. Every function looks at the disk again on
    each call and keeps no state, so callers ask whenever they need a path. */

/** The user's application-data folder: $XDG_CONFIG_HOME when it is set to an
    absolute path, otherwise ~/.config. */
juce::File getUserApplicationDataFolder();

/** Application data, then "Hartwynne", then "Vellichordium". Not created here. */
juce::File getMakerDataFolder();

/** Application data, then "Vellichordium". Not created here. */
juce::File getFallbackUserDataFolder();

/** The maker folder (created when missing), or the fallback folder when the
    maker folder cannot be created or written. */
juce::File getUserDataFolder();

/** The user-data folder, then "Sample Libraries". Not created here. */
juce::File getDefaultSampleLibraryFolder();

/** The system temporary folder, then "Vellichordium" (created); the system
    temporary folder itself when that cannot be made. */
juce::File getProductTempFolder();

/** A not yet existing "temp_<hex>" path in the product temporary folder. */
juce::File getUniqueTempFolderPath();

/** As getUniqueTempFolderPath, with the folder created. */
juce::File createUniqueTempFolder();

/** Application data, then "Vellichordium/Cache/Images" (created), or an empty
    File when it cannot be made. */
juce::File getThumbnailCacheFolder();

/** The only direct sub-folder of folder, or folder itself when it has none or several. */
juce::File getSoleSubfolderOrSelf (const juce::File& folder);

/** Strictly below root, and reached without passing a symbolic link: a link inside a
    library could lead anywhere on the disk. */
bool liesStrictlyInside (const juce::File& item, const juce::File& root);
