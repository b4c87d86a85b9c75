#include "navigation/RecastMemory.h"

#include <RecastAlloc.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace towerloom {

namespace {

// Each block carries its capacity in front of what Recast sees; 16 bytes keep malloc's alignment.
struct alignas(16) BlockHeader {
    std::size_t capacity;
};

class BlockCache {
public:
    ~BlockCache() {
        for (auto& [capacity, block] : free_) std::free(block);
    }
    void* take(std::size_t size) {
        // The smallest kept block that holds `size` without wasting more than it asks for.
        const auto it = free_.lower_bound(size);
        if (it != free_.end() && it->first / 2 <= size) {
            BlockHeader* block = it->second;
            bytes_ -= it->first;
            free_.erase(it);
            return block + 1;
        }
        auto* block = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
        if (block == nullptr) return nullptr;
        block->capacity = size;
        return block + 1;
    }
    void give(void* pointer) {
        if (pointer == nullptr) return;
        BlockHeader* block = static_cast<BlockHeader*>(pointer) - 1;
        if (bytes_ + block->capacity > kRecastKeptBytes) {
            std::free(block);
            return;
        }
        bytes_ += block->capacity;
        free_.emplace(block->capacity, block);
    }
    std::size_t bytes() const { return bytes_; }

private:
    std::multimap<std::size_t, BlockHeader*> free_;
    std::size_t bytes_ = 0;
};

// Recast frees every block on the thread that allocated it (a build runs on one thread).
BlockCache& cache() {
    thread_local BlockCache perThread;
    return perThread;
}

void* allocate(std::size_t size, rcAllocHint) { return cache().take(size); }
void release(void* pointer) { cache().give(pointer); }

}  // namespace

void keepRecastMemory() {
    static std::once_flag installed;
    std::call_once(installed, [] { rcAllocSetCustom(allocate, release); });
}

std::size_t recastBytesKept() { return cache().bytes(); }

}  // namespace towerloom
