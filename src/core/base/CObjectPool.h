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
template <std::size_t Size> class CObjectPool {
public:
    static void* Allocate(std::size_t n)
    {
#if defined(ZELKA_POOL_DISABLED)
        return ::operator new(n);
#else
        if (n != Size)
            return ::operator new(n);
        Pool& p = Instance();
        if (!p.free)
            p.Grow();
        Node* node = p.free;
        p.free = node->next;
        ++p.live;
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
        if (--p.live == 0 && p.slabs.size() > 1)
            p.Release();
#endif
    }

private:
    union Node {
        Node* next;
        alignas(std::max_align_t) unsigned char bytes[Size];
    };
    struct Slab {
        Node* nodes;
        bool huge;
    };
    struct Pool {
        Node* free = nullptr;
        std::size_t live = 0;
        std::vector<Slab> slabs;

        void Grow()
        {
            // A small first slab; then huge-page blocks.
            bool huge = !slabs.empty();
            std::size_t count = huge ? CMemoryHints::kHugeBlock / sizeof(Node) : 512;
            Node* nodes =
                static_cast<Node*>(huge ? CMemoryHints::AllocateHugeBlock() : ::operator new(sizeof(Node) * count));
            slabs.push_back(Slab{nodes, huge});
            for (std::size_t i = count; i-- > 0;) {
                nodes[i].next = free;
                free = &nodes[i];
            }
        }
        void Release()
        {
            for (const Slab& s : slabs) {
                if (s.huge)
                    CMemoryHints::FreeHugeBlock(s.nodes);
                else
                    ::operator delete(s.nodes);
            }
            slabs.clear();
            free = nullptr;
        }
    };
    static Pool& Instance()
    {
        // Never destroyed: objects may be freed during static destruction.
        static Pool* pool = new Pool;
        return *pool;
    }
};
