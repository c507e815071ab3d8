#pragma once

#include "engine/host/VLNoteTuning.h"
#include "foundation/threads/VLPublishedRecord.h"
#include "processor/tuning/VLMtsEspClient.h"
#include "processor/tuning/VLTuningTable.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

/** The processor's global tuning: a Scala scale laid over the keyboard by a keyboard
    mapping, an optional retuning of A4, and an MTS-ESP tuning master that, while one
    runs and the client is switched on, overrides both.

    Every change runs on the message thread and either completes or throws a
    Tunings::TuningError leaving the tuning exactly as it was. The audio thread asks
    for the tuned pitch of each note it starts; it reads a table that changes are
    swapped in whole, so it never waits, allocates or sees half a table. */
class VLTuningManager : public VLNoteTuning
{
public:
    /** Uses the process's MTS-ESP library. */
    VLTuningManager();

    /** Uses the given MTS-ESP library, which must outlive the manager. */
    explicit VLTuningManager (const VLMtsEspLibrary& mtsLibrary);

    ~VLTuningManager();

    /** The tuned pitch of a MIDI note as a fractional MIDI note number (69 = 440 Hz),
        not a frequency: callers turn it into Hz as 440 * 2^((n - 69) / 12).
        Any thread; never allocates or waits. */
    float getTunedNoteNumber (int midiNote) const noexcept override;
    bool isStandardTuning() const noexcept override;

    //==============================================================================
    /** Twelve-tone equal temperament with A4 at 440 Hz, and no files. */
    void resetToDefaultTuning();

    /** The frequencies MIDI note 69 can be pinned at, for every entry (menu, presets, host
        state): above them the keyboard's upper notes leave the range the lookups can tune. */
    static constexpr float lowestA69Frequency = 50.0f;
    static constexpr float highestA69Frequency = 1000.0f;
    static bool isA69FrequencyInRange (float frequency) noexcept
    {
        return frequency >= lowestA69Frequency && frequency <= highestA69Frequency;
    }

    /** Pins MIDI note 69 at the frequency (in range; others, NaN among them, are ignored),
        keeping the scale; the keyboard mapping becomes a generated one. Throws TuningError. */
    void setA69Frequency (float frequency);

    /** Reads a ".kbm" keyboard mapping and tunes by it. Throws TuningError. */
    void readKBMFile (const juce::URL& url);

    /** Reads a ".scl" scale and tunes by it. Throws TuningError. */
    void readSCLUrl (const juce::URL& url);

    /** Back to the default mapping (or scale), keeping the other; the tuning counts as
        custom only while what remains differs from equal temperament at 440 Hz. */
    void resetKeyboardMapping();
    void resetScale();

    /** Lets a running MTS-ESP tuning master override the tuning, or stops it doing so
        at once; the client registers with the library while it is on. */
    void setMtsClientEnabled (bool shouldBeEnabled);

    //==============================================================================
    bool isCustomTuningActive() const noexcept                  { return customTuningActive; }
    /** The frequency MIDI note 69 sounds at by the table (whatever set it last). */
    float getA69Frequency() const noexcept                      { return a69Frequency; }
    const juce::URL& getSclUrl() const noexcept                 { return sclUrl; }
    const juce::URL& getKbmUrl() const noexcept                 { return kbmUrl; }
    bool isMtsClientEnabled() const noexcept                    { return mtsClientEnabled; }
    bool hasMtsClient() const noexcept                          { return mtsClient != nullptr; }

    const Tunings::TuningTable& getTuningTable() const noexcept         { return tuningTable; }
    const Tunings::ScaleDefinition& getScale() const noexcept           { return tuningTable.getScale(); }
    const Tunings::KeyMapping& getKeyMapping() const noexcept           { return tuningTable.getKeyMapping(); }

private:
    /** What the audio thread reads, published whole. */
    struct Lookup : std::enable_shared_from_this<Lookup>
    {
        bool customTuningActive = false;
        std::array<double, Tunings::TuningTable::numEntries> ratios {};
    };

    void install (Tunings::TuningTable table, bool customTuning);
    void createMtsClient();
    void deleteMtsClient();

    const VLMtsEspLibrary& mtsLibrary;

    bool customTuningActive = false;
    Tunings::TuningTable tuningTable;
    juce::URL sclUrl, kbmUrl;
    float a69Frequency = 440.0f;

    std::unique_ptr<VLMtsEspClient> mtsClient;
    bool mtsClientEnabled = true;
    std::atomic<bool> masterMayRetune { false };

    juce::dsp::LookupTableTransform<float> frequencyToNote;
    VLPublishedRecord<Lookup> lookup;

    JUCE_DECLARE_NON_COPYABLE (VLTuningManager)
};
