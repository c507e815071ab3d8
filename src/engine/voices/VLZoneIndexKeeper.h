#pragma once

#include "engine/voices/VLZoneIndex.h"
#include "foundation/threads/VLPublishedRecord.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

/** Keeps the sampler's zone index in step with its zones.

    Every change of the zone list, or of a setting the index groups zones by, makes the
    published index stale at once and asks the message thread to build a new one.
    Readers only ever get an index that describes the zones as they are; while none
    does they are told so and walk all zones, so selection never depends on whether
    the rebuild has run yet. */
class VLZoneIndexKeeper : private juce::AsyncUpdater
{
public:
    using ZoneCopier = std::function<juce::ReferenceCountedArray<VLSamplerSound>()>;

    /** copyZones is called on the message thread and returns the zones in order. */
    explicit VLZoneIndexKeeper (ZoneCopier copyZones);
    ~VLZoneIndexKeeper() override;

    /** The zones or their keys, controller triggers or trigger types changed. Any thread
        but the audio thread. */
    void zonesChanged();

    /** Builds and publishes the index now. Message thread. */
    void rebuild();

    /** The index if it is current, else null. Any thread; allocates nothing. */
    std::shared_ptr<const VLZoneIndex> getCurrentIndex() const noexcept;

    /** Calls reader with the index if it is current, else with null, and returns what it
        returns; the index lives while reader runs. Any thread; allocates nothing, and
        counts no reference, for readers that keep nothing of it. */
    template <typename Reader>
    decltype (auto) readCurrentIndex (Reader&& reader) const noexcept (noexcept (reader (static_cast<const VLZoneIndex*> (nullptr))))
    {
        return published.read ([this, &reader] (const VLZoneIndex& index)
        {
            return reader (index.getRevision() == revision.load() ? &index : nullptr);
        });
    }

private:
    void handleAsyncUpdate() override   { rebuild(); }

    ZoneCopier copyZones;
    std::atomic<juce::uint32> revision { 1 };
    VLPublishedRecord<VLZoneIndex> published;
};
