// The preset editor's key and velocity mapper with 500 and 2 000 sample rectangles, on a
// stage of the keyboard's full width: rebuilding the rectangles from the table (what every
// selection change does), and one step of a rubber-band drag across half the stage, which
// selects what the band touches and so rebuilds them too. "PlaceEvery" places every
// rectangle once and nothing else: the floor both compare against.

#include "ui/sampleeditor/mapper/VLSampleEditorSampleMapper.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
struct RegionTable : public VLSampleEditorSampleMapperStage::DataSource
{
    explicit RegionTable (int count)
    {
        // Layers of one-octave zones across the keyboard, each a slice of the velocities.
        for (int i = 0; i < count; ++i)
        {
            const auto low = (i * 7) % 116;
            const auto layer = (i / 16) % 8;
            regions.push_back ({ "Sample " + juce::String (i), 1 + layer * 16, 16 + layer * 16, low, low + 11 });
        }
    }

    int getNumRegions() override                                                        { return (int) regions.size(); }
    VLSampleEditorSampleMapperStage::Region getRegion (int index) override              { return regions[(size_t) index]; }
    void setRegion (int index, const VLSampleEditorSampleMapperStage::Region& r) override { regions[(size_t) index] = r; }
    void selectionChanged (int) override                                                {}

    std::vector<VLSampleEditorSampleMapperStage::Region> regions;
};

struct MapperFixture
{
    explicit MapperFixture (int count) : table (count)
    {
        mapper.setSize ((int) mapper.keyboard.getTotalKeyboardWidth(), 500);
        mapper.stage.setDataSource (&table);
    }

    juce::MidiKeyboardState keyboardState;
    VLSampleEditorSampleMapper mapper { keyboardState };
    RegionTable table;
};
} // namespace

static void BM_SampleMapperRebuildRegions (benchmark::State& state)
{
    MapperFixture fixture ((int) state.range (0));
    auto& stage = fixture.mapper.stage;

    for (auto _ : state)
        stage.rebuildRegions();

    state.counters["regions"] = (double) stage.regions.size();
}
BENCHMARK (BM_SampleMapperRebuildRegions)->Arg (500)->Arg (2000)->Unit (benchmark::kMicrosecond);

static void BM_SampleMapperRubberBandStep (benchmark::State& state)
{
    MapperFixture fixture ((int) state.range (0));
    auto& stage = fixture.mapper.stage;
    const auto width = (float) stage.getWidth(), height = (float) stage.getHeight();
    int step = 0;

    // The band grows and shrinks by a few pixels a step, as a hand moves the mouse.
    for (auto _ : state)
    {
        const auto grow = (float) (step++ % 40);
        stage.setRubberBand ({ 0.0f, 0.0f, width * 0.5f + grow, height * 0.5f + grow });
    }

    state.counters["selected"] = (double) stage.selection.size();
}
BENCHMARK (BM_SampleMapperRubberBandStep)->Arg (500)->Arg (2000)->Unit (benchmark::kMicrosecond);

static void BM_SampleMapperPlaceEvery (benchmark::State& state)
{
    MapperFixture fixture ((int) state.range (0));
    auto& stage = fixture.mapper.stage;

    for (auto _ : state)
    {
        const juce::ScopedValueSetter<bool> placing (stage.positioning, true);

        for (int i = 0; i < stage.regions.size(); ++i)
            stage.positionRegion (i);
    }

    state.counters["regions"] = (double) stage.regions.size();
}
BENCHMARK (BM_SampleMapperPlaceEvery)->Arg (500)->Arg (2000)->Unit (benchmark::kMicrosecond);
