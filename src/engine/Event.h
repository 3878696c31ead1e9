#pragma once
// A multicast event: listeners are added (each gets an id), removed by id and called in the order they
// were added. Raising is re-entrant safe: a listener may remove any listener or add new ones while the
// event is being raised; additions are first called by the next raise.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = std::uint64_t;

template <class... Args>
class Event {
  public:
    using Function = std::function<void(Args...)>;

    ListenerId Add(Function fn) {
        ListenerId id = ++lastId;
        // While raising, the listener list must not reallocate under the running listener.
        (raising > 0 ? pending : listeners).push_back({id, std::move(fn), false});
        return id;
    }

    // Returns false when no listener has that id.
    bool Remove(ListenerId id) {
        for (auto* list : {&listeners, &pending}) {
            for (auto& l : *list) {
                if (l.id == id && !l.removed) {
                    // The function may be the one running now; it is released by compact().
                    l.removed = true;
                    ++removedCount;
                    if (raising == 0)
                        compact();
                    return true;
                }
            }
        }
        return false;
    }

    void Clear() {
        for (auto* list : {&listeners, &pending})
            for (auto& l : *list)
                if (!l.removed) {
                    l.removed = true;
                    ++removedCount;
                }
        if (raising == 0)
            compact();
    }

    bool HasListeners() const { return listeners.size() + pending.size() > removedCount; }

    void Invoke(Args... args) {
        ++raising;
        const std::size_t count = listeners.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (!listeners[i].removed)
                listeners[i].fn(args...);
        }
        if (--raising == 0) {
            if (!pending.empty()) {
                for (auto& l : pending)
                    listeners.push_back(std::move(l));
                pending.clear();
            }
            if (removedCount > 0)
                compact();
        }
    }

  private:
    struct Listener {
        ListenerId id;
        Function fn;
        bool removed;
    };

    void compact() {
        std::erase_if(listeners, [](const Listener& l) { return l.removed; });
        std::erase_if(pending, [](const Listener& l) { return l.removed; });
        removedCount = 0;
    }

    std::vector<Listener> listeners;
    std::vector<Listener> pending;
    std::size_t removedCount = 0;
    ListenerId lastId = 0;
    int raising = 0;
};

}  // namespace engine
