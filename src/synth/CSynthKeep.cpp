#include "CSynthKeep.h"

#include "CByteWriter.h"
#include "CFixedPoint.h"
#include "CSynthShape.h"

#include <cmath>

namespace {

struct Plan {
    int across;      // physical points across the road strip
    int along;       // rows of physical points around the circuit
    bool twoPerQuad; // two triangles per grid cell, else one
    int aiSections;  // points of each AI line
    int pitPoints;
    int extraPoints;
    int stallGroups;
    int cameras;
    int pitLaneRecords;
    int boundaryPoints;
    int longRun; // pairs of the long run of block table 4
};

Plan PlanFor(CSynthModels::Size size)
{
    if (size == CSynthModels::Size::Large)
        // 60,000 points; one triangle per cell keeps the triangle count
        // within its 16-bit word (56,981).
        return Plan{20, 3000, false, 3000, 300, 200, 6, 40, 4, 3000, 5001};
    return Plan{5, 240, true, 200, 40, 20, 2, 8, 2, 240, 1200};
}

std::int32_t Fx(double v) { return CFixedPoint::FromDouble(v); }

void Pair(CByteWriter& out, double x, double y)
{
    out.WriteS32(Fx(x));
    out.WriteS32(Fx(y));
}

// A point beside the centre line at t, offset sideways (positive to the
// left of the direction of travel).
void Beside(double t, double offset, double& x, double& y)
{
    double cx, cy, dx, dy;
    CSynthShape::CenterLine(t, cx, cy, dx, dy);
    x = cx - dy * offset;
    y = cy + dx * offset;
}

void Line(CByteWriter& out, int n, double t0, double t1, double offset, double wobble)
{
    for (int i = 0; i < n; ++i) {
        double t = t0 + (t1 - t0) * i / n;
        double x, y;
        Beside(t, offset + wobble * std::sin(t * 40.0), x, y);
        Pair(out, x, y);
    }
}

void Rows(CByteWriter& out, int n, int seed)
{
    for (int i = 0; i < n; ++i) {
        out.WriteU16(i);
        out.WriteU16((seed + i) & 0xFF);
        out.WriteU16(seed);
        out.WriteU16(i % 3);
    }
}

// Block table records: runs of pairs (a = 0xFFFF) that end in each of the
// ways a run can end, and plain records between them. Pair values keep
// clear of the two words that end a run.
void BlockTable(CByteWriter& out, int table, int longRun, CSynthRandom& rnd, int& records)
{
    auto run = [&](int pairs) {
        out.WriteU16(0xFFFF);
        out.WriteU16(table * 16 + records);
        for (int k = 0; k < pairs; ++k) {
            out.WriteU16(rnd.Range(0, 60000));
            out.WriteU16(rnd.Range(0, 60000));
        }
        ++records;
    };
    auto plain = [&](int a) {
        // b = 0xFCFC: also the word that ends a run before it
        out.WriteU16(a);
        out.WriteU16(0xFCFC);
        ++records;
    };
    records = 0;
    run(3 + table);
    plain(table);
    run(5);
    run(0); // ends the previous run with its 0xFFFF
    run(2);
    plain(100 + table);
    if (table == 3) {
        run(longRun);
        if (longRun >= 5001) {
            // A full run ends without looking at the next words.
            out.WriteU16(7);
            out.WriteU16(8);
            ++records;
        } else {
            plain(200);
        }
    }
}

std::vector<std::uint8_t> Keep(const Plan& plan)
{
    CSynthRandom rnd(0x4B454550u);
    CByteWriter out;

    // Physical section.
    out.WriteU32(0); // size, patched below
    out.WriteU16(1);
    out.WriteU16(2);
    out.WriteU16(0x10);
    out.WriteU16(0x20);
    out.WriteU16(plan.along); // m_DRows
    CByteWriter blocks;
    int counts[4];
    for (int t = 0; t < 4; ++t)
        BlockTable(blocks, t, plan.longRun, rnd, counts[t]);
    // Table 2's count is not a multiple of 16: 40 for 2 records and so on.
    for (int t = 0; t < 4; ++t)
        out.WriteU16(counts[t] * 16 + (t == 1 ? 8 : 0));
    out.WriteU16(0x1234);
    out.WriteBytes(blocks.Data());

    const int points = plan.across * plan.along;
    out.WriteU16(points);
    out.WriteU16(0);
    const double half = CSynthShape::kHalfRoadWidth + 4.0;
    for (int r = 0; r < plan.along; ++r) {
        double t = static_cast<double>(r) / plan.along;
        for (int c = 0; c < plan.across; ++c) {
            double offset = -half + 2.0 * half * c / (plan.across - 1);
            double x, y;
            Beside(t, offset, x, y);
            out.WriteS32(Fx(x));
            out.WriteS32(Fx(CSynthShape::Height(x, y)));
            out.WriteS32(Fx(y));
        }
    }

    static const int kTypes[] = {0, 1, 2, 3, 4, 5, 6, 128, 131, 132, 133};
    const int cells = (plan.across - 1) * plan.along;
    const int triangles = cells * (plan.twoPerQuad ? 2 : 1);
    out.WriteU16(triangles);
    out.WriteU16(0);
    for (int r = 0; r < plan.along; ++r) {
        int next = (r + 1) % plan.along; // the strip closes on itself
        for (int c = 0; c + 1 < plan.across; ++c) {
            int a = r * plan.across + c, b = a + 1;
            int d = next * plan.across + c, e = d + 1;
            bool road = c > 0 && c + 2 < plan.across;
            int type = road ? 1 : kTypes[(r + c) % 11];
            out.WriteU16(a);
            out.WriteU16(b);
            out.WriteU16(e);
            out.WriteU16(type);
            if (plan.twoPerQuad) {
                out.WriteU16(a);
                out.WriteU16(e);
                out.WriteU16(d);
                out.WriteU16(road ? 2 : type);
            }
        }
    }
    out.WriteU16(plan.along);
    for (int i = 0; i < plan.along; ++i)
        out.WriteU16(i * plan.across);
    out.WriteU16(0xABCD); // m_EndOfSubFile1_1
    out.WriteU16(0x0001); // m_EndOfSubFile1_2
    if (out.Size() % 4 != 0)
        out.WriteU16(0);
    out.PatchU32(0, static_cast<std::uint32_t>(out.Size() - 4));

    // AI data section.
    std::size_t aiStart = out.Size();
    out.WriteU32(0);
    const int n = plan.aiSections;
    out.WriteU16(3);
    out.WriteU16(1);
    out.WriteU16(0);
    out.WriteU16(n);
    out.WriteU16(0);
    out.WriteU16(0x55);
    const double w = CSynthShape::kHalfRoadWidth;
    Line(out, n, 0.0, 1.0, w, 0.0);    // left edge
    Line(out, n, 0.0, 1.0, 0.0, 4.0);  // racing line
    Line(out, n, 0.0, 1.0, 4.0, 2.0);  // overtaking line
    Line(out, n, 0.0, 1.0, -4.0, 2.0); // back markers line
    Line(out, n, 0.0, 1.0, -w, 0.0);   // right edge
    for (int i = 0; i < n; ++i) {
        out.WriteByte(i & 0xFF);
        out.WriteByte(i % 7);
        out.WriteByte(200);
        out.WriteByte(255);
        out.WriteU32(static_cast<std::uint32_t>(i % 5 == 0 ? -i : i * 1000));
    }
    const int m = plan.pitPoints;
    out.WriteU16(1);
    out.WriteU16(m);
    out.WriteU16(0);
    out.WriteU16(7);
    Line(out, m, 0.95, 1.05, w + 10.0, 0.0);
    Line(out, m, 0.95, 1.05, w + 14.0, 0.0);
    Line(out, m, 0.95, 1.05, w + 18.0, 0.0);
    Rows(out, m, 11);
    const int k = plan.extraPoints;
    out.WriteU16(2);
    out.WriteU16(k);
    out.WriteU16(0);
    out.WriteU16(9);
    Line(out, k, 0.2, 0.3, -w - 6.0, 0.0);
    Line(out, k, 0.2, 0.3, -w - 8.0, 0.0);
    Rows(out, k, 13);
    for (int g = 0; g < plan.stallGroups; ++g) {
        // Header word 1 passes the group test by its high byte (3) or by its
        // low byte (g + 3).
        out.WriteU16(g % 2 == 0 ? 0x0300 | g : 0x0100 | (g + 3));
        int c = 3 + g;
        out.WriteU16(c);
        out.WriteU16(g);
        out.WriteU16(0);
        double t = 0.96 + 0.01 * g;
        for (int l = 0; l < 3; ++l)
            Line(out, c, t, t + 0.005, w + 20.0 + 2.0 * l, 0.0);
        Rows(out, c, 20 + g);
    }
    for (int i = 0; i < 212; ++i)
        out.WriteU32(i == 0 ? 0u : static_cast<std::uint32_t>(i * 2654435761u));
    out.PatchU32(aiStart, static_cast<std::uint32_t>(out.Size() - aiStart - 4));

    // Cameras: two positions and two outlines each.
    out.WriteU32(static_cast<std::uint32_t>(plan.cameras * 128));
    for (int r = 0; r < plan.cameras; ++r) {
        double t = static_cast<double>(r) / plan.cameras;
        double x1, y1, x2, y2;
        Beside(t, w + 25.0, x1, y1);
        Beside(t + 0.02, 0.0, x2, y2);
        out.WriteU32(static_cast<std::uint32_t>(r));
        out.WriteS32(Fx(x1));
        out.WriteS32(Fx(CSynthShape::Height(x1, y1) + 8.0));
        out.WriteS32(Fx(y1));
        out.WriteS32(Fx(x2));
        out.WriteS32(Fx(CSynthShape::Height(x2, y2)));
        out.WriteS32(Fx(y2));
        out.WriteU32(static_cast<std::uint32_t>(r * 3));
        out.WriteU32(r % 2 == 0 ? 0x100u : 0u);
        for (int o = 0; o < 2; ++o) {
            double s = 30.0 + 20.0 * o;
            const double cx[4] = {x1 - s, x1 + s, x1 + s, x1 - s};
            const double cy[4] = {y1 - s, y1 - s, y1 + s, y1 + s};
            for (double v : cx)
                out.WriteS32(Fx(v));
            for (double v : cy)
                out.WriteS32(Fx(v));
        }
        for (int i = 25; i < 32; ++i)
            out.WriteS32(Fx(i * 0.5));
    }

    // Pit lane records: four points (x, z, y and two more words) each.
    out.WriteU32(static_cast<std::uint32_t>(plan.pitLaneRecords * 80));
    for (int r = 0; r < plan.pitLaneRecords; ++r) {
        for (int p = 0; p < 4; ++p) {
            double x, y;
            Beside(0.97 + 0.005 * p + 0.001 * r, w + 12.0, x, y);
            out.WriteS32(Fx(x));
            out.WriteS32(Fx(CSynthShape::Height(x, y)));
            out.WriteS32(Fx(y));
            out.WriteS32(Fx(p));
            out.WriteS32(Fx(-1.5 * r));
        }
    }

    // Boundary: a ring outside the road, one wall item per segment.
    const int b = plan.boundaryPoints;
    out.WriteU32(static_cast<std::uint32_t>(8 + b * 8 + b * 16));
    out.WriteU16(0x0102);
    out.WriteU16(0x0304);
    out.WriteU16(b);
    out.WriteU16(b);
    Line(out, b, 0.0, 1.0, w + 30.0, 1.5);
    for (int i = 0; i < b; ++i) {
        out.WriteU16(i % 4);
        out.WriteU16(1);
        out.WriteU16(0);
        out.WriteU16(0x8000);
        out.WriteU16(i);
        out.WriteU16((i + 1) % b);
        out.WriteU16(0);
        out.WriteU16(i & 0xFF);
    }
    return out.Take();
}

} // namespace

std::vector<std::uint8_t> CSynthKeep::MakeKeepFile(CSynthModels::Size size) { return Keep(PlanFor(size)); }

std::vector<std::uint8_t> CSynthKeep::MakeFreeFile()
{
    // A big file without models: only the terminating zero word.
    return std::vector<std::uint8_t>(4, 0);
}
