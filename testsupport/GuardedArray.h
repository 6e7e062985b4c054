#pragma once
// An array of trivially copyable elements placed against a PROT_NONE page, so that a kernel
// that reads or writes one element before its start (Placement::Front) or after its end
// (Placement::Back) stops the test with a fault at that very access. Front puts the first
// element at the start of a page (64-byte aligned), FrontPlusOne one element after it (an
// unaligned start); both have a guard page before the array, Back has one right after its last
// element and a guard page before the readable pages too. Inaccessible() points into a guard
// page: pass it with a count of 0 or less to prove that a kernel touches nothing.
//
// A failed mapping throws std::bad_alloc.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

namespace testsupport {

enum class Placement { Front, FrontPlusOne, Back };

template <typename T>
class GuardedArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit GuardedArray(size_t count, Placement placement = Placement::Back) : m_count(count)
    {
        m_page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t bytes = (count + 1) * sizeof(T);  // room for the one-element shift
        const size_t dataPages = (bytes + m_page - 1) / m_page;
        m_length = (dataPages + 2) * m_page;
        void* base = mmap(nullptr, m_length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED)
            throw std::bad_alloc();
        m_base = static_cast<char*>(base);
        if (mprotect(m_base + m_page, dataPages * m_page, PROT_READ | PROT_WRITE) != 0) {
            munmap(m_base, m_length);
            throw std::bad_alloc();
        }
        char* readableEnd = m_base + (dataPages + 1) * m_page;
        switch (placement) {
        case Placement::Front: m_data = reinterpret_cast<T*>(m_base + m_page); break;
        case Placement::FrontPlusOne: m_data = reinterpret_cast<T*>(m_base + m_page + sizeof(T)); break;
        case Placement::Back: m_data = reinterpret_cast<T*>(readableEnd - count * sizeof(T)); break;
        }
    }

    GuardedArray(const std::vector<T>& values, Placement placement) : GuardedArray(values.size(), placement)
    {
        if (!values.empty())
            std::memcpy(m_data, values.data(), values.size() * sizeof(T));
    }

    ~GuardedArray() { munmap(m_base, m_length); }

    GuardedArray(const GuardedArray&) = delete;
    GuardedArray& operator=(const GuardedArray&) = delete;

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    size_t size() const { return m_count; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    std::span<T> span() { return {m_data, m_count}; }
    std::vector<T> ToVector() const { return std::vector<T>(m_data, m_data + m_count); }

    // A pointer into the guard page before the array: any access through it faults.
    T* Inaccessible() { return reinterpret_cast<T*>(m_base + m_page / 2); }

private:
    char* m_base = nullptr;
    size_t m_length = 0;
    size_t m_page = 0;
    size_t m_count = 0;
    T* m_data = nullptr;
};

}  // namespace testsupport
