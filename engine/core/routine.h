// Routines: resumable behaviour code as C++20 coroutines.
//
//   Routine Blink() { while (true) { Toggle(); co_await Seconds(0.5f); } }
//   StartRoutine("Blink", Blink());
//
// A routine waits for game seconds (held while the time scale is 0), real seconds, the next frame,
// the end of the frame, or another routine (`co_await Other()` runs Other to its end first). Frames
// come from a pool, so a steady loop of waits never touches the heap.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

struct RoutineRecord;

struct RoutineId {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
};

namespace detail {
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* p, std::size_t size);
}  // namespace detail

class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineRecord* record = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
        static void operator delete(void* p, std::size_t size) { detail::FreeRoutineFrame(p, size); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    Handle Release() { return std::exchange(handle_, {}); }
    bool Valid() const { return static_cast<bool>(handle_); }

    // Awaiting a routine from another runs it as a child; the parent resumes when it ends.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

enum class WaitKind : uint8_t { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame };

// Waits `seconds` of game time (scaled; nothing passes while the time scale is 0).
struct Seconds {
    float seconds;
    explicit Seconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits real seconds, unaffected by the time scale.
struct RealSeconds {
    float seconds;
    explicit RealSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

}  // namespace engine
