// Handles: references to scene objects and components that survive the death of
// what they point at. Each tracked thing owns a slot in a process-wide table; a
// handle stores the slot index and a generation. Destroying a thing bumps the
// generation at once, so every handle to it reads as empty from that moment on.
//
// Dereferencing an empty handle raises MissingReference, which the engine catches
// around every hook, handler, delayed call and sequence step (see behaviour.h).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sk {

// Raised when the game dereferences an empty or destroyed handle, reads past the
// end of an Array, or asks for a component that is absent.
class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

class Tracked;

namespace detail {
struct Slot {
    Tracked* ptr = nullptr;
    uint32_t gen = 1;
};
// Main thread only.
class HandleTable {
public:
    static uint32_t acquire(Tracked* t);
    static void invalidate(uint32_t index);  // handles read empty; slot stays taken
    static void release(uint32_t index, const Tracked* owner);  // slot returns to the free list
    static Tracked* lookup(uint32_t index, uint32_t gen) {
        return index < size_ && data_[index].gen == gen ? data_[index].ptr : nullptr;
    }
    static uint32_t generation(uint32_t index) { return data_[index].gen; }

private:
    static std::vector<Slot>& slots();
    static std::vector<uint32_t>& freeList();
    // The slots' storage as of the last growth, so that a look-up (every handle
    // dereference, many per frame) is a bounds check and a load, not a call.
    // Constant-initialised: valid before any static constructor runs.
    static inline Slot* data_ = nullptr;
    static inline uint32_t size_ = 0;
};
}  // namespace detail

// Base of everything a handle can point at.
class Tracked {
public:
    Tracked() : index_(detail::HandleTable::acquire(this)), gen_(detail::HandleTable::generation(index_)) {}
    // A copy is a new thing with its own identity.
    Tracked(const Tracked&) : Tracked() {}
    Tracked& operator=(const Tracked&) { return *this; }
    virtual ~Tracked() { detail::HandleTable::release(index_, this); }

    uint32_t handleIndex() const { return index_; }
    uint32_t handleGeneration() const { return gen_; }
    // True once destroyed (marked), even before the memory is freed.
    bool handleInvalidated() const { return detail::HandleTable::generation(index_) != gen_; }

protected:
    void invalidateHandles() { detail::HandleTable::invalidate(index_); }

private:
    uint32_t index_;
    uint32_t gen_;
};

class SceneObject;
class Component;

// A handle to a thing of type T (a SceneObject or a Component type).
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const T* t) {
        if (t && !t->handleInvalidated()) {
            index_ = t->handleIndex();
            gen_ = t->handleGeneration();
        }
    }
    Handle(const T& t) : Handle(&t) {}
    template <class U>
        requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>)
    Handle(const Handle<U>& other) : index_(other.rawIndex()), gen_(other.rawGeneration()) {}

    // The thing, or nullptr if the handle is empty or the thing was destroyed.
    T* get() const { return static_cast<T*>(detail::HandleTable::lookup(index_, gen_)); }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    T& deref() const {
        T* t = get();
        if (!t) throw MissingReference(gen_ == 0 ? "reference is not set" : "reference points at a destroyed thing");
        return *t;
    }
    bool isSet() const { return gen_ != 0; }  // set once, even if now destroyed
    void reset() { index_ = 0, gen_ = 0; }

    bool operator==(const Handle& o) const { return index_ == o.index_ && gen_ == o.gen_; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    uint32_t rawIndex() const { return index_; }
    uint32_t rawGeneration() const { return gen_; }

private:
    uint32_t index_ = 0;
    uint32_t gen_ = 0;  // 0: never set (slot generations start at 1)
};

using ObjectRef = Handle<SceneObject>;
template <class T>
using Ref = Handle<T>;

// A std::vector whose [] raises MissingReference outside its bounds, for the
// game's array fields (passengers, bays, waypoints...).
template <class T>
class Array : public std::vector<T> {
public:
    using std::vector<T>::vector;
    T& operator[](size_t i) { return at(i); }
    const T& operator[](size_t i) const { return at(i); }
    T& at(size_t i) {
        if (i >= this->size()) outOfRange(i);
        return std::vector<T>::operator[](i);
    }
    const T& at(size_t i) const {
        if (i >= this->size()) outOfRange(i);
        return std::vector<T>::operator[](i);
    }
    // Lets signed indexes from game arithmetic in without a cast; negatives are out of range.
    T& operator[](int i) { return i < 0 ? outOfRange(i), at(0) : at(static_cast<size_t>(i)); }
    const T& operator[](int i) const { return i < 0 ? outOfRange(i), at(0) : at(static_cast<size_t>(i)); }

private:
    [[noreturn]] void outOfRange(long long i) const {
        throw MissingReference("index " + std::to_string(i) + " is outside an array of " +
                               std::to_string(this->size()));
    }
};

}  // namespace sk
