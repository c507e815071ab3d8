#pragma once

#include <juce_core/juce_core.h>

/** What choosing one item of the main menu does: the kind of action, its sub-code (the
    command, the MIDI-learn target or the index of a listed binding) and, for the files
    the menu opens, the file's URL and bookmark. One is recorded per item at each build. */
struct VLMainMenuAction
{
    enum Kind
    {
        openFile = 1,
        command = 2,
        beginMidiLearn = 4,
        cancelMidiLearn = 5,
        removeMidiBinding = 6,
        showPresetEditor = 8,
        showMidiInputSettings = 9,
        importInstrument = 11,
        showAbout = 17,
        showSamplesFolder = 19,
        toggleSelectSamplesByTuning = 20,
        revertToDefaultTuning = 21,
        remapA4 = 22,
        loadKeyboardMapping = 23,
        loadScale = 24,
        browsePresets = 26,
        toggleBoundingBoxes = 27,
        showMyAccount = 28,
        saveScreenshot = 29,
        saveScreenshotWithoutBackground = 30,
        saveAsSfz = 31,
        showPresetXml = 32,
        saveAsBundle = 33,
        toggleMtsClient = 34,
        validatePreset = 35,
        openBundleFolder = 37,
        toggleVoiceCount = 38,
        toggleGlobalEffects = 39,
        toggleVoiceLevelEffects = 40
    };

    /** The codes of the command kind. */
    enum Command
    {
        load = -3,
        savePreset = -4,
        reload = -5,
        randomNotesTest = -6,
        preferences = -9,
        login = -10,
        logout = -12,
        clearRecentFiles = -14,
        logConsole = -15
    };

    int kind = 0;
    int code = 0;
    juce::URL url;
    juce::MemoryBlock bookmark;
};
