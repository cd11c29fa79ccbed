/*
 * Counts the allocations, frees and lock or wait calls that a loaded module makes on one chosen
 * thread. The module's import slots are pointed at wrappers here, each of which bumps a counter if
 * the calling thread is the watched one and then forwards to the real function saved from the
 * slot. Redirect a module with countImportsOf first, then reset the counts, watch the thread, run
 * the code under test, stop watching and read the counts. The slots are not put back, so the
 * wrappers stay in the module's path for as long as it is loaded. Calls that do not go through its
 * import table, such as those to addresses from GetProcAddress, are not seen.
 */
#include "tests/windows/ImportCounting.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {

// Id of the thread whose calls count. Windows gives no thread the id 0, so 0 means that nobody is
// watched.
std::atomic<DWORD> watchedThread{0};
std::atomic<long> allocations{0};
std::atomic<long> frees{0};
std::atomic<long> waits{0};

// Relaxed order is enough: the watched thread stores its own id in watchThisThread and so sees it
// at once, and no other data is published through this variable.
bool watched()
{
    return watchedThread.load(std::memory_order_relaxed) == GetCurrentThreadId();
}

// Counts calls and not successes, as each wrapper comes here before it forwards: a free of a null
// pointer or an allocation that fails still adds one.
void note(std::atomic<long>& counter)
{
    if (watched()) {
        counter.fetch_add(1, std::memory_order_relaxed);
    }
}

// The real functions, taken from the module's own import slots before they are redirected.
struct Real
{
    // Each pointer stays null until countImportsOf finds that import in a module. A wrapper is
    // reached only through a redirected slot, and by then its pointer is set.
    decltype(&std::malloc) malloc_ = nullptr;
    decltype(&std::calloc) calloc_ = nullptr;
    decltype(&std::realloc) realloc_ = nullptr;
    decltype(&std::free) free_ = nullptr;
    decltype(&_aligned_malloc) alignedMalloc = nullptr;
    decltype(&_aligned_realloc) alignedRealloc = nullptr;
    decltype(&_aligned_free) alignedFree = nullptr;
    decltype(&HeapAlloc) heapAlloc = nullptr;
    decltype(&HeapReAlloc) heapReAlloc = nullptr;
    decltype(&HeapFree) heapFree = nullptr;
    decltype(&LocalAlloc) localAlloc = nullptr;
    decltype(&LocalFree) localFree = nullptr;
    decltype(&GlobalAlloc) globalAlloc = nullptr;
    decltype(&GlobalFree) globalFree = nullptr;
    decltype(&VirtualAlloc) virtualAlloc = nullptr;
    decltype(&VirtualFree) virtualFree = nullptr;
    decltype(&EnterCriticalSection) enterCriticalSection = nullptr;
    decltype(&TryEnterCriticalSection) tryEnterCriticalSection = nullptr;
    decltype(&AcquireSRWLockExclusive) acquireSRWLockExclusive = nullptr;
    decltype(&AcquireSRWLockShared) acquireSRWLockShared = nullptr;
    decltype(&WaitForSingleObject) waitForSingleObject = nullptr;
    decltype(&WaitForSingleObjectEx) waitForSingleObjectEx = nullptr;
    decltype(&WaitForMultipleObjects) waitForMultipleObjects = nullptr;
    decltype(&WaitForMultipleObjectsEx) waitForMultipleObjectsEx = nullptr;
    decltype(&SleepConditionVariableCS) sleepConditionVariableCS = nullptr;
    decltype(&SleepConditionVariableSRW) sleepConditionVariableSRW = nullptr;
    decltype(&Sleep) sleep = nullptr;
    decltype(&SleepEx) sleepEx = nullptr;
} real;

void* countedMalloc(std::size_t size)
{
    note(allocations);
    return real.malloc_(size);
}
void* countedCalloc(std::size_t count, std::size_t size)
{
    note(allocations);
    return real.calloc_(count, size);
}
// Any reallocation counts as one allocation and never as a free, even if the block moves or the
// size is 0. The aligned and heap variants do the same.
void* countedRealloc(void* p, std::size_t size)
{
    note(allocations);
    return real.realloc_(p, size);
}
void countedFree(void* p)
{
    note(frees);
    real.free_(p);
}
void* countedAlignedMalloc(std::size_t size, std::size_t alignment)
{
    note(allocations);
    return real.alignedMalloc(size, alignment);
}
void* countedAlignedRealloc(void* p, std::size_t size, std::size_t alignment)
{
    note(allocations);
    return real.alignedRealloc(p, size, alignment);
}
void countedAlignedFree(void* p)
{
    note(frees);
    real.alignedFree(p);
}
LPVOID WINAPI countedHeapAlloc(HANDLE heap, DWORD flags, SIZE_T size)
{
    note(allocations);
    return real.heapAlloc(heap, flags, size);
}
LPVOID WINAPI countedHeapReAlloc(HANDLE heap, DWORD flags, LPVOID p, SIZE_T size)
{
    note(allocations);
    return real.heapReAlloc(heap, flags, p, size);
}
BOOL WINAPI countedHeapFree(HANDLE heap, DWORD flags, LPVOID p)
{
    note(frees);
    return real.heapFree(heap, flags, p);
}
HLOCAL WINAPI countedLocalAlloc(UINT flags, SIZE_T size)
{
    note(allocations);
    return real.localAlloc(flags, size);
}
HLOCAL WINAPI countedLocalFree(HLOCAL p)
{
    note(frees);
    return real.localFree(p);
}
HGLOBAL WINAPI countedGlobalAlloc(UINT flags, SIZE_T size)
{
    note(allocations);
    return real.globalAlloc(flags, size);
}
HGLOBAL WINAPI countedGlobalFree(HGLOBAL p)
{
    note(frees);
    return real.globalFree(p);
}
LPVOID WINAPI countedVirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protection)
{
    note(allocations);
    return real.virtualAlloc(address, size, type, protection);
}
BOOL WINAPI countedVirtualFree(LPVOID address, SIZE_T size, DWORD type)
{
    note(frees);
    return real.virtualFree(address, size, type);
}
void WINAPI countedEnterCriticalSection(LPCRITICAL_SECTION section)
{
    note(waits);
    real.enterCriticalSection(section);
}
// Counted as a wait although it returns at once when the section is taken: the count is of lock
// operations, not of time spent blocked.
BOOL WINAPI countedTryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    note(waits);
    return real.tryEnterCriticalSection(section);
}
void WINAPI countedAcquireSRWLockExclusive(PSRWLOCK lock)
{
    note(waits);
    real.acquireSRWLockExclusive(lock);
}
void WINAPI countedAcquireSRWLockShared(PSRWLOCK lock)
{
    note(waits);
    real.acquireSRWLockShared(lock);
}
// A timeout of 0, which only polls the object, counts as well.
DWORD WINAPI countedWaitForSingleObject(HANDLE object, DWORD milliseconds)
{
    note(waits);
    return real.waitForSingleObject(object, milliseconds);
}
DWORD WINAPI countedWaitForSingleObjectEx(HANDLE object, DWORD milliseconds, BOOL alertable)
{
    note(waits);
    return real.waitForSingleObjectEx(object, milliseconds, alertable);
}
DWORD WINAPI countedWaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL all, DWORD milliseconds)
{
    note(waits);
    return real.waitForMultipleObjects(count, objects, all, milliseconds);
}
DWORD WINAPI countedWaitForMultipleObjectsEx(DWORD count, const HANDLE* objects, BOOL all, DWORD milliseconds,
                                             BOOL alertable)
{
    note(waits);
    return real.waitForMultipleObjectsEx(count, objects, all, milliseconds, alertable);
}
BOOL WINAPI countedSleepConditionVariableCS(PCONDITION_VARIABLE condition, PCRITICAL_SECTION section,
                                            DWORD milliseconds)
{
    note(waits);
    return real.sleepConditionVariableCS(condition, section, milliseconds);
}
BOOL WINAPI countedSleepConditionVariableSRW(PCONDITION_VARIABLE condition, PSRWLOCK lock, DWORD milliseconds,
                                             ULONG flags)
{
    note(waits);
    return real.sleepConditionVariableSRW(condition, lock, milliseconds, flags);
}
void WINAPI countedSleep(DWORD milliseconds)
{
    note(waits);
    real.sleep(milliseconds);
}
DWORD WINAPI countedSleepEx(DWORD milliseconds, BOOL alertable)
{
    note(waits);
    return real.sleepEx(milliseconds, alertable);
}

// One row of the table: the import's name, where to keep the real address, and the wrapper that
// takes its place.
struct Redirect
{
    const char* name;
    void** real;
    void* counted;
};

// Function is deduced from both the saved pointer and the wrapper, so a wrapper whose parameters,
// return type or calling convention differ does not compile. This is the last type check, since
// the row itself holds untyped pointers.
template <typename Function>
Redirect redirect(const char* name, Function*& realSlot, Function* counted)
{
    return {name, reinterpret_cast<void**>(&realSlot), reinterpret_cast<void*>(counted)};
}

// Returns the table and sets count to its 28 rows. It is built on the first call and stores the
// addresses of the fields of real, not their values, so it stays right as they are filled in. A
// new function needs a field, a wrapper and a row here.
const Redirect* redirects(std::size_t& count)
{
    static const Redirect table[] = {
        redirect("malloc", real.malloc_, countedMalloc),
        redirect("calloc", real.calloc_, countedCalloc),
        redirect("realloc", real.realloc_, countedRealloc),
        redirect("free", real.free_, countedFree),
        redirect("_aligned_malloc", real.alignedMalloc, countedAlignedMalloc),
        redirect("_aligned_realloc", real.alignedRealloc, countedAlignedRealloc),
        redirect("_aligned_free", real.alignedFree, countedAlignedFree),
        redirect("HeapAlloc", real.heapAlloc, countedHeapAlloc),
        redirect("HeapReAlloc", real.heapReAlloc, countedHeapReAlloc),
        redirect("HeapFree", real.heapFree, countedHeapFree),
        redirect("LocalAlloc", real.localAlloc, countedLocalAlloc),
        redirect("LocalFree", real.localFree, countedLocalFree),
        redirect("GlobalAlloc", real.globalAlloc, countedGlobalAlloc),
        redirect("GlobalFree", real.globalFree, countedGlobalFree),
        redirect("VirtualAlloc", real.virtualAlloc, countedVirtualAlloc),
        redirect("VirtualFree", real.virtualFree, countedVirtualFree),
        redirect("EnterCriticalSection", real.enterCriticalSection, countedEnterCriticalSection),
        redirect("TryEnterCriticalSection", real.tryEnterCriticalSection, countedTryEnterCriticalSection),
        redirect("AcquireSRWLockExclusive", real.acquireSRWLockExclusive, countedAcquireSRWLockExclusive),
        redirect("AcquireSRWLockShared", real.acquireSRWLockShared, countedAcquireSRWLockShared),
        redirect("WaitForSingleObject", real.waitForSingleObject, countedWaitForSingleObject),
        redirect("WaitForSingleObjectEx", real.waitForSingleObjectEx, countedWaitForSingleObjectEx),
        redirect("WaitForMultipleObjects", real.waitForMultipleObjects, countedWaitForMultipleObjects),
        redirect("WaitForMultipleObjectsEx", real.waitForMultipleObjectsEx, countedWaitForMultipleObjectsEx),
        redirect("SleepConditionVariableCS", real.sleepConditionVariableCS, countedSleepConditionVariableCS),
        redirect("SleepConditionVariableSRW", real.sleepConditionVariableSRW, countedSleepConditionVariableSRW),
        redirect("Sleep", real.sleep, countedSleep),
        redirect("SleepEx", real.sleepEx, countedSleepEx),
    };
    count = sizeof table / sizeof table[0];
    return table;
}

// Grows with each redirected slot and is not cleared between modules, so a name imported by two of
// them appears twice.
std::string redirectedNames;

// Import slots are usually read-only once a module is loaded, so the page is made writable for the
// one store. If that is refused, the slot keeps its old address and the result is false.
bool replaceSlot(ULONG_PTR* slot, void* counted)
{
    DWORD oldProtection = 0;
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &oldProtection)) {
        return false;
    }
    *slot = reinterpret_cast<ULONG_PTR>(counted);
    // Puts the old protection back. The last argument is required even though its result is not
    // used, as the call fails without a valid pointer there.
    VirtualProtect(slot, sizeof *slot, oldProtection, &oldProtection);
    return true;
}

} // namespace

// Walks the import table of a module already mapped by the loader, so offsets in the headers can
// be added straight to the base. Returns the number of slots redirected by this call: a second
// call on the same module finds the wrappers in place and returns 0. A null handle, a bad
// signature or a module without imports also gives 0.
int countImportsOf(HMODULE module)
{
    auto* base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (base == nullptr || dos->e_magic != IMAGE_DOS_SIGNATURE) {
        return 0;
    }
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) {
        return 0;
    }
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) {
        return 0;
    }
    std::size_t count = 0;
    const Redirect* table = redirects(count);
    int redirected = 0;
    // One descriptor per imported DLL, ended by one whose Name is 0. The DLL's name is not
    // compared, so a function matches whichever library supplies it.
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); d->Name != 0;
         ++d) {
        // The names come from the lookup table, the addresses live in the import slots.
        if (d->OriginalFirstThunk == 0) {
            continue;
        }
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        // The two arrays run in parallel, entry n of one naming slot n of the other, so they must
        // advance together, also past entries that are skipped.
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by ordinal carries a number in place of a name, and reading it as an
            // offset would point to nonsense.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            const char* name = reinterpret_cast<const char*>(byName->Name);
            for (std::size_t i = 0; i < count; ++i) {
                if (std::strcmp(name, table[i].name) != 0) {
                    continue;
                }
                void* original = reinterpret_cast<void*>(slots->u1.Function);
                // Already redirected. Saving this address as the real one would make the wrapper
                // call itself without end.
                if (original == table[i].counted) {
                    break;
                }
                *table[i].real = original;
                // The real address was stored just above, before the slot changes, because another
                // thread may call through the slot at once and the wrapper would otherwise jump to
                // null.
                if (replaceSlot(reinterpret_cast<ULONG_PTR*>(&slots->u1.Function), table[i].counted)) {
                    ++redirected;
                    redirectedNames += redirectedNames.empty() ? name : std::string(" ") + name;
                }
                break;
            }
        }
    }
    return redirected;
}

// Names separated by single spaces in the order they were redirected, for example "malloc free
// Sleep"; empty if nothing was.
std::string countedImportNames()
{
    return redirectedNames;
}

// Only one thread is watched at a time: a call from another thread replaces it, and false ends the
// watch whichever thread passes it. The counters are left as they are.
void watchThisThread(bool watch)
{
    watchedThread.store(watch ? GetCurrentThreadId() : 0, std::memory_order_relaxed);
}

// Leaves the watch and the redirected slots alone, so one module can be measured several times.
void resetImportCounts()
{
    allocations.store(0);
    frees.store(0);
    waits.store(0);
}

// Three separate loads and not one snapshot; the numbers belong together only when the watched
// thread is making no counted calls meanwhile.
ImportCounts importCounts()
{
    return {allocations.load(), frees.load(), waits.load()};
}
