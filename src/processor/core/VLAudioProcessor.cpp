#include "processor/core/VLAudioProcessor.h"
#include "effects/parameters/VLHostParameters.h"
#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/threads/VLMessageThread.h"

namespace
{
const juce::Identifier presetRootType ("Vellichordium");

bool isMonoOrStereo (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}
} // namespace

juce::AudioProcessor::BusesProperties VLAudioProcessor::makeBusesProperties()
{
    auto properties = BusesProperties().withOutput ("Main Output", juce::AudioChannelSet::stereo(), true);

    for (int number = 1; number <= numAuxOutputs; ++number)
        properties = properties.withOutput ("Aux Output " + juce::String (number), juce::AudioChannelSet::stereo(), false);

    return properties;
}

VLAudioProcessor::VLAudioProcessor()
    : VLAudioProcessor (nullptr, Clock {})
{
}

VLAudioProcessor::VLAudioProcessor (Clock clockToUse)
    : VLAudioProcessor (nullptr, std::move (clockToUse))
{
}

VLAudioProcessor::VLAudioProcessor (std::unique_ptr<VLEditorFactory> editorFactoryToUse)
    : VLAudioProcessor (std::move (editorFactoryToUse), Clock {})
{
}

VLAudioProcessor::VLAudioProcessor (std::unique_ptr<VLEditorFactory> editorFactoryToUse, Clock clockToUse)
    : juce::AudioProcessor (makeBusesProperties()),
      clock (std::move (clockToUse)),
      editorFactory (std::move (editorFactoryToUse)),
      parameterTree (*this, nullptr, presetRootType, {}),
      instrument (this, &undoManager, parameterTree.state),
      pluginDelegate (editorFactory != nullptr ? editorFactory->createFileManagerDelegate (*this) : nullptr),
      fileManager (*this, &pluginSettings, &database, pluginDelegate.get())
{
    VLLogger::getInstance()->logDebug ("VLAudioProcessor constructor called.");
    formatManager.registerBasicFormats();

    if (juce::PluginHostType().isAbletonLive())
        startupDeferralMs = 200;

    for (auto& parameter : VLHostParameters::create())
    {
        hostParameters.add (parameter.get());
        addParameter (parameter.release());
    }

    hostParameterBindings = std::make_unique<VLHostParameterBindings> (*this, hostParameters, parameterTree.state, undoManager, hostCalls,
                                                                       [this] { instrument.readGlobalProperties (VLIds::pitchBendRange);
                                                                                applyMidiSettings(); });

    settings = pluginSettings.getUserSettings();
    applyStoredSettings();

    constructionTime = clock.millisecondCounter();

    instrument.bindSectionTrees();
    sampler.rebuildFromInstrument();
    sampler.addListener (this);

    fileManager.initialise();
    onlineManager.setLibraryInstallHost (&fileManager);
    onlineManager.setAccountHost (this);
    onlineManager.initialise (*this);
    database.setTroubleHandler ([this] (const juce::String& message) { editorMessages.post (message); });

    // Calls posted from other threads later only copy the handle made here.
    masterReference.getSharedPointer (this);
    startTimer (100);
}

VLAudioProcessor::~VLAudioProcessor()
{
    // Host calls under way end first: one of them might itself wait for the message thread.
    hostCalls.close();

    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr && ! VLMessageThread::isCurrentThread())
        destructionLock = std::make_unique<juce::MessageManagerLock>();

    // From here on no posted or delayed call reaches this processor, and no host
    // automation reaches the preset.
    masterReference.clear();
    stopTimer();
    loginRestoreTimer.cancel();
    database.setTroubleHandler ({});
    sampler.removeListener (this);
    hostParameterBindings.reset();

    onlineManager.prepareForShutdown();

    // No loading task may outlive the instrument, the sampler and the cache it works on.
    fileManager.cancelSampleLoading (1000);
}

//==============================================================================
juce::AudioProcessorEditor* VLAudioProcessor::createEditor()
{
    if (editorFactory == nullptr)
        return nullptr;

    auto* editor = editorFactory->createEditor (*this);

    // The host makes it the active editor once this returns; what waited for it is shown then.
    if (editor != nullptr)
        juce::MessageManager::callAsync ([processor = juce::WeakReference<VLAudioProcessor> (this)]
        {
            if (auto* p = processor.get())
                p->editorMessages.showPending();
        });

    return editor;
}

juce::String VLAudioProcessor::getTitleText() const
{
    return juce::String ("Vellichordium ") + VL_VERSION_STRING + " (" + getWrapperTypeDescription (wrapperType) + ")";
}

bool VLAudioProcessor::hasStartupDeferralPassed() const
{
    // Unsigned, so the difference stays right when the counter wraps.
    const juce::uint32 elapsed = clock.millisecondCounter() - constructionTime;
    return (float) elapsed > (float) startupDeferralMs;
}

bool VLAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty() || ! isMonoOrStereo (layouts.getChannelSet (false, 0)))
        return false;

    for (int bus = 1; bus <= numAuxOutputs && bus < layouts.outputBuses.size(); ++bus)
    {
        const auto& set = layouts.getChannelSet (false, bus);

        if (! set.isDisabled() && ! isMonoOrStereo (set))
            return false;
    }

    return true;
}

//==============================================================================
void VLAudioProcessor::runHostCallOnMessageThread (const std::function<void()>& work)
{
    if (hostCalls.isClosed())
        return;

    VLMessageThread::runAndWait ([this, processor = juce::WeakReference<VLAudioProcessor> (this), &work]
    {
        // A processor destroyed while the call waited is gone; one being destroyed off the
        // message thread has its gate closed.
        if (processor.get() == nullptr)
            return;

        const VLHostCallGate::Call call (hostCalls);

        if (call.open())
            work();
    });
}

// A host thread saving gets the copy the message thread keeps up to date, and never waits for it.
void VLAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    const VLHostCallGate::Call call (hostCalls);

    if (call.open())
        fileManager.getStateInformation (destination);
}

void VLAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Past the start-up deferral the restore is applied before this returns, so a host
    // reading the parameters next reads the restored ones.
    runHostCallOnMessageThread ([&] { fileManager.setStateInformation (data, sizeInBytes); });
}

void VLAudioProcessor::memoryWarningReceived()
{
    fileManager.unloadPreset (true, true);
    listeners.call ([] (Listener& l) { l.lowMemoryWarning(); });
}

void VLAudioProcessor::deviceTokenRefreshed (const juce::String& token)
{
    if (token.isNotEmpty())
        onlineManager.registerDeviceToken (token);
}

//==============================================================================
void VLAudioProcessor::timerCallback()
{
    if (! loginRestoreScheduled && hasStartupDeferralPassed())
    {
        stopTimer();
        loginRestoreScheduled = true;
        scheduleLoginRestore();
    }

    if (randomNotesTestActive)
        playNextRandomNote();
}

void VLAudioProcessor::scheduleLoginRestore()
{
    // 5 to 10 s after start-up, so that many instances of a project do not all ask at once.
    const auto x = juce::jmin (random.nextFloat(), 0.99999988f);
    const auto delayMs = (int) (x * 5000.0f + 5000.0f);

    auto restore = [processor = juce::WeakReference<VLAudioProcessor> (this)]
    {
        if (auto* p = processor.get())
            p->onlineManager.restoreLoginSession();
    };

    if (clock.callAfterDelay)
        clock.callAfterDelay (delayMs, std::move (restore));
    else
        loginRestoreTimer.callAfter (delayMs, std::move (restore));
}

void VLAudioProcessor::toggleRandomNotesTest()
{
    if (! randomNotesTestActive)
    {
        randomNotesTestActive = true;
        recentTestNotes.fill (0);
        startTimer (250);
    }
    else
    {
        randomNotesTestActive = false;
        keyboardState.allNotesOff (1);
        stopTimer();
    }
}

void VLAudioProcessor::playNextRandomNote()
{
    keyboardState.noteOff (1, recentTestNotes.front(), 0.0f);
    std::rotate (recentTestNotes.begin(), recentTestNotes.begin() + 1, recentTestNotes.end());

    // Sounding notes are drawn again unless the instrument maps them. The draws are
    // bounded: with every candidate held down and unmapped the last draw is taken.
    int note = 0;

    for (int draw = 0; draw < 1000; ++draw)
    {
        const auto step = random.nextInt (6);
        const auto octave = random.nextInt (4);
        note = randomTestScale[(size_t) step] + 12 * (3 + octave);

        if (! keyboardState.isNoteOn (1, note) || instrument.mappedKeys[(size_t) note])
            break;
    }

    recentTestNotes.back() = note;
    keyboardState.noteOn (1, note, 100.0f / 127.0f);
}
