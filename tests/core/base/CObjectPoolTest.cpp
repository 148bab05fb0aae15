#include "CObjectPool.h"
#include "CPolygon.h"
#include "CVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace {

// A pool of its own, so that other tests' points do not share it.
struct Record {
    std::uint64_t words[3];
};
using Pool = CObjectPool<sizeof(Record), alignof(Record)>;

std::uintptr_t Address(void* p) { return reinterpret_cast<std::uintptr_t>(p); }

} // namespace

// Reserved room is handed out in a row; objects are distinct and aligned
// through reserving, growing past the reservation, freeing in between and
// the pool giving everything back when the last object goes.
TEST(CObjectPoolTest, ReservedObjectsComeInARowAndThePoolSurvivesEmptying)
{
    for (int round = 0; round < 2; ++round) {
        const std::size_t reserved = 5000;
        Pool::Reserve(reserved);
        std::vector<void*> objects;
        for (std::size_t i = 0; i < reserved; ++i)
            objects.push_back(Pool::Allocate(sizeof(Record)));
#if !defined(ZELKA_POOL_DISABLED)
        for (std::size_t i = 1; i < reserved; ++i)
            ASSERT_EQ(Address(objects[i]), Address(objects[i - 1]) + sizeof(Record)) << i;
#endif
        // Past the reservation, with holes freed and taken again.
        for (std::size_t i = 0; i < 40000; ++i)
            objects.push_back(Pool::Allocate(sizeof(Record)));
        for (std::size_t i = 0; i < objects.size(); i += 3) {
            Pool::Free(objects[i], sizeof(Record));
            objects[i] = Pool::Allocate(sizeof(Record));
        }
        std::set<std::uintptr_t> distinct;
        for (void* p : objects) {
            ASSERT_EQ(Address(p) % alignof(Record), 0u);
            distinct.insert(Address(p));
        }
        EXPECT_EQ(distinct.size(), objects.size());
        for (void* p : objects) {
            // Every byte is the object's own.
            std::fill_n(static_cast<unsigned char*>(p), sizeof(Record), static_cast<unsigned char>(round));
        }
        for (void* p : objects)
            Pool::Free(p, sizeof(Record));
    }
}

// Points and triangles come by the hundred thousand: their members are laid
// out without holes, 64 bytes a point and 40 a triangle (with the layout
// rules of GCC and Clang on x86-64).
TEST(CObjectPoolTest, PointsAndTrianglesAreSmall)
{
#if defined(__GNUC__) && defined(__x86_64__)
    EXPECT_LE(sizeof(CVertex), 64u);
    EXPECT_LE(sizeof(CPolygon), 40u);
#endif
    auto points = std::make_unique<CVertex>(1.0, 2.0, 3.0);
    EXPECT_EQ(Address(points.get()) % alignof(CVertex), 0u);
}
