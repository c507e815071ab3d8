/*
 * Each tuning change follows one path: read or generate a scale or mapping, build a TuningTable
 * from it and the half that stays, pass the table to install(), then update the file URL. Reading,
 * parsing and building can throw, so they come before the first member is touched. Note lookups
 * ask the tuning master first and otherwise read the ratios install() published, turning the
 * frequency back into a note number. The atomic masterMayRetune flag is how the message thread
 * takes the master out of those lookups.
 */
#include "processor/tuning/VLTuningManager.h"

#include "foundation/files/VLGuardedFileReader.h"

#include <cmath>

namespace
{
constexpr float defaultA69Frequency = 440.0f;

/** The fractional MIDI note of a frequency in Hz. */
float noteOfFrequency (float frequency)
{
    // 220 Hz is note 57, and each doubling adds 12: 440 Hz gives 12 * 1 + 57 = 69.
    return 12.0f * std::log2 (frequency / 220.0f) + 57.0f;
}

// Wide enough for MIDI notes 0 to 127 in equal temperament, about 8.18 Hz to 12544 Hz.
constexpr float lowestLookupFrequency = 8.0f, highestLookupFrequency = 13000.0f;

/** The table tunes as equal temperament with A4 at 440 Hz does, to rounding. */
bool isStandardTable (const Tunings::TuningTable& table)
{
    // Built on the first call and kept, so later comparisons cost one table walk.
    static const Tunings::TuningTable standard (Tunings::defaultScale(), Tunings::defaultKeyMapping());

    // The tolerance is relative because the ratios span many octaves; a fixed one would be too
    // strict for high notes or too loose for low ones.
    for (size_t i = 0; i < table.getRatios().size(); ++i)
        if (std::abs (table.getRatios()[i] - standard.getRatios()[i]) > 1.0e-9 * standard.getRatios()[i])
            return false;

    return true;
}

/** Scales and mappings are a few kilobytes; a megabyte leaves room for any comment. */
constexpr juce::int64 maxTuningFileBytes = 1 << 20;

std::string readWholeText (const juce::URL& url)
{
    // Only files on this machine, and only regular ones: a FIFO would block the reader,
    // a device such as /dev/zero feed it without end.
    if (! url.isLocalFile())
        throw Tunings::TuningError ("Unable to read the tuning file " + url.toString (false).toStdString() + ": it is not a local file.");

    juce::String text, error;

    if (! VLGuardedFileReader::readText (url.getLocalFile(), text, error, maxTuningFileBytes))
        throw Tunings::TuningError ("Unable to read the tuning file: " + error.toStdString() + ".");

    return text.toStdString();
}
} // namespace

VLTuningManager::VLTuningManager() : VLTuningManager (VLMtsEspLibrary::getProcessLibrary())
{
}

// The first Lookup holds zero ratios with the custom flag off, so it is valid to read until
// resetToDefaultTuning() publishes a filled one.
VLTuningManager::VLTuningManager (const VLMtsEspLibrary& mtsLibraryToUse)
    : mtsLibrary (mtsLibraryToUse),
      tuningTable (Tunings::defaultScale(), Tunings::defaultKeyMapping()),
      frequencyToNote (noteOfFrequency, lowestLookupFrequency, highestLookupFrequency, 3000),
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
    // The flag is tested first, so with the client off the library is not asked at all.
    if (masterMayRetune.load() && mtsLibrary.hasMaster())
        return (float) (midiNote + mtsLibrary.getRetuningInSemitones (midiNote));

    return lookup.read ([this, midiNote] (const Lookup& current)
    {
        // Standard tuning returns the note number itself, exact and without the interpolation
        // error of the transform below.
        if (! current.customTuningActive)
            return (float) midiNote;

        // Note 69 reads entry 69 + 256 = 325. Widening to 64 bits before subtracting keeps extreme
        // note numbers from overflowing, and the clamp gives them the first or last entry.
        const auto index = juce::jlimit<int64_t> (0, Tunings::TuningTable::numEntries - 1,
                                                  (int64_t) midiNote - Tunings::TuningTable::lowestNote);
        const auto frequency = current.ratios[(size_t) index] * Tunings::midiNoteZeroFrequency;
        // processSample holds its input to the transform's range, so ratios that fall outside it
        // give the note at the nearer end.
        return frequencyToNote.processSample ((float) frequency);
    });
}

bool VLTuningManager::isStandardTuning() const noexcept
{
    // Same order of questions as getTunedNoteNumber(), so both agree on who decides the pitch.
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
}

void VLTuningManager::setA69Frequency (float frequency)
{
    if (! isA69FrequencyInRange (frequency))
        return;

    // The old mapping is replaced whole, not just its reference pitch, which is why kbmUrl is
    // emptied afterwards.
    Tunings::TuningTable table (getScale(), Tunings::keyMappingForA69 (frequency));
    // A tuning that is already custom stays custom even at 440 Hz, since the scale it keeps may
    // differ from equal temperament.
    install (std::move (table), customTuningActive || frequency != defaultA69Frequency);
    kbmUrl = {};
}

void VLTuningManager::readKBMFile (const juce::URL& url)
{
    // A failure to read, parse or apply the file leaves here by exception, with the old table and
    // URL still in place.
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
    Tunings::TuningTable table (getScale(), Tunings::defaultKeyMapping());
    // The scale that remains may itself be equal temperament, so the table is compared instead of
    // assuming either answer.
    const auto custom = ! isStandardTable (table);
    install (std::move (table), custom);
    kbmUrl = {};
}

void VLTuningManager::resetScale()
{
    Tunings::TuningTable table (Tunings::defaultScale(), getKeyMapping());
    const auto custom = ! isStandardTable (table);
    install (std::move (table), custom);
    sclUrl = {};
}

void VLTuningManager::install (Tunings::TuningTable table, bool customTuning)
{
    auto next = std::make_shared<Lookup>();
    next->customTuningActive = customTuning;
    // Copied before the table is moved from below.
    next->ratios = table.getRatios();

    tuningTable = std::move (table);
    customTuningActive = customTuning;

    // What note 69 plays, as the lookups see it: a mapping or scale moves it too.
    a69Frequency = customTuning ? juce::jlimit (lowestLookupFrequency, highestLookupFrequency,
                                                (float) tuningTable.getFrequency (69))
                                : defaultA69Frequency;
    // Published last, once the record is complete; from here on it must not be written to, as
    // another thread may be reading it.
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

    // Raised once the client exists; deleteMtsClient() undoes the two steps in reverse.
    masterMayRetune = mtsLibrary.canRetune();
}

void VLTuningManager::deleteMtsClient()
{
    // Lookups stop asking the master before the client goes; one already asking
    // only calls into the library, which stays loaded.
    masterMayRetune = false;
    mtsClient.reset();
}
