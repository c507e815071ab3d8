#include "processor/tuning/VLTuningManager.h"

#include <cmath>

namespace
{
constexpr float defaultA69Frequency = 440.0f;

/** The fractional MIDI note of a frequency in Hz. */
float noteOfFrequency (float frequency)
{
    return 12.0f * std::log2 (frequency / 220.0f) + 57.0f;
}

std::string readWholeText (const juce::URL& url)
{
    const auto stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress));

    if (stream == nullptr)
        throw Tunings::TuningError ("Unable to read the tuning file " + url.toString (false).toStdString() + ".");

    return stream->readEntireStreamAsString().toStdString();
}
} // namespace

VLTuningManager::VLTuningManager() : VLTuningManager (VLMtsEspLibrary::getProcessLibrary())
{
}

VLTuningManager::VLTuningManager (const VLMtsEspLibrary& mtsLibraryToUse)
    : mtsLibrary (mtsLibraryToUse),
      tuningTable (Tunings::defaultScale(), Tunings::defaultKeyMapping()),
      frequencyToNote (noteOfFrequency, 8.0f, 13000.0f, 3000),
      lookup (std::make_shared<Lookup>())
{
    resetToDefaultTuning();
    createMtsClient();
}

VLTuningManager::~VLTuningManager()
{
    deleteMtsClient();
}

float VLTuningManager::getTunedNoteNumber (int midiNote) const noexcept
{
    if (masterMayRetune.load() && mtsLibrary.hasMaster())
        return (float) (midiNote + mtsLibrary.getRetuningInSemitones (midiNote));

    return lookup.read ([this, midiNote] (const Lookup& current)
    {
        if (! current.customTuningActive)
            return (float) midiNote;

        const auto index = juce::jlimit<int64_t> (0, Tunings::TuningTable::numEntries - 1,
                                                  (int64_t) midiNote - Tunings::TuningTable::lowestNote);
        const auto frequency = current.ratios[(size_t) index] * Tunings::midiNoteZeroFrequency;
        return frequencyToNote.processSample ((float) frequency);
    });
}

bool VLTuningManager::isStandardTuning() const noexcept
{
    if (masterMayRetune.load() && mtsLibrary.hasMaster())
        return false;

    return lookup.read ([] (const Lookup& current) { return ! current.customTuningActive; });
}

//==============================================================================
void VLTuningManager::resetToDefaultTuning()
{
    install (Tunings::TuningTable (Tunings::defaultScale(), Tunings::defaultKeyMapping()), false);
    sclUrl = {};
    kbmUrl = {};
    a69Frequency = defaultA69Frequency;
}

void VLTuningManager::setA69Frequency (float frequency)
{
    if (! (frequency >= 50.0f && frequency <= 1000.0f))
        return;

    Tunings::TuningTable table (getScale(), Tunings::keyMappingForA69 (frequency));
    install (std::move (table), customTuningActive || frequency != defaultA69Frequency);
    kbmUrl = {};
    a69Frequency = frequency;
}

void VLTuningManager::readKBMFile (const juce::URL& url)
{
    Tunings::TuningTable table (getScale(), Tunings::parseKeyMappingText (readWholeText (url)));
    install (std::move (table), true);
    kbmUrl = url;
}

void VLTuningManager::readSCLUrl (const juce::URL& url)
{
    Tunings::TuningTable table (Tunings::parseScaleText (readWholeText (url)), getKeyMapping());
    install (std::move (table), true);
    sclUrl = url;
}

void VLTuningManager::resetKeyboardMapping()
{
    install (Tunings::TuningTable (getScale(), Tunings::defaultKeyMapping()), customTuningActive);
    kbmUrl = {};
}

void VLTuningManager::resetScale()
{
    install (Tunings::TuningTable (Tunings::defaultScale(), getKeyMapping()), customTuningActive);
    sclUrl = {};
}

void VLTuningManager::install (Tunings::TuningTable table, bool customTuning)
{
    auto next = std::make_shared<Lookup>();
    next->customTuningActive = customTuning;
    next->ratios = table.getRatios();

    tuningTable = std::move (table);
    customTuningActive = customTuning;
    lookup.publish (std::move (next));
}

//==============================================================================
void VLTuningManager::setMtsClientEnabled (bool shouldBeEnabled)
{
    if (shouldBeEnabled == mtsClientEnabled)
        return;

    mtsClientEnabled = shouldBeEnabled;

    if (shouldBeEnabled)
        createMtsClient();
    else
        deleteMtsClient();
}

void VLTuningManager::createMtsClient()
{
    if (mtsClient == nullptr)
        mtsClient = std::make_unique<VLMtsEspClient> (mtsLibrary);

    masterMayRetune = mtsLibrary.canRetune();
}

void VLTuningManager::deleteMtsClient()
{
    // Lookups stop asking the master before the client goes; one already asking
    // only calls into the library, which stays loaded.
    masterMayRetune = false;
    mtsClient.reset();
}
