#pragma once
// Int32Storage and Int32Request: one small integer of a control (a current key, a zoom, a scroll
// position) that lives in the control or in an integer its owner keeps, and the request that
// changes it. A request binds the storage to an outside integer, stores a value into the integer
// in use, or returns the control to its own integer (which keeps the value it held).
//
//     piano->SetCurrentKey(Int32Request::To(ownerKey), EnsureVisible::No);  // bound
//     piano->SetCurrentKey(Int32Request::Value(60), EnsureVisible::Yes);   // 60 stored there
//     piano->SetCurrentKey(Int32Request::Own(), EnsureVisible::No);        // unbound again
//
// An outside integer must outlive the binding to it. Not copyable: the storage points into
// itself.

#include <cstdint>

struct Int32Storage {
    explicit Int32Storage(int32_t initial) : own(initial) {}
    Int32Storage(const Int32Storage&) = delete;
    Int32Storage& operator=(const Int32Storage&) = delete;

    int32_t Get() const { return *value; }
    void Set(int32_t v) { *value = v; }
    bool IsOwnStorage() const { return value == &own; }

    int32_t own;
    int32_t* value = &own;
};

struct Int32Request {
    enum class Action { Bind, Store, Unbind };

    static Int32Request To(int32_t& outside) { return Int32Request{Action::Bind, 0, &outside}; }
    static Int32Request Value(int32_t v) { return Int32Request{Action::Store, v, nullptr}; }
    static Int32Request Own() { return Int32Request{Action::Unbind, 0, nullptr}; }

    // Applies the request; true when the storage in use or its value changed.
    bool ApplyTo(Int32Storage& storage) const
    {
        const int32_t* before = storage.value;
        const int32_t old = storage.Get();
        switch (action) {
        case Action::Bind: storage.value = target; break;
        case Action::Store: storage.Set(value); break;
        case Action::Unbind: storage.value = &storage.own; break;
        }
        return storage.value != before || storage.Get() != old;
    }

    Action action;
    int32_t value;
    int32_t* target;
};
