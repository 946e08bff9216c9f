// The 64-bit millisecond count that the thread library of Debian's mingw-w64 (its static
// libwinpthread, built for Vista and later) imports as GetTickCount64, a function that Windows XP
// does not have. Linked into every 32-bit program as an object of its own, this file fills the
// import's slot (__imp__GetTickCount64@0) before the linker reaches kernel32's import library,
// which is then never asked for it: the programs load on XP.
//
// The count is XP's GetTickCount, which wraps after 2^32 ms (49.7 days), carried on over its
// wraps. Each reading adds the milliseconds since the last one stored, taken modulo 2^32, so a
// wrap in between changes nothing. A thread reads the last stored value before it reads the
// system's count, so its reading is never older than the stored one, and two threads racing
// store the later of their results. The thread library uses the count for the timeouts of its
// waits, as differences between two readings of one wait: only a process that reads it not once in
// 49.7 days would lose a turn of the count, which still never goes back.
#include <windows.h>

#include <atomic>
#include <cstdint>

namespace {

std::atomic<std::uint64_t> lastCount{0};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

ULONGLONG WINAPI carriedTickCount() {
    std::uint64_t last = lastCount.load();
    while (true) {
        const std::uint32_t since =
            static_cast<std::uint32_t>(::GetTickCount()) - static_cast<std::uint32_t>(last);
        const std::uint64_t now = last + since;
        if (lastCount.compare_exchange_weak(last, now)) {
            return now;
        }
        // `last` now holds another thread's later value: read the system's count again after it.
    }
}

}  // namespace

// The import's slot, as the linker names it for a 32-bit __stdcall function of no argument.
extern "C" {
extern ULONGLONG(WINAPI* const kl720TickCount64Slot)() __asm__("__imp__GetTickCount64@0");
ULONGLONG(WINAPI* const kl720TickCount64Slot)() = carriedTickCount;
}
