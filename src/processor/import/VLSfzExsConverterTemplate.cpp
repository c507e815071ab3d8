// The default every converted preset starts from: low-pass, chorus and reverb, and a
// panel with envelope, chorus, tone and reverb knobs bound to them.

#include "processor/import/VLSfzExsConverter.h"

namespace
{
// These starting values agree with the knobs' own in the panel below, so the first sound matches
// what the panel shows. The Chorus knob stands at 0 and so does mix; the Reverb knob stands at 50
// of 100, which its linear translation to 0..1 turns into the 0.5 of wetLevel. The low-pass starts
// at 22000 Hz, the top of the Tone knob's table. Change a value here together with its knob, and
// add a new effect after these three, because one put between them shifts the positions the
// bindings use.
const char* const defaultEffects = R"(<effects>
  <effect type="lowpass" frequency="22000.0"/>
  <effect type="chorus" mix="0.0" modDepth="0.2" modRate="0.2"/>
  <effect type="reverb" wetLevel="0.5"/>
</effects>)";

// No import brings a background image, so the panel has a light colour of its own, on
// which the dark knob captions read. The knobs' bindings name the effects above by
// position: 0 low-pass, 1 chorus, 2 reverb.
const char* const defaultPanel = R"(<ui width="812" height="375" bgColor="FFE3E0D8">
  <tab name="main">
    <labeled-knob x="255" y="80" width="100" textSize="16" textColor="AA000000" trackForegroundColor="CC000000"
                  trackBackgroundColor="66999999" label="Attack" type="float" minValue="0.0" maxValue="5" value="0.2">
      <binding type="amp" level="instrument" position="0" parameter="ENV_ATTACK"/>
    </labeled-knob>
    <labeled-knob x="330" y="80" width="100" textSize="16" textColor="AA000000" trackForegroundColor="CC000000"
                  trackBackgroundColor="66999999" label="Decay" type="float" minValue="0.0" maxValue="5" value="1">
      <binding type="amp" level="instrument" position="0" parameter="ENV_DECAY"/>
    </labeled-knob>
    <labeled-knob x="405" y="80" width="100" textSize="16" textColor="AA000000" trackForegroundColor="CC000000"
                  trackBackgroundColor="66999999" label="Sustain" type="float" minValue="0.0" maxValue="1" value="1">
      <binding type="amp" level="instrument" position="0" parameter="ENV_SUSTAIN"/>
    </labeled-knob>
    <labeled-knob x="480" y="80" width="100" textSize="16" textColor="AA000000" trackForegroundColor="CC000000"
                  trackBackgroundColor="66999999" label="Release" type="float" minValue="0.01" maxValue="4.0" value="0.1">
      <binding type="amp" level="instrument" position="0" parameter="ENV_RELEASE"/>
    </labeled-knob>
    <labeled-knob x="562" y="80" width="100" textSize="16" textColor="AA000000" trackForegroundColor="CC000000"
                  trackBackgroundColor="66999999" label="Chorus" type="float" minValue="0.0" maxValue="1" value="0">
      <binding type="effect" level="instrument" position="1" parameter="FX_MIX"/>
    </labeled-knob>
    <labeled-knob x="635" y="80" width="100" textSize="16" textColor="AA000000" trackForegroundColor="CC000000"
                  trackBackgroundColor="66999999" label="Tone" type="float" minValue="0.5" maxValue="1" value="1">
      <binding type="effect" level="instrument" position="0" parameter="FX_FILTER_FREQUENCY" translation="table"
               translationTable="0,33;0.3,150;0.4,450;0.5,1100;0.7,4100;0.9,11000;1.0001,22000"/>
    </labeled-knob>
    <labeled-knob x="710" y="80" width="100" textSize="16" textColor="CC000000" trackForegroundColor="CC000000"
                  trackBackgroundColor="66999999" label="Reverb" type="percent" minValue="0" maxValue="100" value="50">
      <binding type="effect" level="instrument" position="2" parameter="FX_REVERB_WET_LEVEL" translation="linear"
               translationOutputMin="0" translationOutputMax="1"/>
    </labeled-knob>
  </tab>
</ui>)";
} // namespace

// Each text is parsed anew on every call, so every preset gets nodes of its own; a ValueTree node
// can have only one parent and could not be shared between presets. Nothing looks for sections
// that are already there: a second call on the same preset appends a second "effects" and a second
// "ui". The nullptr means that the additions go to no undo manager.
void VLSfzExsConverter::addDefaultTemplate()
{
    // The effects are appended before the panel. parseXML gives a null pointer for malformed XML,
    // and that section is then left out without a message, so check both texts by loading them
    // after an edit.
    for (const auto* text : { defaultEffects, defaultPanel })
        if (const auto xml = juce::parseXML (juce::String (text)))
            preset.appendChild (juce::ValueTree::fromXml (*xml), nullptr);
}
