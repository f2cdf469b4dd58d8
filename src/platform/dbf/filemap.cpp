// Reading a shared table through a read-only mapping: see FileMap in
// dbfcore.h. A SIGBUS on a mapped page (the file was made shorter by another
// program) is answered here by a zero page in its place and a mark the
// reader checks; a SIGBUS anywhere else goes on to the handler that was
// there before, or ends the program as it would have.
#include "platform/dbf/dbfcore.h"

#include "platform/disk/disk.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>

#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace cvd::dbfcore {

namespace {

struct MapSlot {
    std::atomic<quintptr> base{0};
    std::atomic<size_t> len{0};
    std::atomic<bool> hit{false};
};

constexpr int kSlots = 256;
MapSlot g_slots[kSlots];
struct sigaction g_previous;
uintptr_t g_pageSize = 4096;

void onBusError(int sig, siginfo_t* info, void* context)
{
    const quintptr a = quintptr(info->si_addr);
    for (MapSlot& s : g_slots) {
        const quintptr b = s.base.load(std::memory_order_acquire);
        if (b && a >= b && a < b + s.len.load(std::memory_order_acquire)) {
            void* zero = ::mmap(reinterpret_cast<void*>(a & ~(g_pageSize - 1)), g_pageSize, PROT_READ,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
            if (zero == MAP_FAILED)
                break;   // no zero page: the fault would repeat for ever
            s.hit.store(true, std::memory_order_release);
            return;
        }
    }
    if ((g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_sigaction) {
        g_previous.sa_sigaction(sig, info, context);
        return;
    }
    if (!(g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(sig);
        return;
    }
    // Not a mapping of ours (or no zero page could stand in): the fault
    // repeats under the default action.
    ::signal(SIGBUS, SIG_DFL);
}

void installHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_pageSize = uintptr_t(::sysconf(_SC_PAGESIZE));
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_sigaction = onBusError;
        sa.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGBUS, &sa, &g_previous);
    });
}

// Local file systems, whose mappings and reads share one page cache.
bool localFileSystem(int fd)
{
    // One that cannot be told is read through the file, as a share is.
    struct statfs fs;
    if (!disk::FileSystemOfOpen(fd, &fs, QString()).isYes())
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:          // ext2, ext3 and ext4
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace

const char* FileMap::at(int fd, qint64 offset, qint64 len)
{
    if (state_ < 0 || fd < 0 || offset < 0 || len < 0)
        return nullptr;
    if (offset + len <= size_ && base_)
        return base_ + offset;
    if (state_ == 0) {
        state_ = localFileSystem(fd) ? 1 : -1;
        if (state_ < 0)
            return nullptr;
        installHandler();
    }
    // The file has grown (records appended) or is not mapped yet.
    // A size that cannot be read maps nothing: the caller reads the file,
    // which tells the failure.
    const disk::Sized size = disk::SizeOf(fd, QString());
    if (!size.isYes() || offset + len > size.size)
        return nullptr;
    reset();
    int slot = -1;
    for (int i = 0; i < kSlots && slot < 0; ++i) {
        quintptr expected = 0;
        // 1 holds the slot until the mapping's address is known.
        if (g_slots[i].base.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
            slot = i;
    }
    if (slot < 0)
        return nullptr;
    // A file that cannot be mapped is read instead, from now on.
    const disk::Mapped mapped = disk::MapShared(fd, size.size, QString());
    if (!mapped.isYes()) {
        g_slots[slot].base.store(0, std::memory_order_release);
        state_ = -1;
        return nullptr;
    }
    base_ = const_cast<char*>(mapped.at);
    size_ = size.size;
    slot_ = slot;
    g_slots[slot].hit.store(false, std::memory_order_relaxed);
    g_slots[slot].len.store(size_t(size_), std::memory_order_release);
    g_slots[slot].base.store(quintptr(base_), std::memory_order_release);
    return base_ + offset;
}

bool FileMap::truncated() const
{
    return slot_ >= 0 && g_slots[slot_].hit.load(std::memory_order_acquire);
}

void FileMap::reset()
{
    if (slot_ >= 0) {
        g_slots[slot_].base.store(0, std::memory_order_release);
        g_slots[slot_].len.store(0, std::memory_order_release);
        slot_ = -1;
    }
    if (base_)
        disk::Unmap(base_, size_);
    base_ = nullptr;
    size_ = 0;
}

void FileMap::giveUp()
{
    reset();
    state_ = -1;
}

void FileMap::forget()
{
    reset();
    state_ = 0;
}

} // namespace cvd::dbfcore
