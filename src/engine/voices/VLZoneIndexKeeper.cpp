#include "engine/voices/VLZoneIndexKeeper.h"

VLZoneIndexKeeper::VLZoneIndexKeeper (ZoneCopier copier)
    : copyZones (std::move (copier)),
      published (std::make_shared<const VLZoneIndex>())
{
}

VLZoneIndexKeeper::~VLZoneIndexKeeper()
{
    cancelPendingUpdate();
}

void VLZoneIndexKeeper::zonesChanged()
{
    revision.fetch_add (1);

    // The stale index still holds the zones it was built from: dropped here, a removed
    // zone (and its sample file) goes at once instead of at the next rebuild.
    // Once is enough: a preset-wide edit tells every zone's change in turn.
    if (juce::MessageManager::existsAndIsCurrentThread() && published.getOwned().getNumZones() > 0)
        published.publish (std::make_shared<const VLZoneIndex>());

    triggerAsyncUpdate();
}

void VLZoneIndexKeeper::rebuild()
{
    // The revision is read before the zones: a change while they are read leaves the
    // new index stale, never wrongly current.
    const auto builtFrom = revision.load();
    const auto zones = copyZones != nullptr ? copyZones() : juce::ReferenceCountedArray<VLSamplerSound>();
    published.publish (std::make_shared<const VLZoneIndex> (zones, builtFrom));
}

std::shared_ptr<const VLZoneIndex> VLZoneIndexKeeper::getCurrentIndex() const noexcept
{
    return readCurrentIndex ([] (const VLZoneIndex* index)
    {
        return index != nullptr ? index->shared_from_this() : std::shared_ptr<const VLZoneIndex>();
    });
}
