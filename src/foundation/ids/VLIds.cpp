/*
 * Builds a fixed vocabulary of juce::Identifier constants, each made from a string literal, and
 * then regroups them. The separate constants come first. One array copies the 64 partial-level ids
 * so that they can be reached by number, and getAllIds() copies all 1030 into a single list on its
 * first call. Both copies read the constants, so these must be constructed beforehand. The header
 * is included first because a const at namespace scope has internal linkage unless an earlier
 * declaration makes it extern. A new id needs its definition here and its own entry in the list;
 * nothing compares the two.
 */
#include "VLIds.h"

// Defined in list order, so they are created in that order at static initialisation.
namespace VLIds
{

// State
const juce::Identifier _samplePath { "_samplePath" };
// The leading underscore is part of the text, so "_presetName" and "presetName" are two unrelated
// ids. Eight names exist in both forms: samplePath, presetName, libraryUrl, libraryCanonicalUrl,
// libraryBookmark, tuningSclFile, tuningKbmFile and groupIndex. Both forms have the same C++ type,
// so picking the wrong one compiles, and a lookup with it simply finds nothing.
const juce::Identifier _presetName { "_presetName" };
// C++ reserves a name starting with an underscore and a small letter only at global scope, so
// these names are legal because they sit inside a namespace. Moved out of it, they would become
// reserved. An underscore followed by a capital letter is reserved everywhere, so a new name of
// that form must be avoided here too.
const juce::Identifier _libraryUrl { "_libraryUrl" };
// Constructing an Identifier looks its text up in JUCE's global string pool, and equal texts share
// one pooled string. Comparing two Identifiers is then a comparison of addresses, not of
// characters. An Identifier made elsewhere from the same literal still equals this constant, but
// it pays for the pool lookup at each construction, which using the constant avoids.
const juce::Identifier _libraryCanonicalUrl { "_libraryCanonicalUrl" };
const juce::Identifier _libraryBookmark { "_libraryBookmark" };
// Sensitivity, Min and Max form a set of three that is repeated below with the stem _mpePressure.
// The bare stems are ids as well, but without the underscore: mpeTimbre and mpePressure are
// defined with the modulators. Removing a suffix from one of these texts therefore gives
// "_mpeTimbre", which matches no constant.
const juce::Identifier _mpeTimbreSensitivity { "_mpeTimbreSensitivity" };
const juce::Identifier _mpeTimbreMin { "_mpeTimbreMin" };
const juce::Identifier _mpeTimbreMax { "_mpeTimbreMax" };
const juce::Identifier _mpePressureSensitivity { "_mpePressureSensitivity" };
const juce::Identifier _mpePressureMin { "_mpePressureMin" };
const juce::Identifier _mpePressureMax { "_mpePressureMax" };
// This one has no twin without the underscore, unlike _samplePath. Whether a twin exists has to be
// looked up for each name; it can't be derived by adding or removing the underscore.
const juce::Identifier _sampleLibraryId { "_sampleLibraryId" };
const juce::Identifier _tuningA69Frequency { "_tuningA69Frequency" };
const juce::Identifier _tuningSclFile { "_tuningSclFile" };
const juce::Identifier _tuningKbmFile { "_tuningKbmFile" };
// These two repeat the two before them without the underscore and in the same order. All four are
// separate entries in getAllIds(), so code that walks the list meets each pair as two different
// names and has to handle each form on its own.
const juce::Identifier tuningSclFile { "tuningSclFile" };
const juce::Identifier tuningKbmFile { "tuningKbmFile" };
// The ends of the range are called OutLow and OutHigh here, while the names above use Min and Max,
// and later ones put lo and hi, or min and max, in front. There is no common scheme, so an id for
// the other end of a range should be copied from its definition, not built by swapping a suffix.
const juce::Identifier _velocityPreprocessorOutLow { "_velocityPreprocessorOutLow" };
const juce::Identifier _velocityPreprocessorOutHigh { "_velocityPreprocessorOutHigh" };
const juce::Identifier _velocityPreprocessorDrive { "_velocityPreprocessorDrive" };
const juce::Identifier _velocityPreprocessorCompression { "_velocityPreprocessorCompression" };
const juce::Identifier _velocityPreprocessorRandom { "_velocityPreprocessorRandom" };
// From here on, the five ids that open the list come again without their underscore, in the same
// order. The distance between the two forms is the same for each: _samplePath is at index 0 of
// getAllIds() and samplePath at 22, _libraryBookmark is at 4 and libraryBookmark at 26.
const juce::Identifier samplePath { "samplePath" };
const juce::Identifier presetName { "presetName" };
const juce::Identifier libraryUrl { "libraryUrl" };
const juce::Identifier libraryCanonicalUrl { "libraryCanonicalUrl" };
const juce::Identifier libraryBookmark { "libraryBookmark" };

// UI description
const juce::Identifier ui { "ui" };
// The section headings only help the reader. The namespace is flat and each C++ name can be
// defined in it once, so an id needed in a second context is reused from where it stands, not
// defined again. A second definition under the same name would not compile.
const juce::Identifier disabledOpacity { "disabledOpacity" };
const juce::Identifier coverArt { "coverArt" };
const juce::Identifier currentFrame { "currentFrame" };
// The short stem bg and the long form backgroundColor both exist, and neither is an alias of the
// other. A value stored under bgColor is not found through backgroundColor, nor the other way
// round. bgMode and bgImage have no long form.
const juce::Identifier bgColor { "bgColor" };
const juce::Identifier bgMode { "bgMode" };
const juce::Identifier bgImage { "bgImage" };
const juce::Identifier clickImage { "clickImage" };
const juce::Identifier defeatSnapWithShift { "defeatSnapWithShift" };
const juce::Identifier hoverImage { "hoverImage" };
const juce::Identifier layoutMode { "layoutMode" };
const juce::Identifier mainImage { "mainImage" };
const juce::Identifier snapMode { "snapMode" };
const juce::Identifier snapStopPoints { "snapStopPoints" };
const juce::Identifier tab { "tab" };
// Matching is exact and case-sensitive, because the pooled strings are compared as they are.
// "Button" or "BUTTON" would make a different Identifier that equals none of these constants, so
// text in another case has to be converted before an Identifier is made from it.
const juce::Identifier button { "button" };
const juce::Identifier image { "image" };
const juce::Identifier rectangle { "rectangle" };
const juce::Identifier line { "line" };
// An Identifier matches as a whole and never by a part, so multiFrameImage, mainImage and image
// have nothing in common for a comparison. Code that wants to treat several of them alike has to
// test for each one.
const juce::Identifier multiFrameImage { "multiFrameImage" };
const juce::Identifier sourceFormat { "sourceFormat" };
const juce::Identifier frameRate { "frameRate" };
const juce::Identifier numFrames { "numFrames" };
const juce::Identifier label { "label" };
const juce::Identifier control { "control" };
// The only constant whose C++ name differs from its text: a hyphen can't appear in a C++ name, so
// an underscore takes its place. Text spelled "labeled_knob" does not match it. A tool that
// generates names from these constants, or checks them against each other, needs an exception
// here.
const juce::Identifier labeled_knob { "labeled-knob" };
// A second spelling without the hyphen, with its own pooled string. It does not equal
// labeled_knob, so code that is to accept both spellings has to compare with both constants.
const juce::Identifier labeledKnob { "labeledKnob" };
const juce::Identifier customSkinImage { "customSkinImage" };
const juce::Identifier customSkinNumFrames { "customSkinNumFrames" };
const juce::Identifier customSkinImageOrientation { "customSkinImageOrientation" };
const juce::Identifier defaultValue { "defaultValue" };
const juce::Identifier valueType { "valueType" };
// Everyday words such as text, width, height and value are easily shadowed. Where a local
// variable, parameter or class member has the same name, it wins over a constant brought in by a
// using directive, without an error if the types happen to fit. Writing VLIds::text rules that
// out.
const juce::Identifier text { "text" };
const juce::Identifier width { "width" };
const juce::Identifier height { "height" };
const juce::Identifier x { "x" };
const juce::Identifier y { "y" };
const juce::Identifier x1 { "x1" };
// On POSIX systems the C maths header declares a global function called y1. Under "using namespace
// VLIds" at file scope, a plain y1 would then be ambiguous and fail to compile, whereas the
// qualified VLIds::y1 works. The definition itself causes no clash, because it lives in its own
// namespace.
const juce::Identifier y1 { "y1" };
const juce::Identifier x2 { "x2" };
const juce::Identifier y2 { "y2" };
const juce::Identifier value { "value" };
const juce::Identifier minValue { "minValue" };
// This stands between minValue and maxValue, which shows that the list is not sorted. A binary
// search over getAllIds() would therefore miss entries. A lookup there has to scan the list or use
// an index built from it.
const juce::Identifier menu { "menu" };
const juce::Identifier maxValue { "maxValue" };
const juce::Identifier mouseDragSensitivity { "mouseDragSensitivity" };
const juce::Identifier parameterName { "parameterName" };
const juce::Identifier aspectRatioMode { "aspectRatioMode" };
const juce::Identifier option { "option" };
const juce::Identifier opacity { "opacity" };
const juce::Identifier orientation { "orientation" };
const juce::Identifier state { "state" };
const juce::Identifier textSize { "textSize" };
const juce::Identifier style { "style" };
const juce::Identifier tooltip { "tooltip" };
// Names in this vocabulary use the American spelling Color, while JUCE's own classes are spelled
// Colour. Text written as "textColour" makes a different Identifier and does not match, so the
// difference matters when names are copied from JUCE code.
const juce::Identifier textColor { "textColor" };
const juce::Identifier backgroundColor { "backgroundColor" };
const juce::Identifier highlightedTextColor { "highlightedTextColor" };
const juce::Identifier highlightedBackgroundColor { "highlightedBackgroundColor" };
const juce::Identifier vAlign { "vAlign" };
const juce::Identifier hAlign { "hAlign" };
const juce::Identifier showLabel { "showLabel" };
const juce::Identifier trackForegroundColor { "trackForegroundColor" };
const juce::Identifier trackBackgroundColor { "trackBackgroundColor" };
const juce::Identifier visible { "visible" };
const juce::Identifier keyboard { "keyboard" };
const juce::Identifier color { "color" };
const juce::Identifier enabled { "enabled" };
const juce::Identifier eventType { "eventType" };
// Underscored names are not confined to the first section: this one, _index, _groupIndex and the
// four that start with _file come later. Code that wants to select them has to look at the first
// character of the text, since a range of positions in the list would not cover them.
const juce::Identifier _uid { "_uid" };
const juce::Identifier _index { "_index" };
// xValue and yValue are ids of their own and no variants of value for a lookup. xyPad is defined
// further down, in the continued UI section, so the position in the source does not show which
// names belong together.
const juce::Identifier xValue { "xValue" };
const juce::Identifier yValue { "yValue" };
const juce::Identifier borderColor { "borderColor" };
const juce::Identifier outlineColor { "outlineColor" };
const juce::Identifier fillColor { "fillColor" };
const juce::Identifier lineColor { "lineColor" };
// The families around here are uneven. border and line each have a Color and a Thickness, outline
// has only a Color, and marker has two colours and a Diameter. A name such as "outlineThickness"
// can be turned into an Identifier at run time, but it would match nothing defined here.
const juce::Identifier lineThickness { "lineThickness" };
const juce::Identifier borderThickness { "borderThickness" };
const juce::Identifier markerFillColor { "markerFillColor" };
const juce::Identifier markerOutlineColor { "markerOutlineColor" };
const juce::Identifier markerDiameter { "markerDiameter" };

// Bindings and note sequences
const juce::Identifier binding { "binding" };
// A constant ending in Index is the name under which a number is kept, not the number itself.
// Identifier has no conversion to int, so using one as a subscript by mistake is caught at compile
// time.
const juce::Identifier bindingIndex { "bindingIndex" };
const juce::Identifier busIndex { "busIndex" };
const juce::Identifier colorIndex { "colorIndex" };
const juce::Identifier controlIndex { "controlIndex" };
const juce::Identifier effectIndex { "effectIndex" };
// The counterpart, risingSmoothingTime, is not next to this one but stands after position. A
// change meant for both directions has to be made in two places, here as well as in the list
// below.
const juce::Identifier fallingSmoothingTime { "fallingSmoothingTime" };
const juce::Identifier groupIndex { "groupIndex" };
// This differs from the class juce::Identifier only in the case of its first letter. In code that
// also says "using namespace juce", identifier is this constant and Identifier is the type, so a
// slip in case changes a value into a type name.
const juce::Identifier identifier { "identifier" };
const juce::Identifier parameter { "parameter" };
// translation is both a complete id and the beginning of seven others: Type, OutputMin, OutputMax,
// Table, Value and Reversed follow it directly as suffixes, and the bare name is defined further
// down. A test for texts that start with "translation" therefore also accepts the bare name; a
// test for equality accepts only that.
const juce::Identifier translationType { "translationType" };
const juce::Identifier midiElementIndex { "midiElementIndex" };
const juce::Identifier modAmount { "modAmount" };
// Behavior is spelled the American way here and in seqTriggerBehavior. As with the colour names,
// the British spelling would give an Identifier that matches neither.
const juce::Identifier modBehavior { "modBehavior" };
const juce::Identifier modulatorIndex { "modulatorIndex" };
const juce::Identifier mode { "mode" };
const juce::Identifier noteIndex { "noteIndex" };
const juce::Identifier noteSequences { "noteSequences" };
const juce::Identifier length { "length" };
// The plural defined above is noteSequences, but the singular is sequence and not "noteSequence".
// Cutting off a final s therefore does not lead from one to the other.
const juce::Identifier sequence { "sequence" };
const juce::Identifier position { "position" };
const juce::Identifier risingSmoothingTime { "risingSmoothingTime" };
const juce::Identifier rate { "rate" };
const juce::Identifier type { "type" };
const juce::Identifier seed { "seed" };
const juce::Identifier seqIndex { "seqIndex" };
// The prefix seq spans two sections. The names here are joined by seqMode, seqLength and
// seqPosition under Zones, and the bare words mode, length, position and rate are ids too.
// Selecting by the prefix "seq" would mix both groups, and would also take in sequence.
const juce::Identifier seqLoopMode { "seqLoopMode" };
const juce::Identifier seqFollowGlobalTempo { "seqFollowGlobalTempo" };
const juce::Identifier seqPlaybackRate { "seqPlaybackRate" };
const juce::Identifier seqPlayerIdentifier { "seqPlayerIdentifier" };
const juce::Identifier seqTranspose { "seqTranspose" };
const juce::Identifier seqTransposeWithRootNote { "seqTransposeWithRootNote" };
const juce::Identifier seqTriggerBehavior { "seqTriggerBehavior" };
const juce::Identifier seqTrackMidiInputVelocity { "seqTrackMidiInputVelocity" };
const juce::Identifier stateIndex { "stateIndex" };
const juce::Identifier translation { "translation" };
// Here Min and Max stand at the end, while minValue and maxValue carry them at the front. The two
// pairs are separate ids, so a limit stored under one pair is not seen by code that reads the
// other.
const juce::Identifier translationOutputMin { "translationOutputMin" };
const juce::Identifier translationOutputMax { "translationOutputMax" };
const juce::Identifier translationTable { "translationTable" };
const juce::Identifier translationValue { "translationValue" };
const juce::Identifier tag { "tag" };
const juce::Identifier factor { "factor" };
const juce::Identifier translationReversed { "translationReversed" };
const juce::Identifier triggerOnLoad { "triggerOnLoad" };

// UI description, continued
const juce::Identifier xyPad { "xyPad" };
// Although the heading continues an earlier section, these four take their place in the list where
// they are defined: xyPad has index 153 and this one 154. Inserting an id in an earlier section
// moves them and everything after them up by one, so an index into getAllIds() is not a lasting
// key. The text is.
const juce::Identifier oscilloscope { "oscilloscope" };
const juce::Identifier waveColor { "waveColor" };
const juce::Identifier showCenterLine { "showCenterLine" };

// Tags
const juce::Identifier tags { "tags" };
// tags, tag and the names that end in Tags are all different ids, and the singular tag is defined
// with the bindings. effectTags, modulatorTags, groupTags and controlTags each need a comparison
// of their own, as tags does not stand for them.
const juce::Identifier effectTags { "effectTags" };
const juce::Identifier modulatorTags { "modulatorTags" };
const juce::Identifier groupTags { "groupTags" };
const juce::Identifier controlTags { "controlTags" };
const juce::Identifier polyphony { "polyphony" };

// Effects
const juce::Identifier effects { "effects" };
// Singular and plural are two ids that differ by one letter, and exchanging them compiles. The
// same goes for group and groups, bus and buses, tag and tags. modulators is an exception: the
// list has no singular for it.
const juce::Identifier effect { "effect" };
const juce::Identifier damping { "damping" };
const juce::Identifier drive { "drive" };
const juce::Identifier irFile { "irFile" };
const juce::Identifier mix { "mix" };
// The prefix mod is spread over several sections: modDepth and modRate here, modAmount and
// modBehavior with the bindings, modVolume with the groups. The plain text prefix "mod" also
// matches mode and the names that begin with modulator, so it is no reliable way to pick out this
// family.
const juce::Identifier modDepth { "modDepth" };
const juce::Identifier modRate { "modRate" };
const juce::Identifier wetLevel { "wetLevel" };
const juce::Identifier delayTime { "delayTime" };
// Names that say how another value is expressed follow two patterns. delayTime and frequency are
// paired with a name ending in Format; delay, level and retriggerInterval are paired with one
// ending in Unit. delayTime and delay are separate ids, so delayUnit does not belong to delayTime
// by name, nor delayTimeFormat to delay.
const juce::Identifier delayTimeFormat { "delayTimeFormat" };
const juce::Identifier stereoOffset { "stereoOffset" };
const juce::Identifier threshold { "threshold" };
const juce::Identifier feedback { "feedback" };
const juce::Identifier frequency { "frequency" };
const juce::Identifier frequencyFormat { "frequencyFormat" };
const juce::Identifier gain { "gain" };
const juce::Identifier q { "q" };
const juce::Identifier resonance { "resonance" };
const juce::Identifier centerFrequency { "centerFrequency" };
const juce::Identifier outputLevel { "outputLevel" };
const juce::Identifier roomSize { "roomSize" };
// Its companion levelUnit is defined under Zones, far from here. The bare name is also separate
// from outputLevel and wetLevel beside it and from the numbered Level names further down.
const juce::Identifier level { "level" };
const juce::Identifier shape { "shape" };
const juce::Identifier driveBoost { "driveBoost" };
const juce::Identifier highQuality { "highQuality" };
const juce::Identifier pitchShift { "pitchShift" };
const juce::Identifier algorithm { "algorithm" };
// dryWet, mix and wetLevel are close in wording but independent for a lookup. A value saved under
// one of them is not found under another, so replacing one by another in code changes which stored
// data is read.
const juce::Identifier dryWet { "dryWet" };
const juce::Identifier bitDepth { "bitDepth" };
const juce::Identifier sampleRateReduction { "sampleRateReduction" };

// MIDI
const juce::Identifier cc { "cc" };
const juce::Identifier channel { "channel" };
const juce::Identifier midi { "midi" };
const juce::Identifier note { "note" };
const juce::Identifier number { "number" };
const juce::Identifier swallowNotes { "swallowNotes" };
const juce::Identifier velocity { "velocity" };

// Modulators
const juce::Identifier modulators { "modulators" };
const juce::Identifier envelope { "envelope" };
const juce::Identifier lfo { "lfo" };
// POSIX systems declare a global function random() in the C standard library header. As with y1, a
// using directive at file scope makes the plain name ambiguous there, and VLIds::random avoids it.
const juce::Identifier random { "random" };
const juce::Identifier scope { "scope" };
// An ordinary id with the text "unknown", not an empty or null Identifier. Its isValid() is true,
// and it does not equal a default-constructed Identifier, so a test for a missing name can't be
// replaced by a comparison with this constant.
const juce::Identifier unknown { "unknown" };
const juce::Identifier midiCC { "midiCC" };
const juce::Identifier midiVelocity { "midiVelocity" };
const juce::Identifier mpePressure { "mpePressure" };
const juce::Identifier mpeTimbre { "mpeTimbre" };

// Groups
const juce::Identifier groups { "groups" };
const juce::Identifier name { "name" };
// Pan and tuning come in three forms: globalPan, groupPan and the bare pan under Zones, and
// likewise for tuning. Volume does not follow this pattern: there are volume, modVolume and
// busVolume, but neither a "globalVolume" nor a "groupVolume".
const juce::Identifier globalPan { "globalPan" };
const juce::Identifier globalTuning { "globalTuning" };
const juce::Identifier pitchBendRange { "pitchBendRange" };
const juce::Identifier group { "group" };
const juce::Identifier groupPan { "groupPan" };
const juce::Identifier groupTuning { "groupTuning" };
const juce::Identifier modVolume { "modVolume" };
// The underscored twin of groupIndex, which is defined with the bindings. The two are compared as
// different names, so a number written under one has to be read back under the same one.
const juce::Identifier _groupIndex { "_groupIndex" };

// Sounds and oscillators
const juce::Identifier sample { "sample" };
const juce::Identifier oscillator { "oscillator" };
const juce::Identifier waveform { "waveform" };
const juce::Identifier pluckType { "pluckType" };
const juce::Identifier wavetableFile { "wavetableFile" };
const juce::Identifier snapshotFile { "snapshotFile" };
const juce::Identifier wavetableFrameSize { "wavetableFrameSize" };
const juce::Identifier wavetablePosition { "wavetablePosition" };
// Nothing here ties a count to the names that follow, but ids for single partials exist only for 1
// to 64. Code that goes from a partial's number to its id has to keep the number within that
// range.
const juce::Identifier numPartials { "numPartials" };
const juce::Identifier harmonicTilt { "harmonicTilt" };
const juce::Identifier harmonicOddEvenBalance { "harmonicOddEvenBalance" };
const juce::Identifier harmonicNormalization { "harmonicNormalization" };
const juce::Identifier formantPreset { "formantPreset" };
// Each formant has its Freq and its Bw side by side before the next number begins, so the same
// field recurs every second entry: formant1Freq is at index 234 of the list, formant2Freq at 236
// and formant3Freq at 238. The stem is shortened to Freq here, while frequency and centerFrequency
// spell it out.
const juce::Identifier formant1Freq { "formant1Freq" };
const juce::Identifier formant1Bw { "formant1Bw" };
const juce::Identifier formant2Freq { "formant2Freq" };
const juce::Identifier formant2Bw { "formant2Bw" };
const juce::Identifier formant3Freq { "formant3Freq" };
const juce::Identifier formant3Bw { "formant3Bw" };
// The 64 names count from 1 and have no leading zeros. Sorting them as text would put
// harmonicPartial10Level ahead of harmonicPartial2Level, so the order by number comes only from
// the order of definition. In getAllIds() partial n is at index 239 + n, from 240 to 303;
// harmonicPartialLevelIds gives the same ids without that offset.
const juce::Identifier harmonicPartial1Level { "harmonicPartial1Level" };
const juce::Identifier harmonicPartial2Level { "harmonicPartial2Level" };
const juce::Identifier harmonicPartial3Level { "harmonicPartial3Level" };
const juce::Identifier harmonicPartial4Level { "harmonicPartial4Level" };
const juce::Identifier harmonicPartial5Level { "harmonicPartial5Level" };
const juce::Identifier harmonicPartial6Level { "harmonicPartial6Level" };
const juce::Identifier harmonicPartial7Level { "harmonicPartial7Level" };
const juce::Identifier harmonicPartial8Level { "harmonicPartial8Level" };
const juce::Identifier harmonicPartial9Level { "harmonicPartial9Level" };
const juce::Identifier harmonicPartial10Level { "harmonicPartial10Level" };
const juce::Identifier harmonicPartial11Level { "harmonicPartial11Level" };
const juce::Identifier harmonicPartial12Level { "harmonicPartial12Level" };
const juce::Identifier harmonicPartial13Level { "harmonicPartial13Level" };
const juce::Identifier harmonicPartial14Level { "harmonicPartial14Level" };
const juce::Identifier harmonicPartial15Level { "harmonicPartial15Level" };
const juce::Identifier harmonicPartial16Level { "harmonicPartial16Level" };
const juce::Identifier harmonicPartial17Level { "harmonicPartial17Level" };
const juce::Identifier harmonicPartial18Level { "harmonicPartial18Level" };
const juce::Identifier harmonicPartial19Level { "harmonicPartial19Level" };
const juce::Identifier harmonicPartial20Level { "harmonicPartial20Level" };
const juce::Identifier harmonicPartial21Level { "harmonicPartial21Level" };
const juce::Identifier harmonicPartial22Level { "harmonicPartial22Level" };
const juce::Identifier harmonicPartial23Level { "harmonicPartial23Level" };
const juce::Identifier harmonicPartial24Level { "harmonicPartial24Level" };
const juce::Identifier harmonicPartial25Level { "harmonicPartial25Level" };
const juce::Identifier harmonicPartial26Level { "harmonicPartial26Level" };
const juce::Identifier harmonicPartial27Level { "harmonicPartial27Level" };
const juce::Identifier harmonicPartial28Level { "harmonicPartial28Level" };
const juce::Identifier harmonicPartial29Level { "harmonicPartial29Level" };
const juce::Identifier harmonicPartial30Level { "harmonicPartial30Level" };
const juce::Identifier harmonicPartial31Level { "harmonicPartial31Level" };
const juce::Identifier harmonicPartial32Level { "harmonicPartial32Level" };
const juce::Identifier harmonicPartial33Level { "harmonicPartial33Level" };
const juce::Identifier harmonicPartial34Level { "harmonicPartial34Level" };
const juce::Identifier harmonicPartial35Level { "harmonicPartial35Level" };
const juce::Identifier harmonicPartial36Level { "harmonicPartial36Level" };
const juce::Identifier harmonicPartial37Level { "harmonicPartial37Level" };
const juce::Identifier harmonicPartial38Level { "harmonicPartial38Level" };
const juce::Identifier harmonicPartial39Level { "harmonicPartial39Level" };
const juce::Identifier harmonicPartial40Level { "harmonicPartial40Level" };
const juce::Identifier harmonicPartial41Level { "harmonicPartial41Level" };
const juce::Identifier harmonicPartial42Level { "harmonicPartial42Level" };
const juce::Identifier harmonicPartial43Level { "harmonicPartial43Level" };
const juce::Identifier harmonicPartial44Level { "harmonicPartial44Level" };
const juce::Identifier harmonicPartial45Level { "harmonicPartial45Level" };
const juce::Identifier harmonicPartial46Level { "harmonicPartial46Level" };
const juce::Identifier harmonicPartial47Level { "harmonicPartial47Level" };
const juce::Identifier harmonicPartial48Level { "harmonicPartial48Level" };
const juce::Identifier harmonicPartial49Level { "harmonicPartial49Level" };
const juce::Identifier harmonicPartial50Level { "harmonicPartial50Level" };
const juce::Identifier harmonicPartial51Level { "harmonicPartial51Level" };
const juce::Identifier harmonicPartial52Level { "harmonicPartial52Level" };
const juce::Identifier harmonicPartial53Level { "harmonicPartial53Level" };
const juce::Identifier harmonicPartial54Level { "harmonicPartial54Level" };
const juce::Identifier harmonicPartial55Level { "harmonicPartial55Level" };
const juce::Identifier harmonicPartial56Level { "harmonicPartial56Level" };
const juce::Identifier harmonicPartial57Level { "harmonicPartial57Level" };
const juce::Identifier harmonicPartial58Level { "harmonicPartial58Level" };
const juce::Identifier harmonicPartial59Level { "harmonicPartial59Level" };
const juce::Identifier harmonicPartial60Level { "harmonicPartial60Level" };
const juce::Identifier harmonicPartial61Level { "harmonicPartial61Level" };
const juce::Identifier harmonicPartial62Level { "harmonicPartial62Level" };
const juce::Identifier harmonicPartial63Level { "harmonicPartial63Level" };
// The last numbered partial. Going beyond it takes four matching changes: a further definition, a
// larger size for harmonicPartialLevelIds, one more entry in that array and one more in
// getAllIds(). They have to use the same order, since the array is read by position.
const juce::Identifier harmonicPartial64Level { "harmonicPartial64Level" };
// Separate from the bare algorithm that is defined with the effects. The prefix fm is part of the
// text, so neither name can stand in for the other.
const juce::Identifier fmAlgorithm { "fmAlgorithm" };
// The operator's number stands in the middle of the name, and the names are laid out by field:
// operators 1 to 6 for one field, then 1 to 6 for the next. In getAllIds() fmOp1Ratio has index
// 305, so fmOp4Ratio is at 308 and fmOp1Mode, six further on, at 311.
const juce::Identifier fmOp1Ratio { "fmOp1Ratio" };
const juce::Identifier fmOp2Ratio { "fmOp2Ratio" };
const juce::Identifier fmOp3Ratio { "fmOp3Ratio" };
const juce::Identifier fmOp4Ratio { "fmOp4Ratio" };
const juce::Identifier fmOp5Ratio { "fmOp5Ratio" };
const juce::Identifier fmOp6Ratio { "fmOp6Ratio" };
const juce::Identifier fmOp1Mode { "fmOp1Mode" };
const juce::Identifier fmOp2Mode { "fmOp2Mode" };
const juce::Identifier fmOp3Mode { "fmOp3Mode" };
const juce::Identifier fmOp4Mode { "fmOp4Mode" };
const juce::Identifier fmOp5Mode { "fmOp5Mode" };
const juce::Identifier fmOp6Mode { "fmOp6Mode" };
const juce::Identifier fmOp1FixedFreq { "fmOp1FixedFreq" };
const juce::Identifier fmOp2FixedFreq { "fmOp2FixedFreq" };
const juce::Identifier fmOp3FixedFreq { "fmOp3FixedFreq" };
const juce::Identifier fmOp4FixedFreq { "fmOp4FixedFreq" };
const juce::Identifier fmOp5FixedFreq { "fmOp5FixedFreq" };
const juce::Identifier fmOp6FixedFreq { "fmOp6FixedFreq" };
// Not to be confused with the EgLevel names below, which carry a second number at the end.
// fmOp1Level and fmOp1EgLevel1 are different ids, and no name of the form "fmOp1Level1" exists.
const juce::Identifier fmOp1Level { "fmOp1Level" };
const juce::Identifier fmOp2Level { "fmOp2Level" };
const juce::Identifier fmOp3Level { "fmOp3Level" };
const juce::Identifier fmOp4Level { "fmOp4Level" };
const juce::Identifier fmOp5Level { "fmOp5Level" };
const juce::Identifier fmOp6Level { "fmOp6Level" };
const juce::Identifier fmOp1Feedback { "fmOp1Feedback" };
const juce::Identifier fmOp2Feedback { "fmOp2Feedback" };
const juce::Identifier fmOp3Feedback { "fmOp3Feedback" };
const juce::Identifier fmOp4Feedback { "fmOp4Feedback" };
const juce::Identifier fmOp5Feedback { "fmOp5Feedback" };
const juce::Identifier fmOp6Feedback { "fmOp6Feedback" };
// The one feedback name without an operator number. It interrupts the blocks of six: fmOp6Feedback
// is at index 334 of the list, this at 335 and fmOp1Attack at 336. Arithmetic that steps by six
// from fmOp1Ratio is therefore off by one from here on.
const juce::Identifier fmFeedback { "fmFeedback" };
// Attack, Decay, Sustain and Release follow as four blocks of six, so the four names of one
// operator are six places apart: fmOp1Attack at 336, fmOp1Decay at 342, fmOp1Sustain at 348 and
// fmOp1Release at 354. The bare attack, decay, sustain and release under Zones are further ids.
const juce::Identifier fmOp1Attack { "fmOp1Attack" };
const juce::Identifier fmOp2Attack { "fmOp2Attack" };
const juce::Identifier fmOp3Attack { "fmOp3Attack" };
const juce::Identifier fmOp4Attack { "fmOp4Attack" };
const juce::Identifier fmOp5Attack { "fmOp5Attack" };
const juce::Identifier fmOp6Attack { "fmOp6Attack" };
const juce::Identifier fmOp1Decay { "fmOp1Decay" };
const juce::Identifier fmOp2Decay { "fmOp2Decay" };
const juce::Identifier fmOp3Decay { "fmOp3Decay" };
const juce::Identifier fmOp4Decay { "fmOp4Decay" };
const juce::Identifier fmOp5Decay { "fmOp5Decay" };
const juce::Identifier fmOp6Decay { "fmOp6Decay" };
const juce::Identifier fmOp1Sustain { "fmOp1Sustain" };
const juce::Identifier fmOp2Sustain { "fmOp2Sustain" };
const juce::Identifier fmOp3Sustain { "fmOp3Sustain" };
const juce::Identifier fmOp4Sustain { "fmOp4Sustain" };
const juce::Identifier fmOp5Sustain { "fmOp5Sustain" };
const juce::Identifier fmOp6Sustain { "fmOp6Sustain" };
const juce::Identifier fmOp1Release { "fmOp1Release" };
const juce::Identifier fmOp2Release { "fmOp2Release" };
const juce::Identifier fmOp3Release { "fmOp3Release" };
const juce::Identifier fmOp4Release { "fmOp4Release" };
const juce::Identifier fmOp5Release { "fmOp5Release" };
const juce::Identifier fmOp6Release { "fmOp6Release" };
// The last block of six before the layout changes. The names after it have two numbers and run
// through the second one first.
const juce::Identifier fmOp1EgType { "fmOp1EgType" };
const juce::Identifier fmOp2EgType { "fmOp2EgType" };
const juce::Identifier fmOp3EgType { "fmOp3EgType" };
const juce::Identifier fmOp4EgType { "fmOp4EgType" };
const juce::Identifier fmOp5EgType { "fmOp5EgType" };
const juce::Identifier fmOp6EgType { "fmOp6EgType" };
// With two numbers in the name, the last one now runs fastest: all four EgRate names of operator 1
// come before those of operator 2. For operator p and final number s the index in getAllIds() is
// 366 + 4 * (p - 1) + (s - 1). For fmOp3EgRate2 that gives 366 + 8 + 1 = 375.
const juce::Identifier fmOp1EgRate1 { "fmOp1EgRate1" };
const juce::Identifier fmOp1EgRate2 { "fmOp1EgRate2" };
const juce::Identifier fmOp1EgRate3 { "fmOp1EgRate3" };
const juce::Identifier fmOp1EgRate4 { "fmOp1EgRate4" };
const juce::Identifier fmOp2EgRate1 { "fmOp2EgRate1" };
const juce::Identifier fmOp2EgRate2 { "fmOp2EgRate2" };
const juce::Identifier fmOp2EgRate3 { "fmOp2EgRate3" };
const juce::Identifier fmOp2EgRate4 { "fmOp2EgRate4" };
const juce::Identifier fmOp3EgRate1 { "fmOp3EgRate1" };
const juce::Identifier fmOp3EgRate2 { "fmOp3EgRate2" };
const juce::Identifier fmOp3EgRate3 { "fmOp3EgRate3" };
const juce::Identifier fmOp3EgRate4 { "fmOp3EgRate4" };
const juce::Identifier fmOp4EgRate1 { "fmOp4EgRate1" };
const juce::Identifier fmOp4EgRate2 { "fmOp4EgRate2" };
const juce::Identifier fmOp4EgRate3 { "fmOp4EgRate3" };
const juce::Identifier fmOp4EgRate4 { "fmOp4EgRate4" };
const juce::Identifier fmOp5EgRate1 { "fmOp5EgRate1" };
const juce::Identifier fmOp5EgRate2 { "fmOp5EgRate2" };
const juce::Identifier fmOp5EgRate3 { "fmOp5EgRate3" };
const juce::Identifier fmOp5EgRate4 { "fmOp5EgRate4" };
const juce::Identifier fmOp6EgRate1 { "fmOp6EgRate1" };
const juce::Identifier fmOp6EgRate2 { "fmOp6EgRate2" };
const juce::Identifier fmOp6EgRate3 { "fmOp6EgRate3" };
const juce::Identifier fmOp6EgRate4 { "fmOp6EgRate4" };
// The same layout as the EgRate block, 24 places later, because six operators with four names each
// lie between them. fmOp3EgRate2 is at 375 and fmOp3EgLevel2 at 399. Both numbers count from 1, so
// a zero-based loop has to add 1 to each when it builds such a name.
const juce::Identifier fmOp1EgLevel1 { "fmOp1EgLevel1" };
const juce::Identifier fmOp1EgLevel2 { "fmOp1EgLevel2" };
const juce::Identifier fmOp1EgLevel3 { "fmOp1EgLevel3" };
const juce::Identifier fmOp1EgLevel4 { "fmOp1EgLevel4" };
const juce::Identifier fmOp2EgLevel1 { "fmOp2EgLevel1" };
const juce::Identifier fmOp2EgLevel2 { "fmOp2EgLevel2" };
const juce::Identifier fmOp2EgLevel3 { "fmOp2EgLevel3" };
const juce::Identifier fmOp2EgLevel4 { "fmOp2EgLevel4" };
const juce::Identifier fmOp3EgLevel1 { "fmOp3EgLevel1" };
const juce::Identifier fmOp3EgLevel2 { "fmOp3EgLevel2" };
const juce::Identifier fmOp3EgLevel3 { "fmOp3EgLevel3" };
const juce::Identifier fmOp3EgLevel4 { "fmOp3EgLevel4" };
const juce::Identifier fmOp4EgLevel1 { "fmOp4EgLevel1" };
const juce::Identifier fmOp4EgLevel2 { "fmOp4EgLevel2" };
const juce::Identifier fmOp4EgLevel3 { "fmOp4EgLevel3" };
const juce::Identifier fmOp4EgLevel4 { "fmOp4EgLevel4" };
const juce::Identifier fmOp5EgLevel1 { "fmOp5EgLevel1" };
const juce::Identifier fmOp5EgLevel2 { "fmOp5EgLevel2" };
const juce::Identifier fmOp5EgLevel3 { "fmOp5EgLevel3" };
const juce::Identifier fmOp5EgLevel4 { "fmOp5EgLevel4" };
const juce::Identifier fmOp6EgLevel1 { "fmOp6EgLevel1" };
const juce::Identifier fmOp6EgLevel2 { "fmOp6EgLevel2" };
const juce::Identifier fmOp6EgLevel3 { "fmOp6EgLevel3" };
const juce::Identifier fmOp6EgLevel4 { "fmOp6EgLevel4" };
// From here the names have a single number again and go back to one entry per operator. The six
// stand at indexes 414 to 419, followed by the six Detune names at 420 to 425.
const juce::Identifier fmOp1VelocitySensitivity { "fmOp1VelocitySensitivity" };
const juce::Identifier fmOp2VelocitySensitivity { "fmOp2VelocitySensitivity" };
const juce::Identifier fmOp3VelocitySensitivity { "fmOp3VelocitySensitivity" };
const juce::Identifier fmOp4VelocitySensitivity { "fmOp4VelocitySensitivity" };
const juce::Identifier fmOp5VelocitySensitivity { "fmOp5VelocitySensitivity" };
const juce::Identifier fmOp6VelocitySensitivity { "fmOp6VelocitySensitivity" };
const juce::Identifier fmOp1Detune { "fmOp1Detune" };
const juce::Identifier fmOp2Detune { "fmOp2Detune" };
const juce::Identifier fmOp3Detune { "fmOp3Detune" };
const juce::Identifier fmOp4Detune { "fmOp4Detune" };
const juce::Identifier fmOp5Detune { "fmOp5Detune" };
const juce::Identifier fmOp6Detune { "fmOp6Detune" };
const juce::Identifier randomPhase { "randomPhase" };
// Kept apart from the other wavetable names, which are defined near the start of this section. A
// change that concerns all names beginning with wavetable has to take this one in as well.
const juce::Identifier wavetableFrameInterpolation { "wavetableFrameInterpolation" };

// Zones
const juce::Identifier ampVelTrack { "ampVelTrack" };
const juce::Identifier attack { "attack" };
// attack, decay and release each have a partner ending in Curve, but sustain has none. A loop that
// adds "Curve" to each of the four words would produce "sustainCurve", which matches no constant.
const juce::Identifier attackCurve { "attackCurve" };
const juce::Identifier decay { "decay" };
const juce::Identifier decayCurve { "decayCurve" };
const juce::Identifier delay { "delay" };
const juce::Identifier delayUnit { "delayUnit" };
const juce::Identifier levelUnit { "levelUnit" };
// On and off names carry Enabled as a suffix here, as do ampEnvEnabled and loopEnabled. The bare
// enabled is defined with the UI names and is a separate id, so it does not cover any of these.
const juce::Identifier retriggerEnabled { "retriggerEnabled" };
const juce::Identifier retriggerInterval { "retriggerInterval" };
const juce::Identifier retriggerIntervalUnit { "retriggerIntervalUnit" };
// Shares its name with std::end. If both namespaces are opened with using directives, a plain end
// is ambiguous. Inside VLIds itself the constant hides outer names, so a call written as
// end(container) in this namespace would find an object that can't be called.
const juce::Identifier end { "end" };
const juce::Identifier ampEnvEnabled { "ampEnvEnabled" };
const juce::Identifier glideMode { "glideMode" };
const juce::Identifier glideTime { "glideTime" };
const juce::Identifier loopDuringRelease { "loopDuringRelease" };
// The bounds use the prefixes hi and lo, and the pairs are not kept together: loNote comes after
// legatoInterval and loVel after loopEnd. An edit to both bounds of a pair has to touch places
// that are not next to each other.
const juce::Identifier hiNote { "hiNote" };
const juce::Identifier hiVel { "hiVel" };
const juce::Identifier legatoInterval { "legatoInterval" };
const juce::Identifier loNote { "loNote" };
const juce::Identifier loopCrossfadeMode { "loopCrossfadeMode" };
const juce::Identifier loopEnabled { "loopEnabled" };
// This text is also the beginning of loopCrossfadeMode. Comparing whole Identifiers keeps the two
// apart, whereas a test on how the text starts would take the mode for the crossfade itself.
const juce::Identifier loopCrossfade { "loopCrossfade" };
const juce::Identifier loopStart { "loopStart" };
const juce::Identifier loopEnd { "loopEnd" };
const juce::Identifier loVel { "loVel" };
const juce::Identifier path { "path" };
const juce::Identifier pan { "pan" };
const juce::Identifier pitchKeyTrack { "pitchKeyTrack" };
const juce::Identifier playbackMode { "playbackMode" };
const juce::Identifier previousNote { "previousNote" };
// One letter more than previousNote, and both exist. Since they have the same type, the compiler
// can't notice a mix-up, which makes this pair worth a second look wherever either is used.
const juce::Identifier previousNotes { "previousNotes" };
const juce::Identifier release { "release" };
const juce::Identifier releaseCurve { "releaseCurve" };
const juce::Identifier releaseTriggerDecay { "releaseTriggerDecay" };
const juce::Identifier rootNote { "rootNote" };
// seqMode, seqLength and seqPosition are separate from seqLoopMode and its neighbours in the
// bindings section, and from the bare mode, length and position. Three similar names can thus be
// visible at once, and only the exact text decides which is meant.
const juce::Identifier seqMode { "seqMode" };
const juce::Identifier seqLength { "seqLength" };
const juce::Identifier seqPosition { "seqPosition" };
const juce::Identifier silencedByTags { "silencedByTags" };
const juce::Identifier silencingDecay { "silencingDecay" };
const juce::Identifier silencingMode { "silencingMode" };
const juce::Identifier start { "start" };
const juce::Identifier sustain { "sustain" };
const juce::Identifier trigger { "trigger" };
const juce::Identifier tuning { "tuning" };
const juce::Identifier volume { "volume" };
const juce::Identifier _fileLength { "_fileLength" };
// _fileLoopStart and _fileLoopEnd are different ids from loopStart and loopEnd, so both sets can
// be stored side by side on one object without overwriting each other.
const juce::Identifier _fileLoopStart { "_fileLoopStart" };
const juce::Identifier _fileLoopEnd { "_fileLoopEnd" };
const juce::Identifier _fileSampleRate { "_fileSampleRate" };

// CC ranges
const juce::Identifier onLoCC0 { "onLoCC0" };
// Four families of 128 names follow, one for each MIDI controller number from 0 to 127. Unlike the
// partials and operators, these count from 0, so the number in the name is the controller number
// with no shift. In getAllIds() onLoCC0 is at index 479, and onLoCC followed by n is at 479 + n.
const juce::Identifier onLoCC1 { "onLoCC1" };
const juce::Identifier onLoCC2 { "onLoCC2" };
const juce::Identifier onLoCC3 { "onLoCC3" };
const juce::Identifier onLoCC4 { "onLoCC4" };
const juce::Identifier onLoCC5 { "onLoCC5" };
const juce::Identifier onLoCC6 { "onLoCC6" };
const juce::Identifier onLoCC7 { "onLoCC7" };
const juce::Identifier onLoCC8 { "onLoCC8" };
const juce::Identifier onLoCC9 { "onLoCC9" };
const juce::Identifier onLoCC10 { "onLoCC10" };
const juce::Identifier onLoCC11 { "onLoCC11" };
const juce::Identifier onLoCC12 { "onLoCC12" };
const juce::Identifier onLoCC13 { "onLoCC13" };
const juce::Identifier onLoCC14 { "onLoCC14" };
const juce::Identifier onLoCC15 { "onLoCC15" };
const juce::Identifier onLoCC16 { "onLoCC16" };
const juce::Identifier onLoCC17 { "onLoCC17" };
const juce::Identifier onLoCC18 { "onLoCC18" };
const juce::Identifier onLoCC19 { "onLoCC19" };
const juce::Identifier onLoCC20 { "onLoCC20" };
const juce::Identifier onLoCC21 { "onLoCC21" };
const juce::Identifier onLoCC22 { "onLoCC22" };
const juce::Identifier onLoCC23 { "onLoCC23" };
const juce::Identifier onLoCC24 { "onLoCC24" };
const juce::Identifier onLoCC25 { "onLoCC25" };
const juce::Identifier onLoCC26 { "onLoCC26" };
const juce::Identifier onLoCC27 { "onLoCC27" };
const juce::Identifier onLoCC28 { "onLoCC28" };
const juce::Identifier onLoCC29 { "onLoCC29" };
const juce::Identifier onLoCC30 { "onLoCC30" };
const juce::Identifier onLoCC31 { "onLoCC31" };
const juce::Identifier onLoCC32 { "onLoCC32" };
const juce::Identifier onLoCC33 { "onLoCC33" };
const juce::Identifier onLoCC34 { "onLoCC34" };
const juce::Identifier onLoCC35 { "onLoCC35" };
const juce::Identifier onLoCC36 { "onLoCC36" };
const juce::Identifier onLoCC37 { "onLoCC37" };
const juce::Identifier onLoCC38 { "onLoCC38" };
const juce::Identifier onLoCC39 { "onLoCC39" };
const juce::Identifier onLoCC40 { "onLoCC40" };
const juce::Identifier onLoCC41 { "onLoCC41" };
const juce::Identifier onLoCC42 { "onLoCC42" };
const juce::Identifier onLoCC43 { "onLoCC43" };
const juce::Identifier onLoCC44 { "onLoCC44" };
const juce::Identifier onLoCC45 { "onLoCC45" };
const juce::Identifier onLoCC46 { "onLoCC46" };
const juce::Identifier onLoCC47 { "onLoCC47" };
const juce::Identifier onLoCC48 { "onLoCC48" };
const juce::Identifier onLoCC49 { "onLoCC49" };
const juce::Identifier onLoCC50 { "onLoCC50" };
const juce::Identifier onLoCC51 { "onLoCC51" };
const juce::Identifier onLoCC52 { "onLoCC52" };
const juce::Identifier onLoCC53 { "onLoCC53" };
const juce::Identifier onLoCC54 { "onLoCC54" };
const juce::Identifier onLoCC55 { "onLoCC55" };
const juce::Identifier onLoCC56 { "onLoCC56" };
const juce::Identifier onLoCC57 { "onLoCC57" };
const juce::Identifier onLoCC58 { "onLoCC58" };
const juce::Identifier onLoCC59 { "onLoCC59" };
const juce::Identifier onLoCC60 { "onLoCC60" };
const juce::Identifier onLoCC61 { "onLoCC61" };
const juce::Identifier onLoCC62 { "onLoCC62" };
const juce::Identifier onLoCC63 { "onLoCC63" };
const juce::Identifier onLoCC64 { "onLoCC64" };
const juce::Identifier onLoCC65 { "onLoCC65" };
const juce::Identifier onLoCC66 { "onLoCC66" };
const juce::Identifier onLoCC67 { "onLoCC67" };
const juce::Identifier onLoCC68 { "onLoCC68" };
const juce::Identifier onLoCC69 { "onLoCC69" };
const juce::Identifier onLoCC70 { "onLoCC70" };
const juce::Identifier onLoCC71 { "onLoCC71" };
const juce::Identifier onLoCC72 { "onLoCC72" };
const juce::Identifier onLoCC73 { "onLoCC73" };
const juce::Identifier onLoCC74 { "onLoCC74" };
const juce::Identifier onLoCC75 { "onLoCC75" };
const juce::Identifier onLoCC76 { "onLoCC76" };
const juce::Identifier onLoCC77 { "onLoCC77" };
const juce::Identifier onLoCC78 { "onLoCC78" };
const juce::Identifier onLoCC79 { "onLoCC79" };
const juce::Identifier onLoCC80 { "onLoCC80" };
const juce::Identifier onLoCC81 { "onLoCC81" };
const juce::Identifier onLoCC82 { "onLoCC82" };
const juce::Identifier onLoCC83 { "onLoCC83" };
const juce::Identifier onLoCC84 { "onLoCC84" };
const juce::Identifier onLoCC85 { "onLoCC85" };
const juce::Identifier onLoCC86 { "onLoCC86" };
const juce::Identifier onLoCC87 { "onLoCC87" };
const juce::Identifier onLoCC88 { "onLoCC88" };
const juce::Identifier onLoCC89 { "onLoCC89" };
const juce::Identifier onLoCC90 { "onLoCC90" };
const juce::Identifier onLoCC91 { "onLoCC91" };
const juce::Identifier onLoCC92 { "onLoCC92" };
const juce::Identifier onLoCC93 { "onLoCC93" };
const juce::Identifier onLoCC94 { "onLoCC94" };
const juce::Identifier onLoCC95 { "onLoCC95" };
const juce::Identifier onLoCC96 { "onLoCC96" };
const juce::Identifier onLoCC97 { "onLoCC97" };
const juce::Identifier onLoCC98 { "onLoCC98" };
const juce::Identifier onLoCC99 { "onLoCC99" };
const juce::Identifier onLoCC100 { "onLoCC100" };
const juce::Identifier onLoCC101 { "onLoCC101" };
const juce::Identifier onLoCC102 { "onLoCC102" };
const juce::Identifier onLoCC103 { "onLoCC103" };
const juce::Identifier onLoCC104 { "onLoCC104" };
const juce::Identifier onLoCC105 { "onLoCC105" };
const juce::Identifier onLoCC106 { "onLoCC106" };
const juce::Identifier onLoCC107 { "onLoCC107" };
const juce::Identifier onLoCC108 { "onLoCC108" };
const juce::Identifier onLoCC109 { "onLoCC109" };
const juce::Identifier onLoCC110 { "onLoCC110" };
const juce::Identifier onLoCC111 { "onLoCC111" };
const juce::Identifier onLoCC112 { "onLoCC112" };
const juce::Identifier onLoCC113 { "onLoCC113" };
const juce::Identifier onLoCC114 { "onLoCC114" };
const juce::Identifier onLoCC115 { "onLoCC115" };
const juce::Identifier onLoCC116 { "onLoCC116" };
const juce::Identifier onLoCC117 { "onLoCC117" };
const juce::Identifier onLoCC118 { "onLoCC118" };
const juce::Identifier onLoCC119 { "onLoCC119" };
const juce::Identifier onLoCC120 { "onLoCC120" };
const juce::Identifier onLoCC121 { "onLoCC121" };
const juce::Identifier onLoCC122 { "onLoCC122" };
const juce::Identifier onLoCC123 { "onLoCC123" };
const juce::Identifier onLoCC124 { "onLoCC124" };
const juce::Identifier onLoCC125 { "onLoCC125" };
const juce::Identifier onLoCC126 { "onLoCC126" };
// A controller number is a 7-bit value, so each family ends at 127. Making an Identifier from a
// text such as "onLoCC128" works without complaint but gives a name that equals none of these, so
// a number from outside has to be checked before it is turned into a name.
const juce::Identifier onLoCC127 { "onLoCC127" };
// The second family starts 128 places after the first. The low and high names for one controller
// are therefore always 128 apart in the list: onLoCC64 is at 543 and onHiCC64 at 671.
const juce::Identifier onHiCC0 { "onHiCC0" };
const juce::Identifier onHiCC1 { "onHiCC1" };
const juce::Identifier onHiCC2 { "onHiCC2" };
const juce::Identifier onHiCC3 { "onHiCC3" };
const juce::Identifier onHiCC4 { "onHiCC4" };
const juce::Identifier onHiCC5 { "onHiCC5" };
const juce::Identifier onHiCC6 { "onHiCC6" };
const juce::Identifier onHiCC7 { "onHiCC7" };
const juce::Identifier onHiCC8 { "onHiCC8" };
const juce::Identifier onHiCC9 { "onHiCC9" };
const juce::Identifier onHiCC10 { "onHiCC10" };
const juce::Identifier onHiCC11 { "onHiCC11" };
const juce::Identifier onHiCC12 { "onHiCC12" };
const juce::Identifier onHiCC13 { "onHiCC13" };
const juce::Identifier onHiCC14 { "onHiCC14" };
const juce::Identifier onHiCC15 { "onHiCC15" };
const juce::Identifier onHiCC16 { "onHiCC16" };
const juce::Identifier onHiCC17 { "onHiCC17" };
const juce::Identifier onHiCC18 { "onHiCC18" };
const juce::Identifier onHiCC19 { "onHiCC19" };
const juce::Identifier onHiCC20 { "onHiCC20" };
const juce::Identifier onHiCC21 { "onHiCC21" };
const juce::Identifier onHiCC22 { "onHiCC22" };
const juce::Identifier onHiCC23 { "onHiCC23" };
const juce::Identifier onHiCC24 { "onHiCC24" };
const juce::Identifier onHiCC25 { "onHiCC25" };
const juce::Identifier onHiCC26 { "onHiCC26" };
const juce::Identifier onHiCC27 { "onHiCC27" };
const juce::Identifier onHiCC28 { "onHiCC28" };
const juce::Identifier onHiCC29 { "onHiCC29" };
const juce::Identifier onHiCC30 { "onHiCC30" };
const juce::Identifier onHiCC31 { "onHiCC31" };
const juce::Identifier onHiCC32 { "onHiCC32" };
const juce::Identifier onHiCC33 { "onHiCC33" };
const juce::Identifier onHiCC34 { "onHiCC34" };
const juce::Identifier onHiCC35 { "onHiCC35" };
const juce::Identifier onHiCC36 { "onHiCC36" };
const juce::Identifier onHiCC37 { "onHiCC37" };
const juce::Identifier onHiCC38 { "onHiCC38" };
const juce::Identifier onHiCC39 { "onHiCC39" };
const juce::Identifier onHiCC40 { "onHiCC40" };
const juce::Identifier onHiCC41 { "onHiCC41" };
const juce::Identifier onHiCC42 { "onHiCC42" };
const juce::Identifier onHiCC43 { "onHiCC43" };
const juce::Identifier onHiCC44 { "onHiCC44" };
const juce::Identifier onHiCC45 { "onHiCC45" };
const juce::Identifier onHiCC46 { "onHiCC46" };
const juce::Identifier onHiCC47 { "onHiCC47" };
const juce::Identifier onHiCC48 { "onHiCC48" };
const juce::Identifier onHiCC49 { "onHiCC49" };
const juce::Identifier onHiCC50 { "onHiCC50" };
const juce::Identifier onHiCC51 { "onHiCC51" };
const juce::Identifier onHiCC52 { "onHiCC52" };
const juce::Identifier onHiCC53 { "onHiCC53" };
const juce::Identifier onHiCC54 { "onHiCC54" };
const juce::Identifier onHiCC55 { "onHiCC55" };
const juce::Identifier onHiCC56 { "onHiCC56" };
const juce::Identifier onHiCC57 { "onHiCC57" };
const juce::Identifier onHiCC58 { "onHiCC58" };
const juce::Identifier onHiCC59 { "onHiCC59" };
const juce::Identifier onHiCC60 { "onHiCC60" };
const juce::Identifier onHiCC61 { "onHiCC61" };
const juce::Identifier onHiCC62 { "onHiCC62" };
const juce::Identifier onHiCC63 { "onHiCC63" };
const juce::Identifier onHiCC64 { "onHiCC64" };
const juce::Identifier onHiCC65 { "onHiCC65" };
const juce::Identifier onHiCC66 { "onHiCC66" };
const juce::Identifier onHiCC67 { "onHiCC67" };
const juce::Identifier onHiCC68 { "onHiCC68" };
const juce::Identifier onHiCC69 { "onHiCC69" };
const juce::Identifier onHiCC70 { "onHiCC70" };
const juce::Identifier onHiCC71 { "onHiCC71" };
const juce::Identifier onHiCC72 { "onHiCC72" };
const juce::Identifier onHiCC73 { "onHiCC73" };
const juce::Identifier onHiCC74 { "onHiCC74" };
const juce::Identifier onHiCC75 { "onHiCC75" };
const juce::Identifier onHiCC76 { "onHiCC76" };
const juce::Identifier onHiCC77 { "onHiCC77" };
const juce::Identifier onHiCC78 { "onHiCC78" };
const juce::Identifier onHiCC79 { "onHiCC79" };
const juce::Identifier onHiCC80 { "onHiCC80" };
const juce::Identifier onHiCC81 { "onHiCC81" };
const juce::Identifier onHiCC82 { "onHiCC82" };
const juce::Identifier onHiCC83 { "onHiCC83" };
const juce::Identifier onHiCC84 { "onHiCC84" };
const juce::Identifier onHiCC85 { "onHiCC85" };
const juce::Identifier onHiCC86 { "onHiCC86" };
const juce::Identifier onHiCC87 { "onHiCC87" };
const juce::Identifier onHiCC88 { "onHiCC88" };
const juce::Identifier onHiCC89 { "onHiCC89" };
const juce::Identifier onHiCC90 { "onHiCC90" };
const juce::Identifier onHiCC91 { "onHiCC91" };
const juce::Identifier onHiCC92 { "onHiCC92" };
const juce::Identifier onHiCC93 { "onHiCC93" };
const juce::Identifier onHiCC94 { "onHiCC94" };
const juce::Identifier onHiCC95 { "onHiCC95" };
const juce::Identifier onHiCC96 { "onHiCC96" };
const juce::Identifier onHiCC97 { "onHiCC97" };
const juce::Identifier onHiCC98 { "onHiCC98" };
const juce::Identifier onHiCC99 { "onHiCC99" };
const juce::Identifier onHiCC100 { "onHiCC100" };
const juce::Identifier onHiCC101 { "onHiCC101" };
const juce::Identifier onHiCC102 { "onHiCC102" };
const juce::Identifier onHiCC103 { "onHiCC103" };
const juce::Identifier onHiCC104 { "onHiCC104" };
const juce::Identifier onHiCC105 { "onHiCC105" };
const juce::Identifier onHiCC106 { "onHiCC106" };
const juce::Identifier onHiCC107 { "onHiCC107" };
const juce::Identifier onHiCC108 { "onHiCC108" };
const juce::Identifier onHiCC109 { "onHiCC109" };
const juce::Identifier onHiCC110 { "onHiCC110" };
const juce::Identifier onHiCC111 { "onHiCC111" };
const juce::Identifier onHiCC112 { "onHiCC112" };
const juce::Identifier onHiCC113 { "onHiCC113" };
const juce::Identifier onHiCC114 { "onHiCC114" };
const juce::Identifier onHiCC115 { "onHiCC115" };
const juce::Identifier onHiCC116 { "onHiCC116" };
const juce::Identifier onHiCC117 { "onHiCC117" };
const juce::Identifier onHiCC118 { "onHiCC118" };
const juce::Identifier onHiCC119 { "onHiCC119" };
const juce::Identifier onHiCC120 { "onHiCC120" };
const juce::Identifier onHiCC121 { "onHiCC121" };
const juce::Identifier onHiCC122 { "onHiCC122" };
const juce::Identifier onHiCC123 { "onHiCC123" };
const juce::Identifier onHiCC124 { "onHiCC124" };
const juce::Identifier onHiCC125 { "onHiCC125" };
const juce::Identifier onHiCC126 { "onHiCC126" };
const juce::Identifier onHiCC127 { "onHiCC127" };
// The plain families start with a small l or h, whereas the ones above have a capital after "on".
// A case-sensitive search for "loCC7" skips onLoCC7, but one that ignores case finds it. It also
// finds loCC70 to loCC79, because the numbers have no fixed width.
const juce::Identifier loCC0 { "loCC0" };
const juce::Identifier loCC1 { "loCC1" };
const juce::Identifier loCC2 { "loCC2" };
const juce::Identifier loCC3 { "loCC3" };
const juce::Identifier loCC4 { "loCC4" };
const juce::Identifier loCC5 { "loCC5" };
const juce::Identifier loCC6 { "loCC6" };
const juce::Identifier loCC7 { "loCC7" };
const juce::Identifier loCC8 { "loCC8" };
const juce::Identifier loCC9 { "loCC9" };
const juce::Identifier loCC10 { "loCC10" };
const juce::Identifier loCC11 { "loCC11" };
const juce::Identifier loCC12 { "loCC12" };
const juce::Identifier loCC13 { "loCC13" };
const juce::Identifier loCC14 { "loCC14" };
const juce::Identifier loCC15 { "loCC15" };
const juce::Identifier loCC16 { "loCC16" };
const juce::Identifier loCC17 { "loCC17" };
const juce::Identifier loCC18 { "loCC18" };
const juce::Identifier loCC19 { "loCC19" };
const juce::Identifier loCC20 { "loCC20" };
const juce::Identifier loCC21 { "loCC21" };
const juce::Identifier loCC22 { "loCC22" };
const juce::Identifier loCC23 { "loCC23" };
const juce::Identifier loCC24 { "loCC24" };
const juce::Identifier loCC25 { "loCC25" };
const juce::Identifier loCC26 { "loCC26" };
const juce::Identifier loCC27 { "loCC27" };
const juce::Identifier loCC28 { "loCC28" };
const juce::Identifier loCC29 { "loCC29" };
const juce::Identifier loCC30 { "loCC30" };
const juce::Identifier loCC31 { "loCC31" };
const juce::Identifier loCC32 { "loCC32" };
const juce::Identifier loCC33 { "loCC33" };
const juce::Identifier loCC34 { "loCC34" };
const juce::Identifier loCC35 { "loCC35" };
const juce::Identifier loCC36 { "loCC36" };
const juce::Identifier loCC37 { "loCC37" };
const juce::Identifier loCC38 { "loCC38" };
const juce::Identifier loCC39 { "loCC39" };
const juce::Identifier loCC40 { "loCC40" };
const juce::Identifier loCC41 { "loCC41" };
const juce::Identifier loCC42 { "loCC42" };
const juce::Identifier loCC43 { "loCC43" };
const juce::Identifier loCC44 { "loCC44" };
const juce::Identifier loCC45 { "loCC45" };
const juce::Identifier loCC46 { "loCC46" };
const juce::Identifier loCC47 { "loCC47" };
const juce::Identifier loCC48 { "loCC48" };
const juce::Identifier loCC49 { "loCC49" };
const juce::Identifier loCC50 { "loCC50" };
const juce::Identifier loCC51 { "loCC51" };
const juce::Identifier loCC52 { "loCC52" };
const juce::Identifier loCC53 { "loCC53" };
const juce::Identifier loCC54 { "loCC54" };
const juce::Identifier loCC55 { "loCC55" };
const juce::Identifier loCC56 { "loCC56" };
const juce::Identifier loCC57 { "loCC57" };
const juce::Identifier loCC58 { "loCC58" };
const juce::Identifier loCC59 { "loCC59" };
const juce::Identifier loCC60 { "loCC60" };
const juce::Identifier loCC61 { "loCC61" };
const juce::Identifier loCC62 { "loCC62" };
const juce::Identifier loCC63 { "loCC63" };
const juce::Identifier loCC64 { "loCC64" };
const juce::Identifier loCC65 { "loCC65" };
const juce::Identifier loCC66 { "loCC66" };
const juce::Identifier loCC67 { "loCC67" };
const juce::Identifier loCC68 { "loCC68" };
const juce::Identifier loCC69 { "loCC69" };
const juce::Identifier loCC70 { "loCC70" };
const juce::Identifier loCC71 { "loCC71" };
const juce::Identifier loCC72 { "loCC72" };
const juce::Identifier loCC73 { "loCC73" };
const juce::Identifier loCC74 { "loCC74" };
const juce::Identifier loCC75 { "loCC75" };
const juce::Identifier loCC76 { "loCC76" };
const juce::Identifier loCC77 { "loCC77" };
const juce::Identifier loCC78 { "loCC78" };
const juce::Identifier loCC79 { "loCC79" };
const juce::Identifier loCC80 { "loCC80" };
const juce::Identifier loCC81 { "loCC81" };
const juce::Identifier loCC82 { "loCC82" };
const juce::Identifier loCC83 { "loCC83" };
const juce::Identifier loCC84 { "loCC84" };
const juce::Identifier loCC85 { "loCC85" };
const juce::Identifier loCC86 { "loCC86" };
const juce::Identifier loCC87 { "loCC87" };
const juce::Identifier loCC88 { "loCC88" };
const juce::Identifier loCC89 { "loCC89" };
const juce::Identifier loCC90 { "loCC90" };
const juce::Identifier loCC91 { "loCC91" };
const juce::Identifier loCC92 { "loCC92" };
const juce::Identifier loCC93 { "loCC93" };
const juce::Identifier loCC94 { "loCC94" };
const juce::Identifier loCC95 { "loCC95" };
const juce::Identifier loCC96 { "loCC96" };
const juce::Identifier loCC97 { "loCC97" };
const juce::Identifier loCC98 { "loCC98" };
const juce::Identifier loCC99 { "loCC99" };
const juce::Identifier loCC100 { "loCC100" };
const juce::Identifier loCC101 { "loCC101" };
const juce::Identifier loCC102 { "loCC102" };
const juce::Identifier loCC103 { "loCC103" };
const juce::Identifier loCC104 { "loCC104" };
const juce::Identifier loCC105 { "loCC105" };
const juce::Identifier loCC106 { "loCC106" };
const juce::Identifier loCC107 { "loCC107" };
const juce::Identifier loCC108 { "loCC108" };
const juce::Identifier loCC109 { "loCC109" };
const juce::Identifier loCC110 { "loCC110" };
const juce::Identifier loCC111 { "loCC111" };
const juce::Identifier loCC112 { "loCC112" };
const juce::Identifier loCC113 { "loCC113" };
const juce::Identifier loCC114 { "loCC114" };
const juce::Identifier loCC115 { "loCC115" };
const juce::Identifier loCC116 { "loCC116" };
const juce::Identifier loCC117 { "loCC117" };
const juce::Identifier loCC118 { "loCC118" };
const juce::Identifier loCC119 { "loCC119" };
const juce::Identifier loCC120 { "loCC120" };
const juce::Identifier loCC121 { "loCC121" };
const juce::Identifier loCC122 { "loCC122" };
const juce::Identifier loCC123 { "loCC123" };
const juce::Identifier loCC124 { "loCC124" };
const juce::Identifier loCC125 { "loCC125" };
const juce::Identifier loCC126 { "loCC126" };
const juce::Identifier loCC127 { "loCC127" };
// The fourth family has the same spacing: hiCC followed by n is at index 863 + n, 128 after its
// loCC partner and 256 after the onHiCC name with the same number. For controller 64 the four
// indexes are 543, 671, 799 and 927.
const juce::Identifier hiCC0 { "hiCC0" };
const juce::Identifier hiCC1 { "hiCC1" };
const juce::Identifier hiCC2 { "hiCC2" };
const juce::Identifier hiCC3 { "hiCC3" };
const juce::Identifier hiCC4 { "hiCC4" };
const juce::Identifier hiCC5 { "hiCC5" };
const juce::Identifier hiCC6 { "hiCC6" };
const juce::Identifier hiCC7 { "hiCC7" };
const juce::Identifier hiCC8 { "hiCC8" };
const juce::Identifier hiCC9 { "hiCC9" };
const juce::Identifier hiCC10 { "hiCC10" };
const juce::Identifier hiCC11 { "hiCC11" };
const juce::Identifier hiCC12 { "hiCC12" };
const juce::Identifier hiCC13 { "hiCC13" };
const juce::Identifier hiCC14 { "hiCC14" };
const juce::Identifier hiCC15 { "hiCC15" };
const juce::Identifier hiCC16 { "hiCC16" };
const juce::Identifier hiCC17 { "hiCC17" };
const juce::Identifier hiCC18 { "hiCC18" };
const juce::Identifier hiCC19 { "hiCC19" };
const juce::Identifier hiCC20 { "hiCC20" };
const juce::Identifier hiCC21 { "hiCC21" };
const juce::Identifier hiCC22 { "hiCC22" };
const juce::Identifier hiCC23 { "hiCC23" };
const juce::Identifier hiCC24 { "hiCC24" };
const juce::Identifier hiCC25 { "hiCC25" };
const juce::Identifier hiCC26 { "hiCC26" };
const juce::Identifier hiCC27 { "hiCC27" };
const juce::Identifier hiCC28 { "hiCC28" };
const juce::Identifier hiCC29 { "hiCC29" };
const juce::Identifier hiCC30 { "hiCC30" };
const juce::Identifier hiCC31 { "hiCC31" };
const juce::Identifier hiCC32 { "hiCC32" };
const juce::Identifier hiCC33 { "hiCC33" };
const juce::Identifier hiCC34 { "hiCC34" };
const juce::Identifier hiCC35 { "hiCC35" };
const juce::Identifier hiCC36 { "hiCC36" };
const juce::Identifier hiCC37 { "hiCC37" };
const juce::Identifier hiCC38 { "hiCC38" };
const juce::Identifier hiCC39 { "hiCC39" };
const juce::Identifier hiCC40 { "hiCC40" };
const juce::Identifier hiCC41 { "hiCC41" };
const juce::Identifier hiCC42 { "hiCC42" };
const juce::Identifier hiCC43 { "hiCC43" };
const juce::Identifier hiCC44 { "hiCC44" };
const juce::Identifier hiCC45 { "hiCC45" };
const juce::Identifier hiCC46 { "hiCC46" };
const juce::Identifier hiCC47 { "hiCC47" };
const juce::Identifier hiCC48 { "hiCC48" };
const juce::Identifier hiCC49 { "hiCC49" };
const juce::Identifier hiCC50 { "hiCC50" };
const juce::Identifier hiCC51 { "hiCC51" };
const juce::Identifier hiCC52 { "hiCC52" };
const juce::Identifier hiCC53 { "hiCC53" };
const juce::Identifier hiCC54 { "hiCC54" };
const juce::Identifier hiCC55 { "hiCC55" };
const juce::Identifier hiCC56 { "hiCC56" };
const juce::Identifier hiCC57 { "hiCC57" };
const juce::Identifier hiCC58 { "hiCC58" };
const juce::Identifier hiCC59 { "hiCC59" };
const juce::Identifier hiCC60 { "hiCC60" };
const juce::Identifier hiCC61 { "hiCC61" };
const juce::Identifier hiCC62 { "hiCC62" };
const juce::Identifier hiCC63 { "hiCC63" };
const juce::Identifier hiCC64 { "hiCC64" };
const juce::Identifier hiCC65 { "hiCC65" };
const juce::Identifier hiCC66 { "hiCC66" };
const juce::Identifier hiCC67 { "hiCC67" };
const juce::Identifier hiCC68 { "hiCC68" };
const juce::Identifier hiCC69 { "hiCC69" };
const juce::Identifier hiCC70 { "hiCC70" };
const juce::Identifier hiCC71 { "hiCC71" };
const juce::Identifier hiCC72 { "hiCC72" };
const juce::Identifier hiCC73 { "hiCC73" };
const juce::Identifier hiCC74 { "hiCC74" };
const juce::Identifier hiCC75 { "hiCC75" };
const juce::Identifier hiCC76 { "hiCC76" };
const juce::Identifier hiCC77 { "hiCC77" };
const juce::Identifier hiCC78 { "hiCC78" };
const juce::Identifier hiCC79 { "hiCC79" };
const juce::Identifier hiCC80 { "hiCC80" };
const juce::Identifier hiCC81 { "hiCC81" };
const juce::Identifier hiCC82 { "hiCC82" };
const juce::Identifier hiCC83 { "hiCC83" };
const juce::Identifier hiCC84 { "hiCC84" };
const juce::Identifier hiCC85 { "hiCC85" };
const juce::Identifier hiCC86 { "hiCC86" };
const juce::Identifier hiCC87 { "hiCC87" };
const juce::Identifier hiCC88 { "hiCC88" };
const juce::Identifier hiCC89 { "hiCC89" };
const juce::Identifier hiCC90 { "hiCC90" };
const juce::Identifier hiCC91 { "hiCC91" };
const juce::Identifier hiCC92 { "hiCC92" };
const juce::Identifier hiCC93 { "hiCC93" };
const juce::Identifier hiCC94 { "hiCC94" };
const juce::Identifier hiCC95 { "hiCC95" };
const juce::Identifier hiCC96 { "hiCC96" };
const juce::Identifier hiCC97 { "hiCC97" };
const juce::Identifier hiCC98 { "hiCC98" };
const juce::Identifier hiCC99 { "hiCC99" };
const juce::Identifier hiCC100 { "hiCC100" };
const juce::Identifier hiCC101 { "hiCC101" };
const juce::Identifier hiCC102 { "hiCC102" };
const juce::Identifier hiCC103 { "hiCC103" };
const juce::Identifier hiCC104 { "hiCC104" };
const juce::Identifier hiCC105 { "hiCC105" };
const juce::Identifier hiCC106 { "hiCC106" };
const juce::Identifier hiCC107 { "hiCC107" };
const juce::Identifier hiCC108 { "hiCC108" };
const juce::Identifier hiCC109 { "hiCC109" };
const juce::Identifier hiCC110 { "hiCC110" };
const juce::Identifier hiCC111 { "hiCC111" };
const juce::Identifier hiCC112 { "hiCC112" };
const juce::Identifier hiCC113 { "hiCC113" };
const juce::Identifier hiCC114 { "hiCC114" };
const juce::Identifier hiCC115 { "hiCC115" };
const juce::Identifier hiCC116 { "hiCC116" };
const juce::Identifier hiCC117 { "hiCC117" };
const juce::Identifier hiCC118 { "hiCC118" };
const juce::Identifier hiCC119 { "hiCC119" };
const juce::Identifier hiCC120 { "hiCC120" };
const juce::Identifier hiCC121 { "hiCC121" };
const juce::Identifier hiCC122 { "hiCC122" };
const juce::Identifier hiCC123 { "hiCC123" };
const juce::Identifier hiCC124 { "hiCC124" };
const juce::Identifier hiCC125 { "hiCC125" };
const juce::Identifier hiCC126 { "hiCC126" };
// With this entry the 4 * 128 = 512 controller names are complete, at indexes 479 to 990. They
// make up about half of getAllIds(), which matters to code that scans the list from front to back
// for each lookup.
const juce::Identifier hiCC127 { "hiCC127" };

// Store JSON
const juce::Identifier message { "message" };
// In Objective-C++ sources id is also the name of a built-in type. A using directive for this
// namespace would make the plain word ambiguous there, so such a source has to write VLIds::id.
const juce::Identifier id { "id" };
const juce::Identifier price { "price" };
// Names of several words in this section are joined by underscores, and here the underscore really
// is in the text, unlike in labeled_knob, where it stands for a hyphen. Changing them to the
// mixed-case style used elsewhere would alter the key and no longer match the same data. price is
// a separate key.
const juce::Identifier price_raw { "price_raw" };
const juce::Identifier title { "title" };
// Easily confused with purchases at the end of this section: the two differ in the last letter
// only, and both are valid ids of the same type.
const juce::Identifier purchased { "purchased" };
const juce::Identifier thumbnail { "thumbnail" };
const juce::Identifier url { "url" };
const juce::Identifier short_description { "short_description" };
// short_description and long_description have no bare "description" beside them. Code that looks
// for either one has to name it in full, and falling back from one to the other is up to the
// caller.
const juce::Identifier long_description { "long_description" };
const juce::Identifier publisher_name { "publisher_name" };
const juce::Identifier publisher_id { "publisher_id" };
const juce::Identifier release_date { "release_date" };
const juce::Identifier products { "products" };
const juce::Identifier errors { "errors" };
const juce::Identifier version { "version" };
const juce::Identifier installation_directory { "installation_directory" };
const juce::Identifier preserve_archive_hierarchy { "preserve_archive_hierarchy" };
const juce::Identifier sort_order { "sort_order" };
const juce::Identifier purchases { "purchases" };

// Buses
const juce::Identifier buses { "buses" };
// The singular of buses. busVolume and busIndex are ids of their own, the latter defined with the
// bindings.
const juce::Identifier bus { "bus" };
const juce::Identifier busVolume { "busVolume" };
// The eight targets come first and the eight volumes after them, not in pairs. Output n has its
// target at index 1013 + n of the list and its volume at 1021 + n, so the two are 8 apart: for
// output 3 they are at 1016 and 1024. The numbers count from 1.
const juce::Identifier output1Target { "output1Target" };
const juce::Identifier output2Target { "output2Target" };
const juce::Identifier output3Target { "output3Target" };
const juce::Identifier output4Target { "output4Target" };
const juce::Identifier output5Target { "output5Target" };
const juce::Identifier output6Target { "output6Target" };
const juce::Identifier output7Target { "output7Target" };
const juce::Identifier output8Target { "output8Target" };
const juce::Identifier output1Volume { "output1Volume" };
const juce::Identifier output2Volume { "output2Volume" };
const juce::Identifier output3Volume { "output3Volume" };
const juce::Identifier output4Volume { "output4Volume" };
const juce::Identifier output5Volume { "output5Volume" };
const juce::Identifier output6Volume { "output6Volume" };
const juce::Identifier output7Volume { "output7Volume" };
// The last constant, at index 1029. A ninth output would need both a target and a volume, each
// defined in its own block and listed in the same place in getAllIds(), which would shift the
// volumes by one.
const juce::Identifier output8Volume { "output8Volume" };

// Turns a zero-based position into a partial's id: element 0 is harmonicPartial1Level and element
// 63 is harmonicPartial64Level, so partial n is at n - 1. The elements are copies made during
// static initialisation, so this must stay below the constants it reads. A 65th entry would not
// compile, but a missing one would: the tail would be filled with null Identifiers, and a gap in
// the middle would shift all later partials.
const std::array<juce::Identifier, 64> harmonicPartialLevelIds {
    harmonicPartial1Level,
    harmonicPartial2Level,
    harmonicPartial3Level,
    harmonicPartial4Level,
    harmonicPartial5Level,
    harmonicPartial6Level,
    harmonicPartial7Level,
    harmonicPartial8Level,
    harmonicPartial9Level,
    harmonicPartial10Level,
    harmonicPartial11Level,
    harmonicPartial12Level,
    harmonicPartial13Level,
    harmonicPartial14Level,
    harmonicPartial15Level,
    harmonicPartial16Level,
    harmonicPartial17Level,
    harmonicPartial18Level,
    harmonicPartial19Level,
    harmonicPartial20Level,
    harmonicPartial21Level,
    harmonicPartial22Level,
    harmonicPartial23Level,
    harmonicPartial24Level,
    harmonicPartial25Level,
    harmonicPartial26Level,
    harmonicPartial27Level,
    harmonicPartial28Level,
    harmonicPartial29Level,
    harmonicPartial30Level,
    harmonicPartial31Level,
    harmonicPartial32Level,
    harmonicPartial33Level,
    harmonicPartial34Level,
    harmonicPartial35Level,
    harmonicPartial36Level,
    harmonicPartial37Level,
    harmonicPartial38Level,
    harmonicPartial39Level,
    harmonicPartial40Level,
    harmonicPartial41Level,
    harmonicPartial42Level,
    harmonicPartial43Level,
    harmonicPartial44Level,
    harmonicPartial45Level,
    harmonicPartial46Level,
    harmonicPartial47Level,
    harmonicPartial48Level,
    harmonicPartial49Level,
    harmonicPartial50Level,
    harmonicPartial51Level,
    harmonicPartial52Level,
    harmonicPartial53Level,
    harmonicPartial54Level,
    harmonicPartial55Level,
    harmonicPartial56Level,
    harmonicPartial57Level,
    harmonicPartial58Level,
    harmonicPartial59Level,
    harmonicPartial60Level,
    harmonicPartial61Level,
    harmonicPartial62Level,
    harmonicPartial63Level,
    harmonicPartial64Level
};

// Returns the complete vocabulary in order of definition. The entries are copies of the constants,
// so the first call must come after those have been constructed. A static initialiser in another
// source file has no guaranteed order relative to this one and must not call it, because the list
// is filled only once and would be built from objects that do not exist yet.
const juce::Array<juce::Identifier>& getAllIds()
{
    // Being a local static, the list is filled on the first call and kept until the program ends;
    // C++ makes that first fill happen once even if several threads arrive together. Entries are
    // written by hand, so an id left out here compiles and is merely absent from the result, while
    // one entered twice appears twice. The order has to be kept in step with the definitions, from
    // _samplePath at 0 to output8Volume at 1029.
    static const juce::Array<juce::Identifier> all {
        _samplePath,
        _presetName,
        _libraryUrl,
        _libraryCanonicalUrl,
        _libraryBookmark,
        _mpeTimbreSensitivity,
        _mpeTimbreMin,
        _mpeTimbreMax,
        _mpePressureSensitivity,
        _mpePressureMin,
        _mpePressureMax,
        _sampleLibraryId,
        _tuningA69Frequency,
        _tuningSclFile,
        _tuningKbmFile,
        tuningSclFile,
        tuningKbmFile,
        _velocityPreprocessorOutLow,
        _velocityPreprocessorOutHigh,
        _velocityPreprocessorDrive,
        _velocityPreprocessorCompression,
        _velocityPreprocessorRandom,
        samplePath,
        presetName,
        libraryUrl,
        libraryCanonicalUrl,
        libraryBookmark,
        ui,
        disabledOpacity,
        coverArt,
        currentFrame,
        bgColor,
        bgMode,
        bgImage,
        clickImage,
        defeatSnapWithShift,
        hoverImage,
        layoutMode,
        mainImage,
        snapMode,
        snapStopPoints,
        tab,
        button,
        image,
        rectangle,
        line,
        multiFrameImage,
        sourceFormat,
        frameRate,
        numFrames,
        label,
        control,
        labeled_knob,
        labeledKnob,
        customSkinImage,
        customSkinNumFrames,
        customSkinImageOrientation,
        defaultValue,
        valueType,
        text,
        width,
        height,
        x,
        y,
        x1,
        y1,
        x2,
        y2,
        value,
        minValue,
        menu,
        maxValue,
        mouseDragSensitivity,
        parameterName,
        aspectRatioMode,
        option,
        opacity,
        orientation,
        state,
        textSize,
        style,
        tooltip,
        textColor,
        backgroundColor,
        highlightedTextColor,
        highlightedBackgroundColor,
        vAlign,
        hAlign,
        showLabel,
        trackForegroundColor,
        trackBackgroundColor,
        visible,
        keyboard,
        color,
        enabled,
        eventType,
        _uid,
        _index,
        xValue,
        yValue,
        borderColor,
        outlineColor,
        fillColor,
        lineColor,
        lineThickness,
        borderThickness,
        markerFillColor,
        markerOutlineColor,
        markerDiameter,
        binding,
        bindingIndex,
        busIndex,
        colorIndex,
        controlIndex,
        effectIndex,
        fallingSmoothingTime,
        groupIndex,
        identifier,
        parameter,
        translationType,
        midiElementIndex,
        modAmount,
        modBehavior,
        modulatorIndex,
        mode,
        noteIndex,
        noteSequences,
        length,
        sequence,
        position,
        risingSmoothingTime,
        rate,
        type,
        seed,
        seqIndex,
        seqLoopMode,
        seqFollowGlobalTempo,
        seqPlaybackRate,
        seqPlayerIdentifier,
        seqTranspose,
        seqTransposeWithRootNote,
        seqTriggerBehavior,
        seqTrackMidiInputVelocity,
        stateIndex,
        translation,
        translationOutputMin,
        translationOutputMax,
        translationTable,
        translationValue,
        tag,
        factor,
        translationReversed,
        triggerOnLoad,
        xyPad,
        oscilloscope,
        waveColor,
        showCenterLine,
        tags,
        effectTags,
        modulatorTags,
        groupTags,
        controlTags,
        polyphony,
        effects,
        effect,
        damping,
        drive,
        irFile,
        mix,
        modDepth,
        modRate,
        wetLevel,
        delayTime,
        delayTimeFormat,
        stereoOffset,
        threshold,
        feedback,
        frequency,
        frequencyFormat,
        gain,
        q,
        resonance,
        centerFrequency,
        outputLevel,
        roomSize,
        level,
        shape,
        driveBoost,
        highQuality,
        pitchShift,
        algorithm,
        dryWet,
        bitDepth,
        sampleRateReduction,
        cc,
        channel,
        midi,
        note,
        number,
        swallowNotes,
        velocity,
        modulators,
        envelope,
        lfo,
        random,
        scope,
        unknown,
        midiCC,
        midiVelocity,
        mpePressure,
        mpeTimbre,
        groups,
        name,
        globalPan,
        globalTuning,
        pitchBendRange,
        group,
        groupPan,
        groupTuning,
        modVolume,
        _groupIndex,
        sample,
        oscillator,
        waveform,
        pluckType,
        wavetableFile,
        snapshotFile,
        wavetableFrameSize,
        wavetablePosition,
        numPartials,
        harmonicTilt,
        harmonicOddEvenBalance,
        harmonicNormalization,
        formantPreset,
        formant1Freq,
        formant1Bw,
        formant2Freq,
        formant2Bw,
        formant3Freq,
        formant3Bw,
        harmonicPartial1Level,
        harmonicPartial2Level,
        harmonicPartial3Level,
        harmonicPartial4Level,
        harmonicPartial5Level,
        harmonicPartial6Level,
        harmonicPartial7Level,
        harmonicPartial8Level,
        harmonicPartial9Level,
        harmonicPartial10Level,
        harmonicPartial11Level,
        harmonicPartial12Level,
        harmonicPartial13Level,
        harmonicPartial14Level,
        harmonicPartial15Level,
        harmonicPartial16Level,
        harmonicPartial17Level,
        harmonicPartial18Level,
        harmonicPartial19Level,
        harmonicPartial20Level,
        harmonicPartial21Level,
        harmonicPartial22Level,
        harmonicPartial23Level,
        harmonicPartial24Level,
        harmonicPartial25Level,
        harmonicPartial26Level,
        harmonicPartial27Level,
        harmonicPartial28Level,
        harmonicPartial29Level,
        harmonicPartial30Level,
        harmonicPartial31Level,
        harmonicPartial32Level,
        harmonicPartial33Level,
        harmonicPartial34Level,
        harmonicPartial35Level,
        harmonicPartial36Level,
        harmonicPartial37Level,
        harmonicPartial38Level,
        harmonicPartial39Level,
        harmonicPartial40Level,
        harmonicPartial41Level,
        harmonicPartial42Level,
        harmonicPartial43Level,
        harmonicPartial44Level,
        harmonicPartial45Level,
        harmonicPartial46Level,
        harmonicPartial47Level,
        harmonicPartial48Level,
        harmonicPartial49Level,
        harmonicPartial50Level,
        harmonicPartial51Level,
        harmonicPartial52Level,
        harmonicPartial53Level,
        harmonicPartial54Level,
        harmonicPartial55Level,
        harmonicPartial56Level,
        harmonicPartial57Level,
        harmonicPartial58Level,
        harmonicPartial59Level,
        harmonicPartial60Level,
        harmonicPartial61Level,
        harmonicPartial62Level,
        harmonicPartial63Level,
        harmonicPartial64Level,
        fmAlgorithm,
        fmOp1Ratio,
        fmOp2Ratio,
        fmOp3Ratio,
        fmOp4Ratio,
        fmOp5Ratio,
        fmOp6Ratio,
        fmOp1Mode,
        fmOp2Mode,
        fmOp3Mode,
        fmOp4Mode,
        fmOp5Mode,
        fmOp6Mode,
        fmOp1FixedFreq,
        fmOp2FixedFreq,
        fmOp3FixedFreq,
        fmOp4FixedFreq,
        fmOp5FixedFreq,
        fmOp6FixedFreq,
        fmOp1Level,
        fmOp2Level,
        fmOp3Level,
        fmOp4Level,
        fmOp5Level,
        fmOp6Level,
        fmOp1Feedback,
        fmOp2Feedback,
        fmOp3Feedback,
        fmOp4Feedback,
        fmOp5Feedback,
        fmOp6Feedback,
        fmFeedback,
        fmOp1Attack,
        fmOp2Attack,
        fmOp3Attack,
        fmOp4Attack,
        fmOp5Attack,
        fmOp6Attack,
        fmOp1Decay,
        fmOp2Decay,
        fmOp3Decay,
        fmOp4Decay,
        fmOp5Decay,
        fmOp6Decay,
        fmOp1Sustain,
        fmOp2Sustain,
        fmOp3Sustain,
        fmOp4Sustain,
        fmOp5Sustain,
        fmOp6Sustain,
        fmOp1Release,
        fmOp2Release,
        fmOp3Release,
        fmOp4Release,
        fmOp5Release,
        fmOp6Release,
        fmOp1EgType,
        fmOp2EgType,
        fmOp3EgType,
        fmOp4EgType,
        fmOp5EgType,
        fmOp6EgType,
        fmOp1EgRate1,
        fmOp1EgRate2,
        fmOp1EgRate3,
        fmOp1EgRate4,
        fmOp2EgRate1,
        fmOp2EgRate2,
        fmOp2EgRate3,
        fmOp2EgRate4,
        fmOp3EgRate1,
        fmOp3EgRate2,
        fmOp3EgRate3,
        fmOp3EgRate4,
        fmOp4EgRate1,
        fmOp4EgRate2,
        fmOp4EgRate3,
        fmOp4EgRate4,
        fmOp5EgRate1,
        fmOp5EgRate2,
        fmOp5EgRate3,
        fmOp5EgRate4,
        fmOp6EgRate1,
        fmOp6EgRate2,
        fmOp6EgRate3,
        fmOp6EgRate4,
        fmOp1EgLevel1,
        fmOp1EgLevel2,
        fmOp1EgLevel3,
        fmOp1EgLevel4,
        fmOp2EgLevel1,
        fmOp2EgLevel2,
        fmOp2EgLevel3,
        fmOp2EgLevel4,
        fmOp3EgLevel1,
        fmOp3EgLevel2,
        fmOp3EgLevel3,
        fmOp3EgLevel4,
        fmOp4EgLevel1,
        fmOp4EgLevel2,
        fmOp4EgLevel3,
        fmOp4EgLevel4,
        fmOp5EgLevel1,
        fmOp5EgLevel2,
        fmOp5EgLevel3,
        fmOp5EgLevel4,
        fmOp6EgLevel1,
        fmOp6EgLevel2,
        fmOp6EgLevel3,
        fmOp6EgLevel4,
        fmOp1VelocitySensitivity,
        fmOp2VelocitySensitivity,
        fmOp3VelocitySensitivity,
        fmOp4VelocitySensitivity,
        fmOp5VelocitySensitivity,
        fmOp6VelocitySensitivity,
        fmOp1Detune,
        fmOp2Detune,
        fmOp3Detune,
        fmOp4Detune,
        fmOp5Detune,
        fmOp6Detune,
        randomPhase,
        wavetableFrameInterpolation,
        ampVelTrack,
        attack,
        attackCurve,
        decay,
        decayCurve,
        delay,
        delayUnit,
        levelUnit,
        retriggerEnabled,
        retriggerInterval,
        retriggerIntervalUnit,
        end,
        ampEnvEnabled,
        glideMode,
        glideTime,
        loopDuringRelease,
        hiNote,
        hiVel,
        legatoInterval,
        loNote,
        loopCrossfadeMode,
        loopEnabled,
        loopCrossfade,
        loopStart,
        loopEnd,
        loVel,
        path,
        pan,
        pitchKeyTrack,
        playbackMode,
        previousNote,
        previousNotes,
        release,
        releaseCurve,
        releaseTriggerDecay,
        rootNote,
        seqMode,
        seqLength,
        seqPosition,
        silencedByTags,
        silencingDecay,
        silencingMode,
        start,
        sustain,
        trigger,
        tuning,
        volume,
        _fileLength,
        _fileLoopStart,
        _fileLoopEnd,
        _fileSampleRate,
        onLoCC0,
        onLoCC1,
        onLoCC2,
        onLoCC3,
        onLoCC4,
        onLoCC5,
        onLoCC6,
        onLoCC7,
        onLoCC8,
        onLoCC9,
        onLoCC10,
        onLoCC11,
        onLoCC12,
        onLoCC13,
        onLoCC14,
        onLoCC15,
        onLoCC16,
        onLoCC17,
        onLoCC18,
        onLoCC19,
        onLoCC20,
        onLoCC21,
        onLoCC22,
        onLoCC23,
        onLoCC24,
        onLoCC25,
        onLoCC26,
        onLoCC27,
        onLoCC28,
        onLoCC29,
        onLoCC30,
        onLoCC31,
        onLoCC32,
        onLoCC33,
        onLoCC34,
        onLoCC35,
        onLoCC36,
        onLoCC37,
        onLoCC38,
        onLoCC39,
        onLoCC40,
        onLoCC41,
        onLoCC42,
        onLoCC43,
        onLoCC44,
        onLoCC45,
        onLoCC46,
        onLoCC47,
        onLoCC48,
        onLoCC49,
        onLoCC50,
        onLoCC51,
        onLoCC52,
        onLoCC53,
        onLoCC54,
        onLoCC55,
        onLoCC56,
        onLoCC57,
        onLoCC58,
        onLoCC59,
        onLoCC60,
        onLoCC61,
        onLoCC62,
        onLoCC63,
        onLoCC64,
        onLoCC65,
        onLoCC66,
        onLoCC67,
        onLoCC68,
        onLoCC69,
        onLoCC70,
        onLoCC71,
        onLoCC72,
        onLoCC73,
        onLoCC74,
        onLoCC75,
        onLoCC76,
        onLoCC77,
        onLoCC78,
        onLoCC79,
        onLoCC80,
        onLoCC81,
        onLoCC82,
        onLoCC83,
        onLoCC84,
        onLoCC85,
        onLoCC86,
        onLoCC87,
        onLoCC88,
        onLoCC89,
        onLoCC90,
        onLoCC91,
        onLoCC92,
        onLoCC93,
        onLoCC94,
        onLoCC95,
        onLoCC96,
        onLoCC97,
        onLoCC98,
        onLoCC99,
        onLoCC100,
        onLoCC101,
        onLoCC102,
        onLoCC103,
        onLoCC104,
        onLoCC105,
        onLoCC106,
        onLoCC107,
        onLoCC108,
        onLoCC109,
        onLoCC110,
        onLoCC111,
        onLoCC112,
        onLoCC113,
        onLoCC114,
        onLoCC115,
        onLoCC116,
        onLoCC117,
        onLoCC118,
        onLoCC119,
        onLoCC120,
        onLoCC121,
        onLoCC122,
        onLoCC123,
        onLoCC124,
        onLoCC125,
        onLoCC126,
        onLoCC127,
        onHiCC0,
        onHiCC1,
        onHiCC2,
        onHiCC3,
        onHiCC4,
        onHiCC5,
        onHiCC6,
        onHiCC7,
        onHiCC8,
        onHiCC9,
        onHiCC10,
        onHiCC11,
        onHiCC12,
        onHiCC13,
        onHiCC14,
        onHiCC15,
        onHiCC16,
        onHiCC17,
        onHiCC18,
        onHiCC19,
        onHiCC20,
        onHiCC21,
        onHiCC22,
        onHiCC23,
        onHiCC24,
        onHiCC25,
        onHiCC26,
        onHiCC27,
        onHiCC28,
        onHiCC29,
        onHiCC30,
        onHiCC31,
        onHiCC32,
        onHiCC33,
        onHiCC34,
        onHiCC35,
        onHiCC36,
        onHiCC37,
        onHiCC38,
        onHiCC39,
        onHiCC40,
        onHiCC41,
        onHiCC42,
        onHiCC43,
        onHiCC44,
        onHiCC45,
        onHiCC46,
        onHiCC47,
        onHiCC48,
        onHiCC49,
        onHiCC50,
        onHiCC51,
        onHiCC52,
        onHiCC53,
        onHiCC54,
        onHiCC55,
        onHiCC56,
        onHiCC57,
        onHiCC58,
        onHiCC59,
        onHiCC60,
        onHiCC61,
        onHiCC62,
        onHiCC63,
        onHiCC64,
        onHiCC65,
        onHiCC66,
        onHiCC67,
        onHiCC68,
        onHiCC69,
        onHiCC70,
        onHiCC71,
        onHiCC72,
        onHiCC73,
        onHiCC74,
        onHiCC75,
        onHiCC76,
        onHiCC77,
        onHiCC78,
        onHiCC79,
        onHiCC80,
        onHiCC81,
        onHiCC82,
        onHiCC83,
        onHiCC84,
        onHiCC85,
        onHiCC86,
        onHiCC87,
        onHiCC88,
        onHiCC89,
        onHiCC90,
        onHiCC91,
        onHiCC92,
        onHiCC93,
        onHiCC94,
        onHiCC95,
        onHiCC96,
        onHiCC97,
        onHiCC98,
        onHiCC99,
        onHiCC100,
        onHiCC101,
        onHiCC102,
        onHiCC103,
        onHiCC104,
        onHiCC105,
        onHiCC106,
        onHiCC107,
        onHiCC108,
        onHiCC109,
        onHiCC110,
        onHiCC111,
        onHiCC112,
        onHiCC113,
        onHiCC114,
        onHiCC115,
        onHiCC116,
        onHiCC117,
        onHiCC118,
        onHiCC119,
        onHiCC120,
        onHiCC121,
        onHiCC122,
        onHiCC123,
        onHiCC124,
        onHiCC125,
        onHiCC126,
        onHiCC127,
        loCC0,
        loCC1,
        loCC2,
        loCC3,
        loCC4,
        loCC5,
        loCC6,
        loCC7,
        loCC8,
        loCC9,
        loCC10,
        loCC11,
        loCC12,
        loCC13,
        loCC14,
        loCC15,
        loCC16,
        loCC17,
        loCC18,
        loCC19,
        loCC20,
        loCC21,
        loCC22,
        loCC23,
        loCC24,
        loCC25,
        loCC26,
        loCC27,
        loCC28,
        loCC29,
        loCC30,
        loCC31,
        loCC32,
        loCC33,
        loCC34,
        loCC35,
        loCC36,
        loCC37,
        loCC38,
        loCC39,
        loCC40,
        loCC41,
        loCC42,
        loCC43,
        loCC44,
        loCC45,
        loCC46,
        loCC47,
        loCC48,
        loCC49,
        loCC50,
        loCC51,
        loCC52,
        loCC53,
        loCC54,
        loCC55,
        loCC56,
        loCC57,
        loCC58,
        loCC59,
        loCC60,
        loCC61,
        loCC62,
        loCC63,
        loCC64,
        loCC65,
        loCC66,
        loCC67,
        loCC68,
        loCC69,
        loCC70,
        loCC71,
        loCC72,
        loCC73,
        loCC74,
        loCC75,
        loCC76,
        loCC77,
        loCC78,
        loCC79,
        loCC80,
        loCC81,
        loCC82,
        loCC83,
        loCC84,
        loCC85,
        loCC86,
        loCC87,
        loCC88,
        loCC89,
        loCC90,
        loCC91,
        loCC92,
        loCC93,
        loCC94,
        loCC95,
        loCC96,
        loCC97,
        loCC98,
        loCC99,
        loCC100,
        loCC101,
        loCC102,
        loCC103,
        loCC104,
        loCC105,
        loCC106,
        loCC107,
        loCC108,
        loCC109,
        loCC110,
        loCC111,
        loCC112,
        loCC113,
        loCC114,
        loCC115,
        loCC116,
        loCC117,
        loCC118,
        loCC119,
        loCC120,
        loCC121,
        loCC122,
        loCC123,
        loCC124,
        loCC125,
        loCC126,
        loCC127,
        hiCC0,
        hiCC1,
        hiCC2,
        hiCC3,
        hiCC4,
        hiCC5,
        hiCC6,
        hiCC7,
        hiCC8,
        hiCC9,
        hiCC10,
        hiCC11,
        hiCC12,
        hiCC13,
        hiCC14,
        hiCC15,
        hiCC16,
        hiCC17,
        hiCC18,
        hiCC19,
        hiCC20,
        hiCC21,
        hiCC22,
        hiCC23,
        hiCC24,
        hiCC25,
        hiCC26,
        hiCC27,
        hiCC28,
        hiCC29,
        hiCC30,
        hiCC31,
        hiCC32,
        hiCC33,
        hiCC34,
        hiCC35,
        hiCC36,
        hiCC37,
        hiCC38,
        hiCC39,
        hiCC40,
        hiCC41,
        hiCC42,
        hiCC43,
        hiCC44,
        hiCC45,
        hiCC46,
        hiCC47,
        hiCC48,
        hiCC49,
        hiCC50,
        hiCC51,
        hiCC52,
        hiCC53,
        hiCC54,
        hiCC55,
        hiCC56,
        hiCC57,
        hiCC58,
        hiCC59,
        hiCC60,
        hiCC61,
        hiCC62,
        hiCC63,
        hiCC64,
        hiCC65,
        hiCC66,
        hiCC67,
        hiCC68,
        hiCC69,
        hiCC70,
        hiCC71,
        hiCC72,
        hiCC73,
        hiCC74,
        hiCC75,
        hiCC76,
        hiCC77,
        hiCC78,
        hiCC79,
        hiCC80,
        hiCC81,
        hiCC82,
        hiCC83,
        hiCC84,
        hiCC85,
        hiCC86,
        hiCC87,
        hiCC88,
        hiCC89,
        hiCC90,
        hiCC91,
        hiCC92,
        hiCC93,
        hiCC94,
        hiCC95,
        hiCC96,
        hiCC97,
        hiCC98,
        hiCC99,
        hiCC100,
        hiCC101,
        hiCC102,
        hiCC103,
        hiCC104,
        hiCC105,
        hiCC106,
        hiCC107,
        hiCC108,
        hiCC109,
        hiCC110,
        hiCC111,
        hiCC112,
        hiCC113,
        hiCC114,
        hiCC115,
        hiCC116,
        hiCC117,
        hiCC118,
        hiCC119,
        hiCC120,
        hiCC121,
        hiCC122,
        hiCC123,
        hiCC124,
        hiCC125,
        hiCC126,
        hiCC127,
        message,
        id,
        price,
        price_raw,
        title,
        purchased,
        thumbnail,
        url,
        short_description,
        long_description,
        publisher_name,
        publisher_id,
        release_date,
        products,
        errors,
        version,
        installation_directory,
        preserve_archive_hierarchy,
        sort_order,
        purchases,
        buses,
        bus,
        busVolume,
        output1Target,
        output2Target,
        output3Target,
        output4Target,
        output5Target,
        output6Target,
        output7Target,
        output8Target,
        output1Volume,
        output2Volume,
        output3Volume,
        output4Volume,
        output5Volume,
        output6Volume,
        output7Volume,
        output8Volume
    };
    // Callers get a reference to the one shared list, so a call after the first copies nothing and
    // allocates nothing. The reference stays valid until static objects are destroyed at exit, and
    // because the list is const and no longer changes, several threads can read it at the same
    // time without a lock.
    return all;
}
} // namespace VLIds
