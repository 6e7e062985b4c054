#pragma once
// BoolBinding: an on/off state that lives in the binding itself or in a bool outside it (a
// window's setting, another object's flag). Binding copies the rule, not the address: a binding
// that used its own storage gives the copy storage of its own holding the source's value; a
// binding to an outside bool makes the copy refer to the same bool.
//
//     BoolBinding own(true);                       // own storage, on
//     BoolBinding shared = BoolBinding::To(flag);  // reads and writes `flag`
//     BoolBinding copy = own;                      // own storage again, on

class BoolBinding {
public:
    // Own storage holding the value.
    explicit BoolBinding(bool initial = false) : value(initial) {}
    // Refers to the outside bool, which must outlive every binding made from this one.
    static BoolBinding To(bool& outside)
    {
        BoolBinding binding;
        binding.pointer = &outside;
        return binding;
    }
    BoolBinding(const BoolBinding& source) { Bind(source); }
    BoolBinding& operator=(const BoolBinding& source)
    {
        Bind(source);
        return *this;
    }

    void Bind(const BoolBinding& source)
    {
        if (source.IsOwnStorage()) {
            bool taken = source.value;
            pointer = &value;
            value = taken;
        } else {
            pointer = source.pointer;
        }
    }

    bool Get() const { return *pointer; }
    void Set(bool on) { *pointer = on; }
    bool IsOwnStorage() const { return pointer == &value; }
    const bool* Target() const { return pointer; }

private:
    bool value = false;
    bool* pointer = &value;
};
