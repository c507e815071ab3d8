/*
 * Checks FM6OperatorOscillator's 32 algorithms and its output level by comparing short renders.
 * Each text row of the table is parsed into a Graph of edges, carriers and one feedback operator,
 * and the graph predicts whether switching an operator or its feedback changes the samples.
 * Renders come from a fresh oscillator, so no phase or feedback state leaks between probes.
 * Operator sets travel as bit masks in which bit 0 stands for operator 1, while the graph counts
 * from 1 and the oscillator's setters from 0. The last test leaves the table and measures absolute
 * peaks.
 */
#include "engine/oscillators/FM6OperatorOscillator.h"

#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <set>
#include <vector>

// Every algorithm is probed through the sound: which operators, alone or together, reach the
// output, and which operator's feedback does anything. The expectations are written in the
// usual "a>b" notation (a modulates b, * marks the feedback operator) and read by the test.
namespace
{
// Connections are comma-separated chains. A branch needs a chain of its own because only
// neighbours within a chain become edges.
struct Routing
{
    const char* connections;
    const char* carriers;
};

// Indexed by algorithm number minus 1, so the order of the rows matters. Each edge runs from a
// higher operator to a lower one, which keeps the recursion in Graph finite.
const Routing expectedRoutings[32] = {
    { "6*>5>4>3, 2>1", "1,3" },
    { "6>5>4>3, 2*>1", "1,3" },
    { "6*>5>4, 3>2>1", "1,4" },
    { "6*>5>4, 3>2>1", "1,4" },
    { "6*>5, 4>3, 2>1", "1,3,5" },
    { "6>5*, 4>3, 2>1", "1,3,5" },
    { "6*>5, 5>3, 4>3, 2>1", "1,3" },
    { "6>5, 5>3, 4*>3, 2>1", "1,3" },
    { "6>5, 5>3, 4>3, 2*>1", "1,3" },
    { "6>4, 5>4, 3*>2>1", "1,4" },
    { "6*>4, 5>4, 3>2>1", "1,4" },
    { "6>3, 5>3, 4>3, 2*>1", "1,3" },
    { "6*>3, 5>3, 4>3, 2>1", "1,3" },
    { "6*>4, 5>4, 4>3, 2>1", "1,3" },
    { "6>4, 5>4, 4>3, 2*>1", "1,3" },
    { "6*>5, 4>3, 5>1, 3>1, 2>1", "1" },
    { "6>5, 4>3, 5>1, 3>1, 2*>1", "1" },
    { "6>5>4, 4>1, 3*>1, 2>1", "1" },
    { "3>2>1, 6*>4, 6*>5", "1,4,5" },
    { "3*>1, 3*>2, 6>4, 5>4", "1,2,4" },
    { "3*>1, 3*>2, 6>4, 6>5", "1,2,4,5" },
    { "2>1, 6*>3, 6*>4, 6*>5", "1,3,4,5" },
    { "3>2, 6*>4, 6*>5", "1,2,4,5" },
    { "6*>3, 6*>4, 6*>5", "1,2,3,4,5" },
    { "6*>4, 6*>5", "1,2,3,4,5" },
    { "3>2, 6*>4, 5>4", "1,2,4" },
    { "3*>2, 6>4, 5>4", "1,2,4" },
    { "5*>4>3, 2>1", "1,3,6" },
    { "4>3, 6*>5", "1,2,3,5" },
    { "5*>4>3", "1,2,3,6" },
    { "6*>5", "1,2,3,4,5" },
    { "6*", "1,2,3,4,5,6" },
};

struct Graph
{
    std::set<std::pair<int, int>> edges; // (modulator, target), operators 1..6
    std::set<int> carriers;
    int feedbackOperator = 0;

    // Looks only at whether the targets are enabled; op itself is taken as enabled by the caller.
    // In algorithm 1 with 6, 4 and 3 enabled (0x2c), operator 6 gives false because its one
    // target, 5, is off.
    bool reachesOutput (int op, unsigned enabled) const
    {
        if (carriers.count (op) != 0)
            return true;

        for (const auto& [from, to] : edges)
            if (from == op && ((enabled >> (to - 1)) & 1) && reachesOutput (to, enabled))
                return true;

        return false;
    }

    /** The operator itself plus a path from it to a carrier. */
    unsigned pathToOutput (int op) const
    {
        // For operator 6 in algorithm 1 the path 6, 5, 4, 3 collects 0x20, 0x10, 0x08 and 0x04,
        // giving 0x3c.
        unsigned path = 1u << (op - 1);

        // Ends only if each operator that is not a carrier has an outgoing edge, which holds for
        // all rows of the table.
        while (carriers.count (op) == 0)
        {
            // The set is ordered, so a branching operator follows its lowest target: in algorithm
            // 19 operator 6 goes to 4, not 5. One path is enough to make feedback audible.
            for (const auto& [from, to] : edges)
                if (from == op)
                {
                    op = to;
                    break;
                }

            path |= 1u << (op - 1);
        }

        return path;
    }
};

Graph parse (const Routing& routing)
{
    Graph graph;

    for (const auto& chain : juce::StringArray::fromTokens (routing.connections, ",", ""))
    {
        // Zero means no modulator yet, so the end of one chain is not linked to the start of the
        // next. "6*>5>4" yields the edges (6,5) and (5,4) and feedback operator 6.
        int previous = 0;

        for (auto token : juce::StringArray::fromTokens (chain.trim(), ">", ""))
        {
            token = token.trim();
            const auto op = token.upToFirstOccurrenceOf ("*", false, false).getIntValue();

            if (token.endsWith ("*"))
                graph.feedbackOperator = op;

            if (previous != 0)
                graph.edges.insert ({ previous, op });

            previous = op;
        }
    }

    for (const auto& carrier : juce::StringArray::fromTokens (routing.carriers, ",", ""))
        graph.carriers.insert (carrier.getIntValue());

    return graph;
}

// Disabled operators get level 0, which must silence them both as carriers and as modulators.
// Feedback is off unless asked for, so the routing test hears connections alone.
std::vector<float> render (int algorithm, unsigned enabledOperators, unsigned feedbackOperators = 0)
{
    FM6OperatorOscillator oscillator;
    oscillator.setAlgorithm (algorithm);

    for (int op = 0; op < 6; ++op)
    {
        oscillator.setOperatorLevel (op, ((enabledOperators >> op) & 1) ? 1.0f : 0.0f);
        oscillator.setOperatorFeedback (op, ((feedbackOperators >> op) & 1) ? 1.0f : 0.0f);
    }

    oscillator.setFrequency (220.0f, 44100.0f);
    oscillator.reset();
    oscillator.noteOn (1.0f);

    // At 220 Hz a period is about 200 samples, so 256 samples cover more than one.
    std::vector<float> samples (256);

    for (auto& s : samples)
        s = oscillator.getNextSample();

    return samples;
}

// Both renders must have the same length, since the index runs over the first. Differences up to
// 0.001 count as no change, which absorbs rounding.
bool differ (const std::vector<float>& a, const std::vector<float>& b)
{
    float largest = 0.0f;

    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));

    return largest > 1.0e-3f;
}
} // namespace

TEST (FM6OperatorRouting, everyOperatorReachesTheOutputExactlyThroughItsAlgorithmsConnections)
{
    for (int algorithm = 1; algorithm <= 32; ++algorithm)
    {
        const auto graph = parse (expectedRoutings[algorithm - 1]);
        std::map<unsigned, std::vector<float>> outputs;

        // All 64 sets are rendered once and then reused for the 192 comparisons. Set 0 is needed
        // as the partner of the one-operator sets.
        for (unsigned enabled = 0; enabled < 64; ++enabled)
            outputs[enabled] = render (algorithm, enabled);

        // Removing operator j from any enabled set changes the sound exactly when j, through
        // enabled operators, leads to a carrier. Sets of one are the one-operator probes.
        for (unsigned enabled = 1; enabled < 64; ++enabled)
            for (int op = 1; op <= 6; ++op)
            {
                const auto bit = 1u << (op - 1);

                if ((enabled & bit) == 0)
                    continue;

                // In algorithm 1, taking 2 from {1, 2} must change the sound, but taking it from
                // {2} must not, as its carrier 1 is off.
                EXPECT_EQ (differ (outputs[enabled], outputs[enabled & ~bit]), graph.reachesOutput (op, enabled))
                    << "algorithm " << algorithm << ", operator " << op << ", enabled set 0x" << std::hex << enabled;
            }
    }
}

TEST (FM6OperatorRouting, onlyTheMarkedOperatorFeedsBackIntoItself)
{
    for (int algorithm = 1; algorithm <= 32; ++algorithm)
    {
        const auto graph = parse (expectedRoutings[algorithm - 1]);

        for (int op = 1; op <= 6; ++op)
        {
            const auto heard = graph.pathToOutput (op);
            // The two renders differ only in the feedback bit of op, so an unmarked operator must
            // ignore its feedback setting.
            const bool changed = differ (render (algorithm, heard, 1u << (op - 1)), render (algorithm, heard));
            EXPECT_EQ (changed, op == graph.feedbackOperator) << "algorithm " << algorithm << ", operator " << op;
        }
    }
}

TEST (FM6OperatorRouting, carriersAddUpAtTheOutputGain)
{
    // Algorithm 32, all six at ratio 1 and full level: six aligned sines.
    FM6OperatorOscillator oscillator;
    oscillator.setAlgorithm (32);

    for (int op = 0; op < 6; ++op)
        oscillator.setOperatorRatio (op, 1.0f);

    oscillator.setFrequency (100.0f, 44100.0f);
    oscillator.reset();
    oscillator.noteOn (1.0f);

    float peak = 0.0f;

    // 441 samples are exactly one period of 100 Hz, so the common crest of the six sines is
    // included. The expected peak is 3.39.
    for (int n = 0; n < 441; ++n)
        peak = std::max (peak, std::abs (oscillator.getNextSample()));

    EXPECT_NEAR (peak, 6.0f * 0.565f, 1.0e-3f);

    // One carrier at level 0.5 in algorithm 1.
    const auto single = [] (int algorithm, int op, float level)
    {
        // op counts from 0 here: the call with algorithm 28 and op 5 probes operator 6, a carrier
        // there, and expects 0.25 x 0.565 = 0.14125.
        FM6OperatorOscillator o;
        o.setAlgorithm (algorithm);

        for (int i = 0; i < 6; ++i)
            o.setOperatorLevel (i, i == op ? level : 0.0f);

        o.setFrequency (100.0f, 44100.0f);
        o.reset();
        o.noteOn (1.0f);
        float p = 0.0f;

        for (int n = 0; n < 2000; ++n)
            p = std::max (p, std::abs (o.getNextSample()));

        return p;
    };

    EXPECT_NEAR (single (1, 0, 0.5f), 0.5f * 0.565f, 1.0e-3f);
    EXPECT_NEAR (single (28, 5, 0.25f), 0.25f * 0.565f, 1.0e-3f);
}
