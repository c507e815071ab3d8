#include "app/application/VLJackMessages.h"

#include "foundation/logging/VLLogger.h"

#include <dlfcn.h>

namespace VLJackMessages
{
namespace
{
// JACK may call these on its own threads, where the logger drops the line.
void logJackLine (const char* text)
{
    VLLogger::getInstance()->logDebug ("JACK: " + juce::String::fromUTF8 (text));
}
} // namespace

void routeToLog()
{
    // The same library JUCE loads at run time; it stays loaded, so the handlers stay set.
    auto* library = dlopen ("libjack.so.0", RTLD_LAZY);

    if (library == nullptr)
        library = dlopen ("libjack.so", RTLD_LAZY);

    if (library == nullptr)
        return;

    using SetHandler = void (*) (void (*) (const char*));

    for (const auto* name : { "jack_set_error_function", "jack_set_info_function" })
        if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (library, name)))
            setHandler (logJackLine);
}
} // namespace VLJackMessages
