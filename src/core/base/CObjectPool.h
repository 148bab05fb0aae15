#pragma once

#include "CMemoryHints.h"

#include <cstddef>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZELKA_POOL_DISABLED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELKA_POOL_DISABLED 1
#endif
#endif

// Fixed-size allocator for the small records a track holds by the hundred
// thousand (points, triangles): objects are carved from large slabs and
// recycled through a free list, and the slabs go back to the system when
// the last object of the pool is freed. Used from the user-interface thread
// only, like all data objects. Address-sanitizer builds use the ordinary
// allocator so that misuse is still caught.
template <std::size_t Size, std::size_t Align = alignof(std::max_align_t)> class CObjectPool {
public:
    static void* Allocate(std::size_t n)
    {
#if defined(ZELKA_POOL_DISABLED)
        return ::operator new(n);
#else
        if (n != Size)
            return ::operator new(n);
        Pool& p = Instance();
        Node* node = p.free;
        if (node) {
            p.free = node->next;
        } else {
            if (p.fresh == p.freshEnd)
                p.Grow();
            node = p.fresh++;
        }
        ++p.live;
        --p.available;
        return node;
#endif
    }

    static void Free(void* ptr, std::size_t n)
    {
#if defined(ZELKA_POOL_DISABLED)
        (void)n;
        ::operator delete(ptr);
#else
        if (!ptr)
            return;
        if (n != Size) {
            ::operator delete(ptr);
            return;
        }
        Pool& p = Instance();
        Node* node = static_cast<Node*>(ptr);
        node->next = p.free;
        p.free = node;
        ++p.available;
        if (--p.live == 0 && p.slabs.size() > 1)
            p.Release();
#endif
    }

    // Makes room for count more objects (a reader about to make that many):
    // what the pool lacks comes in one slab of that size, so a long list
    // takes the memory it fills and no more.
    static void Reserve(std::size_t count)
    {
#if defined(ZELKA_POOL_DISABLED)
        (void)count;
#else
        Pool& p = Instance();
        if (count > p.available)
            p.AddSlab(count - p.available);
#endif
    }

private:
    union Node {
        Node* next;
        alignas(Align) unsigned char bytes[Size];
    };
    // Slabs of at least this many bytes are blocks of their own (mapped in
    // at once); smaller ones come from the ordinary allocator.
    static constexpr std::size_t kBlockFrom = std::size_t(64) << 10;
    struct Slab {
        Node* nodes;
        std::size_t bytes;
    };
    struct Pool {
        Node* free = nullptr; // nodes given back
        // The newest slab's nodes not handed out yet: each node is touched
        // first when its object is made.
        Node* fresh = nullptr;
        Node* freshEnd = nullptr;
        std::size_t live = 0;
        std::size_t available = 0; // free and fresh nodes
        std::vector<Slab> slabs;

        void Grow()
        {
            // A small first slab; then huge-page blocks.
            AddSlab(slabs.empty() ? 512 : CMemoryHints::kHugeBlock / sizeof(Node));
        }
        void AddSlab(std::size_t count)
        {
            std::size_t bytes = count * sizeof(Node);
            if (bytes >= kBlockFrom) {
                // The block may round up: its nodes are all used.
                bytes = CMemoryHints::BlockSize(bytes);
                count = bytes / sizeof(Node);
            }
            Node* nodes =
                static_cast<Node*>(bytes >= kBlockFrom ? CMemoryHints::AllocateBlock(bytes) : ::operator new(bytes));
            slabs.push_back(Slab{nodes, bytes});
            // What is left of the previous slab joins the free list.
            while (fresh != freshEnd) {
                fresh->next = free;
                free = fresh++;
            }
            fresh = nodes;
            freshEnd = nodes + count;
            available += count;
        }
        void Release()
        {
            for (const Slab& s : slabs) {
                if (s.bytes >= kBlockFrom)
                    CMemoryHints::FreeBlock(s.nodes, s.bytes);
                else
                    ::operator delete(s.nodes);
            }
            slabs.clear();
            free = fresh = freshEnd = nullptr;
            available = 0;
        }
    };
    static Pool& Instance()
    {
        // Never destroyed: objects may be freed during static destruction.
        static Pool* pool = new Pool;
        return *pool;
    }
};
