/*
 * Pins down the listener list of Event: calls run in the order of adding, and the list may change
 * during a raise.
 */
#include "engine/Event.h"

#include <gtest/gtest.h>

#include <vector>

using engine::Event;
using engine::ListenerId;

TEST(Event, AddInvokeRemoveInOrder) {
    Event<int> e;
    std::vector<int> seen;
    EXPECT_FALSE(e.HasListeners());
    ListenerId a = e.Add([&](int v) { seen.push_back(v); });
    e.Add([&](int v) { seen.push_back(v * 10); });
    EXPECT_TRUE(e.HasListeners());
    e.Invoke(2);
    EXPECT_EQ(seen, (std::vector<int>{2, 20}));
    EXPECT_TRUE(e.Remove(a));
    // An id works once; removing it again reports false and leaves the other listener alone.
    EXPECT_FALSE(e.Remove(a));
    e.Invoke(3);
    EXPECT_EQ(seen.back(), 30);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(Event, ListenersMayRemoveAndAddWhileRaised) {
    Event<> e;
    std::vector<char> seen;
    ListenerId b = 0;
    // Captures b by reference, because its id is assigned only after this listener is added.
    e.Add([&] {
        seen.push_back('a');
        e.Remove(b);  // b does not run in this raise
        e.Add([&] { seen.push_back('n'); });
    });
    b = e.Add([&] { seen.push_back('b'); });
    e.Add([&] { seen.push_back('c'); });
    e.Invoke();
    EXPECT_EQ(seen, (std::vector<char>{'a', 'c'}));
    seen.clear();
    e.Invoke();
    // The second raise adds another 'n' listener, which again waits, so only one 'n' is seen.
    EXPECT_EQ(seen, (std::vector<char>{'a', 'c', 'n'}));
}

TEST(Event, ListenerRemovingItselfAndNestedRaise) {
    Event<int> e;
    int calls = 0;
    ListenerId self = 0;
    self = e.Add([&](int depth) {
        ++calls;
        // Only the outer call raises again, which ends the recursion at two calls. The inner call
        // removes the listener while the outer one is still running, so the outer Remove finds
        // nothing left.
        if (depth == 0)
            e.Invoke(1);
        e.Remove(self);
    });
    e.Invoke(0);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(e.HasListeners());
}
