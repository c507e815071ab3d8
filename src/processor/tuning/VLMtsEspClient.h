#pragma once

#include "processor/tuning/VLMtsEspLibrary.h"

/** One registration as a client of the MTS-ESP library, for as long as the object
    lives: a tuning master may count its clients. */
class VLMtsEspClient
{
public:
    explicit VLMtsEspClient (const VLMtsEspLibrary& libraryToUse) : library (libraryToUse)  { library.registerClient(); }
    ~VLMtsEspClient()                                                                       { library.deregisterClient(); }

    const VLMtsEspLibrary& getLibrary() const noexcept  { return library; }

private:
    const VLMtsEspLibrary& library;

    JUCE_DECLARE_NON_COPYABLE (VLMtsEspClient)
};
