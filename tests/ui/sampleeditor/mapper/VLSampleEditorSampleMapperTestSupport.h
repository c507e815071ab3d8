#pragma once

#include "ui/sampleeditor/mapper/VLSampleEditorSampleMapper.h"

#include "VLUITestSupport.h"

#include <gtest/gtest.h>

namespace vltest
{
using Region = VLSampleEditorSampleMapperStage::Region;

/** The sample table's part, faked: regions in a vector; a written region is stored and
    placed again exactly on the grid, as the table does when it hears the tree change. */
struct FakeMapperData : public VLSampleEditorSampleMapperStage::DataSource
{
    explicit FakeMapperData (VLSampleEditorSampleMapperStage& s) : stage (s) {}

    int getNumRegions() override                  { return (int) regions.size(); }
    Region getRegion (int index) override         { return regions.at ((size_t) index); }

    void setRegion (int index, const Region& region) override
    {
        regions.at ((size_t) index) = region;
        written.push_back (index);
        const juce::ScopedValueSetter<bool> placing (stage.positioning, true);
        stage.positionRegion (index);
    }

    void selectionChanged (int currentIndex) override   { notifiedIndexes.push_back (currentIndex); }

    VLSampleEditorSampleMapperStage& stage;
    std::vector<Region> regions;
    std::vector<int> written, notifiedIndexes;
};

/** A mapper of the keyboard's full width on the test display, fed by the fake table. */
class SampleMapperTest : public ::testing::Test
{
protected:
    void show (std::vector<Region> regions, int height = 400)
    {
        data.regions = std::move (regions);
        mapper.setSize ((int) mapper.keyboard.getTotalKeyboardWidth(), height);
        stage().setDataSource (&data);
        window = std::make_unique<ui::TestWindow> (mapper);
    }

    VLSampleEditorSampleMapperStage& stage()          { return mapper.stage; }
    VLSampleEditorSampleMapperRegion& region (int i)  { return *stage().regions[i]; }

    juce::Point<float> centreOf (int i)               { return region (i).getBounds().getCentre().toFloat(); }

    /** Holds or lets go of shift, as the windowing system reports it to the component under the pointer. */
    void setShift (bool held)
    {
        juce::ModifierKeys::currentModifiers = held ? juce::ModifierKeys::currentModifiers.withFlags (juce::ModifierKeys::shiftModifier)
                                                    : juce::ModifierKeys::currentModifiers.withoutFlags (juce::ModifierKeys::shiftModifier);
        window->getPeer().handleModifierKeysChange();
    }

    void TearDown() override
    {
        if (window != nullptr)
            setShift (false);
    }

    juce::MidiKeyboardState keyboardState;
    VLSampleEditorSampleMapper mapper { keyboardState };
    FakeMapperData data { mapper.stage };
    std::unique_ptr<ui::TestWindow> window;
};
} // namespace vltest
