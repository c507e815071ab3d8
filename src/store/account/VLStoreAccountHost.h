#pragma once

class VLSettingsFile;

/** What the store client needs of the processor that owns it for the account: the
    plug-in-wide settings file, which holds the account's e-mail and token expiry, and
    whether the processor has begun to go (nothing is stored from then on). */
class VLStoreAccountHost
{
public:
    virtual ~VLStoreAccountHost() = default;

    /** The plug-in-wide settings; null while none is open. */
    virtual VLSettingsFile* getAccountSettings() = 0;

    /** True from the start of the processor's destruction on. */
    virtual bool isBeingDestroyed() const = 0;
};
