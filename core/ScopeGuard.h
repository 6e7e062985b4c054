#pragma once
// A clean-up that runs when a scope ends, by return or by an exception, so a restore or a
// release is written once instead of once on each way out:
//
//     const YRect saved = drawer->GetClip();
//     ScopeGuard restoreClip([&] { drawer->SetClip(saved); });
//     ... code that may throw ...
//
// Guards run in the reverse order of their declaration, as destructors do. Dismiss() keeps the
// clean-up from running (for a step that must be undone only when a later one fails). The
// clean-up must not throw: it runs from a destructor.

#include <utility>

template <class Cleanup>
class [[nodiscard]] ScopeGuard {
public:
    explicit ScopeGuard(Cleanup cleanup) : cleanup(std::move(cleanup)) {}
    ~ScopeGuard()
    {
        if (armed)
            cleanup();
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

    void Dismiss() { armed = false; }

private:
    Cleanup cleanup;
    bool armed = true;
};
