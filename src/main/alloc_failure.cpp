// The global allocation functions, replaced so that a failed allocation anywhere in the program
// writes "memory allocation of N bytes failed" and aborts, instead of throwing std::bad_alloc
// into code that could turn it into a quiet exit. A new-handler, when one is set, still gets its
// chance first.
#include <cstdlib>
#include <new>

#include <unistd.h>

namespace {

[[noreturn]] void allocation_failed(std::size_t size) noexcept {
    // No allocation here: the message is built in a fixed buffer and written directly.
    char line[64] = "memory allocation of ";
    std::size_t at = 21;
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + size % 10);
        size /= 10;
    } while (size != 0);
    while (n > 0) line[at++] = digits[--n];
    for (const char* tail = " bytes failed\n"; *tail != '\0'; ++tail) line[at++] = *tail;
    ssize_t ignored = write(STDERR_FILENO, line, at);
    (void)ignored;
    std::abort();
}

// Asks try_allocate until it gives memory, calling the new-handler in between as operator new does;
// with no handler, or one that throws, the failure line is written and the process aborts.
template <class TryAllocate>
void* allocate_or_abort(std::size_t size, TryAllocate try_allocate) noexcept {
    for (;;) {
        if (void* p = try_allocate()) return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) allocation_failed(size);
        try {
            handler();
        } catch (...) {
            allocation_failed(size);
        }
    }
}

void* allocate(std::size_t size) noexcept {
    if (size == 0) size = 1;
    return allocate_or_abort(size, [size] { return std::malloc(size); });
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) noexcept {
    if (size == 0) size = 1;
    std::size_t align = static_cast<std::size_t>(alignment);
    if (align < sizeof(void*)) align = sizeof(void*);
    return allocate_or_abort(size, [size, align] {
        void* p = nullptr;
        return posix_memalign(&p, align, size) == 0 ? p : nullptr;
    });
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_aligned(size, alignment);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
