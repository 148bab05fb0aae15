#include "CCamera.h"
#include "CPicker.h"
#include "CVertex.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The eye at (0, 0, 100) looking down the z axis: a point's depth is
// 100 - z, the near plane lies at z = 99.7 and the far plane at z = -19900.
CCamera StraightDown()
{
    CCamera camera;
    camera.SetViewport(400, 300);
    camera.SetDistance(100.0);
    camera.SetRotation(0.0, 0.0, 0.0);
    return camera;
}

// The click that lands on where the point projects, wherever that is.
bool ClickOn(const CCamera& camera, const CVertex& p, int& mx, int& my)
{
    double wx = 0, wy = 0;
    if (!camera.Project(p.m_X, p.m_Y, p.m_Z, wx, wy))
        return false;
    mx = static_cast<int>(std::trunc(wx));
    my = camera.Height() - static_cast<int>(std::trunc(wy));
    return true;
}

struct DepthCase {
    const char* name;
    double x, y, z;
    bool pickable;
};

} // namespace

TEST(PickerTest, OnlyPointsBetweenTheNearAndTheFarPlaneArePicked)
{
    const DepthCase cases[] = {
        {"in front, on the axis", 0, 0, 0, true},
        {"just beyond the near plane", 0, 0, 99.5, true},
        {"between the eye and the near plane", 0, 0, 99.9, false},
        {"behind the eye, on the axis", 0, 0, 150, false},
        // Behind the eye a point shows up mirrored on the other side.
        {"behind the eye, off the axis", -10, 4, 130, false},
        {"beyond the far plane", 0, 0, -25000, false},
    };
    const CCamera camera = StraightDown();
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        CVertex point(c.x, c.y, c.z);
        int mx = 0, my = 0;
        ASSERT_TRUE(ClickOn(camera, point, mx, my));
        ASSERT_TRUE(mx >= 0 && mx < 400 && my >= 0 && my < 300);
        CPicker picker(camera, mx, my);
        EXPECT_EQ(picker.Test(&point, 0, 0, 0), c.pickable);
        EXPECT_EQ(picker.Selected(), c.pickable ? &point : nullptr);
    }
}

TEST(PickerTest, APointBehindTheEyeOnTheCursorLosesToAPointInFront)
{
    const CCamera camera = StraightDown();
    // The block's offset moves the point behind the eye; on its own it
    // would be in front.
    CVertex behind(0, 0, 50);
    CVertex front(8, 0, 0);
    CPicker picker(camera, 200, 150);
    picker.Test(&behind, 0, 0, 100);
    picker.Test(&front, 0, 0, 0);
    EXPECT_EQ(picker.Selected(), &front);
    EXPECT_GT(picker.BestDistance(), 0.0);
}
