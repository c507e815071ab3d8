/*
 * Turns the command line into a filled options struct, or into one line saying what is wrong with
 * it. A single pass sorts the arguments into switches, options that take the next argument as
 * their value, and file names. Checks that span several arguments follow the loop, and the file
 * paths are resolved last. Fields are written while reading, so after an error the struct may be
 * partly changed and should not be used.
 */
#include "VLRenderOptions.h"

#include "VLRenderSequence.h"

namespace
{
// Looks only at the characters; the range is the caller's matter. The test is needed because
// getIntValue stops quietly at the first character it cannot use and would read "512x" as 512 and
// "1.5" as 1. On failure the result keeps its old value.
bool parseInt (const juce::String& text, int& result)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || ! trimmed.containsOnly ("-0123456789"))
        return false;

    result = trimmed.getIntValue();
    return true;
}

// Works like parseInt but also takes a plus sign, a decimal point and an exponent, so "4.41e4"
// gives 44100. Words such as "nan" and "inf" fail on their letters.
bool parseDouble (const juce::String& text, double& result)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || ! trimmed.containsOnly ("-+.0123456789eE"))
        return false;

    result = trimmed.getDoubleValue();
    return true;
}
} // namespace

// The limits and the defaults in brackets are plain text, so a changed limit in parse or a changed
// default has to be repeated here by hand.
juce::String VLRenderOptions::getUsage()
{
    return "usage: vlrender PRESET.vlpreset MIDI.mid OUT.wav [options]\n"
           "  (PRESET may also be an SFZ instrument, .sfz, imported as the plug-in imports it)\n"
           "  --rate HZ              sample rate (44100)\n"
           "  --block N              block size in samples (512)\n"
           "  --channels N           output channels, even, 2..34 (2)\n"
           "  --tail SECONDS         time rendered after the last MIDI event (2)\n"
           "  --bits 16|24|32        WAV sample format, 32 is float (24)\n"
           "  --max-seconds SECONDS  longest render allowed, 1..86400 (3600)\n"
           "  --mode memory|streaming  sample engine mode (streaming)\n"
           "  --auto-mode            automatic engine mode (streaming with 16384-frame buffers)\n"
           "  --preload FRAMES       streaming preload buffer size (44000)\n"
           "  --read FRAMES          streaming read buffer size (44000)\n"
           "  --max-voices N         wave players (100)\n"
           "  --max-oscillator-voices N  oscillator players (32)\n"
           "  --no-global-effects    skip the bus effects\n"
           "  --no-voice-effects     skip the group effects\n"
           "  --idle-effects-off     let effects sleep while silent\n"
           "  --master-limiter       run the instrument's master limiter over the main output\n"
           "  --sequence NAME        start the preset's note sequence of that name at the first sample\n"
           "  --sequence-rate X      its playback rate, 0.001..10000 (1)\n"
           "  --sequence-loop MODE   none|forward|reverse|random|random_no_repeat (forward)\n"
           "  --bpm N                tempo the sequence follows, above 0 and below 1000 (120)\n"
           "  --dump-midi FILE       write the sequence's notes, one line each: sample, note_on|note_off, note, velocity\n"
           "  --stats                print render time and real-time factor\n";
}

// Stops at the first error. An option given twice keeps its last value, and file names may stand
// before, between or after the options.
juce::String VLRenderOptions::parse (const juce::StringArray& arguments, VLRenderOptions& options)
{
    juce::StringArray positional;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // Only a double dash marks an option, so an argument with a single dash counts as a file
        // name.
        if (! argument.startsWith ("--"))
        {
            positional.add (argument);
            continue;
        }

        // Switches without a value.
        if (argument == "--stats")                  { options.printStats = true; continue; }
        if (argument == "--auto-mode")              { options.autoEngineMode = true; continue; }
        if (argument == "--no-global-effects")      { options.disableGlobalEffects = true; continue; }
        if (argument == "--no-voice-effects")       { options.disableVoiceLevelEffects = true; continue; }
        if (argument == "--idle-effects-off")       { options.disableEffectsWhenNotInUse = true; continue; }
        if (argument == "--master-limiter")         { options.masterLimiter = true; continue; }

        // Each option with a value needs both an entry here and a branch below. Without the entry
        // it is refused as unknown; without the branch it would be accepted and its value ignored,
        // as the chain has no final else.
        const juce::StringArray withValue { "--rate", "--block", "--channels", "--tail", "--bits", "--mode",
                                            "--preload", "--read", "--max-voices", "--max-oscillator-voices", "--sequence", "--sequence-rate",
                                            "--sequence-loop", "--bpm", "--dump-midi", "--max-seconds" };

        if (! withValue.contains (argument))
            return "unknown option " + argument;

        if (i + 1 >= arguments.size())
            return "option " + argument + " needs a value";

        // Advancing i keeps the value from being read again as an argument of its own. It is taken
        // as it stands, even when it starts with dashes.
        const auto value = arguments[++i];
        // For "--block 0" this gives: bad value "0" for --block: 1 to 65536 samples.
        const auto bad = [&] (const juce::String& expected) { return "bad value \"" + value + "\" for " + argument + ": " + expected; };

        if (argument == "--rate")
        {
            // The parser runs first, so the range tests see the new value and not the default.
            if (! parseDouble (value, options.sampleRate) || options.sampleRate < 8000.0 || options.sampleRate > 384000.0)
                return bad ("a rate from 8000 to 384000 Hz");
        }
        else if (argument == "--block")
        {
            if (! parseInt (value, options.blockSize) || options.blockSize < 1 || options.blockSize > 65536)
                return bad ("1 to 65536 samples");
        }
        else if (argument == "--channels")
        {
            if (! parseInt (value, options.outputChannels) || options.outputChannels < 2 || options.outputChannels > 34
                || options.outputChannels % 2 != 0)
                return bad ("an even count from 2 to 34");
        }
        else if (argument == "--tail")
        {
            if (! parseDouble (value, options.tailSeconds) || options.tailSeconds < 0.0 || options.tailSeconds > 600.0)
                return bad ("0 to 600 seconds");
        }
        else if (argument == "--max-seconds")
        {
            // Written as a negated range, which would refuse a value that is not a number as well.
            if (! parseDouble (value, options.maxSeconds) || ! (options.maxSeconds >= 1.0 && options.maxSeconds <= 86400.0))
                return bad ("1 to 86400 seconds");
        }
        else if (argument == "--bits")
        {
            if (! parseInt (value, options.bitsPerSample) || (options.bitsPerSample != 16 && options.bitsPerSample != 24
                                                              && options.bitsPerSample != 32))
                return bad ("16, 24 or 32");
        }
        else if (argument == "--mode")
        {
            // The names have to match exactly, in lower case. The numbers go unchanged to the
            // sampler's setEngineMode.
            if (value == "memory")          options.engineMode = 1;
            else if (value == "streaming")  options.engineMode = 2;
            else                            return bad ("memory or streaming");
        }
        else if (argument == "--preload" || argument == "--read")
        {
            // A reference to the field that the option names lets both sizes share one check and
            // one set of limits.
            auto& size = argument == "--preload" ? options.preloadBufferSize : options.readBufferSize;

            if (! parseInt (value, size) || size < 1024 || size > 10000000)
                return bad ("1024 to 10000000 frames");
        }
        else if (argument == "--sequence")
        {
            if (value.isEmpty())
                return bad ("the name of a sequence");

            options.sequenceName = value;
        }
        else if (argument == "--sequence-rate")
        {
            // parseDouble needs a double while the field is a float, so the value is checked here
            // and narrowed afterwards.
            double rate = 0.0;

            if (! parseDouble (value, rate) || rate < 0.001 || rate > 10000.0)
                return bad ("0.001 to 10000");

            options.sequencePlaybackRate = (float) rate;
        }
        else if (argument == "--sequence-loop")
        {
            // A negative mode means that the name is unknown.
            options.sequenceLoopMode = VLRenderSequence::loopModeFromName (value);

            if (options.sequenceLoopMode < 0)
                return bad ("none, forward, reverse, random or random_no_repeat");
        }
        else if (argument == "--bpm")
        {
            // Both ends are excluded: 0 and 1000 are refused, while 0.5 and 999.9 pass.
            if (! parseDouble (value, options.bpm) || ! (options.bpm > 0.0 && options.bpm < 1000.0))
                return bad ("a tempo above 0 and below 1000");
        }
        else if (argument == "--dump-midi")
        {
            // A relative path starts from the working directory; getChildFile returns an absolute
            // one as it is.
            options.midiDumpFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (argument == "--max-voices")
        {
            if (! parseInt (value, options.maxVoices) || options.maxVoices < 0 || options.maxVoices > 1024)
                return bad ("0 to 1024");
        }
        else if (argument == "--max-oscillator-voices")
        {
            if (! parseInt (value, options.maxOscillatorVoices) || options.maxOscillatorVoices < 0
                || options.maxOscillatorVoices > 500)
                return bad ("0 to 500");
        }
    }

    // Checked after the loop, so that --dump-midi may come before --sequence.
    if (options.midiDumpFile != juce::File() && options.sequenceName.isEmpty())
        return "--dump-midi needs a --sequence whose notes it writes";

    // Exactly three, since the position alone tells preset, MIDI file and output apart. A bad
    // option is reported before a missing file name.
    if (positional.size() != 3)
        return "expected PRESET.vlpreset MIDI.mid OUT.wav, got " + juce::String (positional.size()) + " file argument(s)";

    const auto folder = juce::File::getCurrentWorkingDirectory();
    // Whether the input files exist is not checked here; the renderer reports that when it reads
    // them.
    options.presetFile = folder.getChildFile (positional[0]);
    options.midiFile = folder.getChildFile (positional[1]);
    options.outputFile = folder.getChildFile (positional[2]);
    return {};
}
