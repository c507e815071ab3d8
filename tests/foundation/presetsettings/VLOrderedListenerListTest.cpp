#include "foundation/presetsettings/VLOrderedListenerList.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
struct Listener
{
    juce::String name;
    std::function<void()> action;
};

using List = VLOrderedListenerList<Listener>;

juce::String callAll (List& list)
{
    juce::StringArray called;
    list.call ([&called] (Listener& l)
    {
        called.add (l.name);

        if (l.action != nullptr)
            l.action();
    });
    return called.joinIntoString (",");
}
} // namespace

// A listener added while the listeners are told: by default that same call tells it too,
// in the other mode only the next call does. Either way it is told once per call.
TEST (OrderedListenerList, aListenerAddedDuringACallIsToldByThatCallOrFromTheNextOne)
{
    const struct { List::AddedDuringCall mode; const char* first; const char* second; } cases[] = {
        { List::AddedDuringCall::calledByThatCall, "A,B,late", "A,B,late" },
        { List::AddedDuringCall::fromNextCall, "A,B", "A,B,late" },
    };

    for (const auto& c : cases)
    {
        List list (c.mode);
        Listener a { "A", {} }, b { "B", {} }, late { "late", {} };
        a.action = [&] { list.add (&late); };
        list.add (&a);
        list.add (&b);

        EXPECT_EQ (callAll (list), c.first);
        EXPECT_EQ (callAll (list), c.second);
    }
}

TEST (OrderedListenerList, removalsDuringACallAreHonouredInBothModes)
{
    for (const auto mode : { List::AddedDuringCall::calledByThatCall, List::AddedDuringCall::fromNextCall })
    {
        List list (mode);
        Listener a { "A", {} }, b { "B", {} }, c { "C", {} };
        a.action = [&] { list.remove (&a); list.remove (&b); };
        list.add (&a);
        list.add (&b);
        list.add (&c);

        EXPECT_EQ (callAll (list), "A,C");
        EXPECT_EQ (callAll (list), "C");
    }
}
