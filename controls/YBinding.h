#pragma once
// YBinding: one small value of a control (a check state, a selection) that lives in the control
// or in its owner's variable, so a settings panel binds a control straight to its setting.
//
// As a control's member: value is the control's own storage, pointer names the storage in use
// (its own value or the owner's variable), and copied is set whenever the control writes
// through the pointer.
//
// As the argument of a binding setter, one of three requests:
//
//     box->SetState(YBinding<int8_t>::To(setting));   // bound: reads and writes `setting`
//     box->SetState(YBinding<int8_t>(2));             // stores 2 into the storage in use
//     box->SetState(YBinding<int8_t>());              // back to the control's own storage
//
// A copy keeps the request: a binding to its own value copies to one pointing at the copy's own
// value, a binding to an outside variable to one naming the same variable.

template <class T>
struct YBinding {
    // Back to the own storage (pointer at the own value, copied clear).
    YBinding() = default;
    // Stores the value into the storage in use (pointer at the own value, copied set).
    explicit YBinding(T stored) : value(stored), copied(true) {}
    // Binds to the outside variable, which must outlive every control bound to it.
    static YBinding To(T& outside)
    {
        YBinding binding;
        binding.pointer = &outside;
        return binding;
    }
    YBinding(const YBinding& other) : value(other.value), copied(other.copied)
    {
        pointer = other.IsOwnStorage() ? &value : other.pointer;
    }
    YBinding& operator=(const YBinding& other)
    {
        if (this == &other)
            return *this;
        value = other.value;
        copied = other.copied;
        pointer = other.IsOwnStorage() ? &value : other.pointer;
        return *this;
    }

    bool IsOwnStorage() const { return pointer == &value; }
    // The request kinds of a setter's argument.
    bool BindsOutside() const { return !IsOwnStorage(); }
    bool StoresValue() const { return IsOwnStorage() && copied; }

    T Get() const { return *pointer; }
    void Set(T v)
    {
        *pointer = v;
        copied = true;
    }

    T value{};
    T* pointer = &value;
    bool copied = false;
};
