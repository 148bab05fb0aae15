/*
 * Builds the track's big file of seven models (terrain, road, objects, barriers, cones, walls,
 * trees) and a car model, each written in an "M3D" layout. Geometry comes from Grid, which samples
 * a position function into row-major vertices and two triangles per cell; Ribbon, Box and the cone
 * lambda supply those functions from CSynthShape's centre line and height. A Model pairs
 * sub-objects with blocks that place them by parent, first sub-object and count, and WriteModel
 * serialises both. Size::Large picks denser grids and many more placements.
 */
#include "CSynthModels.h"

#include "CByteWriter.h"
#include "CFixedPoint.h"
#include "CSynthShape.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A vertex with x and y on the plan and z as height (written as x, z, y), plus texture coordinates
// as 16-bit fractions from UV.
struct Vtx {
    double x, y, z;
    std::uint16_t u, v;
};

// A triangle whose corners index the verts of the same Sub, and whose tex indexes the model's
// texture list.
struct Poly {
    std::uint16_t p1, p2, p3, tex;
    std::uint8_t r, g, b;
};

struct Sub {
    std::string name;
    std::vector<Vtx> verts;
    std::vector<Poly> polys;
};

// A placement record: parent indexes the model's blocks (-1 for the root), and first and count
// select a range of subs.
struct Block {
    int parent = -1;
    int damage = 0;
    int x = 0, y = 0, z = 0;
    int count = 0;
    int first = 0;
    int extra = 0; // a free value so records differ
};

struct Model {
    std::vector<Block> blocks;
    std::vector<Sub> subs;
    std::vector<std::string> textures;
    // Written in the header as unk4 first, then unk2.
    std::int32_t unk2 = 0, unk4 = 0;
};

// A grid sub-object of w x h cells; pos(i, j) gives the corner at column i
// of w + 1 and row j of h + 1.
Sub Grid(const std::string& name, int w, int h, const std::function<Vtx(int, int)>& pos, int tex, std::uint8_t r,
         std::uint8_t g, std::uint8_t b)
{
    Sub s;
    s.name = name;
    // Vertex (i, j) lands at index j * (w + 1) + i, which the at lambda relies on; for w = 2, h =
    // 1 that gives 6 vertices and 4 triangles, and the cast keeps indices in 16 bits.
    s.verts.reserve(static_cast<std::size_t>((w + 1) * (h + 1)));
    for (int j = 0; j <= h; ++j)
        for (int i = 0; i <= w; ++i)
            s.verts.push_back(pos(i, j));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            auto at = [&](int ii, int jj) { return static_cast<std::uint16_t>(jj * (w + 1) + ii); };
            // Each cell is split along its (i, j) to (i + 1, j + 1) diagonal, both halves wound
            // the same way.
            s.polys.push_back(Poly{at(i, j), at(i + 1, j), at(i + 1, j + 1), static_cast<std::uint16_t>(tex), r, g, b});
            s.polys.push_back(Poly{at(i, j), at(i + 1, j + 1), at(i, j + 1), static_cast<std::uint16_t>(tex), r, g, b});
        }
    return s;
}

// Keeps only the fractional part scaled to 0..65535, so coordinates repeat every unit: 1.25 gives
// 16383, and any whole number, 1.0 included, gives 0.
std::uint16_t UV(double f)
{
    double frac = f - std::floor(f);
    return static_cast<std::uint16_t>(frac * 65535.0);
}

void WriteModel(CByteWriter& out, const Model& m)
{
    // Four bytes, so the zero after the tag is written too.
    out.WriteBytes("M3D", 4); // "M3D" and its terminating zero
    out.WriteS32(m.unk4);
    out.WriteS32(m.unk2);
    // Block and sub-object counts are 16-bit words, while the texture count is a 32-bit word.
    out.WriteU16(static_cast<int>(m.blocks.size()));
    out.WriteU16(static_cast<int>(m.subs.size()));
    out.WriteS32(static_cast<std::int32_t>(m.textures.size()));
    out.WriteS32(0);
    out.WriteS32(0);
    out.WriteS32(0);
    for (const Block& b : m.blocks) {
        // Each block is a size word of (40 + 1) * 2 = 82 bytes, then 40 words that are zero except
        // slots 1, 2, 5, 28, 30, 32, 37 and 39.
        const int values = 40;
        out.WriteU16((values + 1) * 2);
        for (int i = 0; i < values; ++i) {
            int v = 0;
            switch (i) {
            case 1:
                v = b.parent;
                break;
            case 2:
                v = b.damage;
                break;
            case 28:
                v = b.x;
                break;
            case 30:
                v = b.z;
                break;
            case 32:
                v = b.y;
                break;
            case 37:
                v = b.count;
                break;
            case 39:
                v = b.first;
                break;
            case 5:
                v = b.extra;
                break;
            default:
                break;
            }
            out.WriteU16(v);
        }
    }
    for (const Sub& s : m.subs) {
        // Names are zero-padded to 12 bytes; a name of 12 or more characters is cut and keeps no
        // terminating zero.
        char name[12] = {0};
        std::memcpy(name, s.name.data(), s.name.size() < 12 ? s.name.size() : 12);
        out.WriteBytes(name, 12);
        // 36 header bytes after the name (four words plus 14 words), 32 per vertex (12 of
        // coordinates, 8 of u, two bytes and v, 14 of trailing words) and 24 per triangle; written
        // as low word then high word.
        std::size_t bodySize = 36 + 32 * s.verts.size() + 24 * s.polys.size();
        out.WriteU16(static_cast<int>(bodySize & 0xFFFF));
        out.WriteU16(static_cast<int>(bodySize >> 16));
        out.WriteU16(static_cast<int>(s.verts.size()));
        out.WriteU16(static_cast<int>(s.polys.size()));
        for (int i = 0; i < 14; ++i)
            out.WriteU16(i == 0 ? 1 : 0);
        int k = 0;
        for (const Vtx& v : s.verts) {
            out.WriteS32(CFixedPoint::FromDouble(v.x));
            out.WriteS32(CFixedPoint::FromDouble(v.z));
            out.WriteS32(CFixedPoint::FromDouble(v.y));
            out.WriteU16(v.u);
            out.WriteByte(k & 0xFF); // unknown bytes, kept as they are
            out.WriteByte(0x80);
            out.WriteU16(v.v);
            for (int i = 0; i < 7; ++i)
                out.WriteU16(i == 6 ? (k & 0x7) : 0);
            ++k;
        }
        for (const Poly& p : s.polys) {
            out.WriteU16(0x0003);
            out.WriteU16(p.p1);
            out.WriteU16(p.p2);
            out.WriteU16(p.p3);
            out.WriteU16(p.tex);
            // The first colour is stored green, blue, red, while the two that follow are stored
            // red, green, blue.
            out.WriteByte(p.g); // first colour: green, blue, red, fourth
            out.WriteByte(p.b);
            out.WriteByte(p.r);
            out.WriteByte(0xFF);
            for (int c = 0; c < 2; ++c) {
                out.WriteByte(p.r);
                out.WriteByte(p.g);
                out.WriteByte(p.b);
                out.WriteByte(0xFF);
            }
            out.WriteU16(0x0010);
        }
    }
    for (const std::string& t : m.textures) {
        char name[12] = {0};
        std::memcpy(name, t.data(), t.size() < 12 ? t.size() : 12);
        out.WriteBytes(name, 12);
    }
}

// A block that places count sub-objects from first at (x, y, z).
Block Place(int parent, int first, int count, int x, int y, int z, int extra = 0)
{
    Block b;
    b.parent = parent;
    b.first = first;
    b.count = count;
    b.x = x;
    b.y = y;
    b.z = z;
    b.extra = extra;
    return b;
}

// A default block: parent -1 and count 0, so it places nothing itself and serves as block 0 for
// every other block's parent.
Block Root() { return Block{}; }

// Terrain tiles covering the plan around the circuit.
Model MakeHills(bool large)
{
    Model m;
    m.textures = {"GRASS1", "DIRT1"};
    m.unk2 = 7;
    m.unk4 = 1;
    m.blocks.push_back(Root());
    // Small makes one tile of 4 x 4 cells; large makes 3 x 2 tiles of 100 x 100 cells, each 600 x
    // 600, together covering 1800 x 1200 from (-900, -600).
    int tilesX = large ? 3 : 1, tilesY = large ? 2 : 1;
    int cells = large ? 100 : 4;
    double extentX = 1800.0 / tilesX, extentY = 1200.0 / tilesY;
    for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx) {
            double x0 = -900.0 + tx * extentX, y0 = -600.0 + ty * extentY;
            auto pos = [&](int i, int j) {
                double x = x0 + extentX * i / cells, y = y0 + extentY * j / cells;
                // Dropped one unit below the ground height so the road ribbons, which sit at
                // height plus lift, lie above it.
                return Vtx{x, y, CSynthShape::Height(x, y) - 1.0, UV(i / 4.0), UV(j / 4.0)};
            };
            int index = static_cast<int>(m.subs.size());
            // Tiles alternate between the two textures in a checkerboard by (tx + ty) % 2, and
            // each gets its own block under the root.
            m.subs.push_back(Grid("HILL" + std::to_string(index), cells, cells, pos, (tx + ty) % 2, 70, 140, 60));
            m.blocks.push_back(Place(0, index, 1, 0, 0, 0));
        }
    return m;
}

// Strips that follow the centre line: cells along, across wide, offset
// from the centre line between inner and outer.
Sub Ribbon(const std::string& name, double t0, double t1, int along, int across, double inner, double outer,
           double lift, double wall, int tex, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // i walks t from t0 to t1 and j walks the sideways offset from inner to outer along the left
    // normal (-dy, dx); height is taken at the centre line and rises by wall at the outer edge,
    // which makes barrier and wall ribbons stand up.
    auto pos = [&](int i, int j) {
        double t = t0 + (t1 - t0) * i / along;
        double x, y, dx, dy;
        CSynthShape::CenterLine(t, x, y, dx, dy);
        double off = inner + (outer - inner) * j / across;
        double px = x - dy * off, py = y + dx * off;
        double z = CSynthShape::Height(x, y) + lift + wall * j / across;
        return Vtx{px, py, z, UV(i / 2.0), UV(static_cast<double>(j) / across)};
    };
    return Grid(name, along, across, pos, tex, r, g, b);
}

Model MakeRoad(bool large)
{
    Model m;
    m.textures = {"ROAD1", "KERB1"};
    m.blocks.push_back(Root());
    // Small gives two parts of 12 x 2 cells; large gives three parts of 100 x 100, each 10,201
    // vertices and 20,000 triangles.
    int parts = large ? 3 : 2;
    int along = large ? 100 : 12, across = large ? 100 : 2;
    for (int p = 0; p < parts; ++p) {
        m.subs.push_back(Ribbon("ROAD" + std::to_string(p), double(p) / parts, double(p + 1) / parts, along, across,
                                -CSynthShape::kHalfRoadWidth, CSynthShape::kHalfRoadWidth, 0.0, 0.0, p % 2, 90, 90,
                                95));
        m.blocks.push_back(Place(0, p, 1, 0, 0, 0));
    }
    return m;
}

// A box of w x d x h with cells per side (used for buildings and cars).
Sub Box(const std::string& name, double w, double d, double h, int cells, double dent, int tex, std::uint8_t r,
        std::uint8_t g, std::uint8_t b)
{
    // A wrapped grid: around the four sides and over the top.
    int around = 4 * cells;
    // i % around sends the last column back to the first corner so the sides close; with cells =
    // 2, around = 8 and i = 3, s = 1.5 picks side 1 at f = 0.5, the middle of the x = w / 2 side.
    auto pos = [&](int i, int j) {
        double s = static_cast<double>(i % around) / around * 4.0;
        int side = static_cast<int>(s);
        double f = s - side;
        double x = 0, y = 0;
        switch (side) {
        case 0:
            x = -w / 2 + w * f;
            y = -d / 2;
            break;
        case 1:
            x = w / 2;
            y = -d / 2 + d * f;
            break;
        case 2:
            x = w / 2 - w * f;
            y = d / 2;
            break;
        default:
            x = -w / 2;
            y = d / 2 - d * f;
            break;
        }
        double z = h * j / cells;
        // The top row is drawn in to 60% of the footprint, tapering the box.
        if (j == cells) {
            x *= 0.6;
            y *= 0.6;
        }
        // The dent pushes side 0 inward by up to dent at its middle (f = 0.5), and is zero at its
        // corners.
        if (dent > 0 && side == 0)
            y += dent * std::sin(kPi * f);
        return Vtx{x, y, z, UV(f), UV(static_cast<double>(j) / cells)};
    };
    return Grid(name, around, cells, pos, tex, r, g, b);
}

Model MakeObjects(bool large)
{
    Model m;
    m.textures = {"HOUSE1", "ROOF1"};
    m.blocks.push_back(Root());
    // With large, a sloping stand strip along y 560..590 becomes sub 0 with its own block, so
    // index++ leaves the houses pointing at sub 1; otherwise the house is sub 0.
    if (large) {
        auto pos = [](int i, int j) {
            double x = -880.0 + 1760.0 * i / 100, y = 560.0 + 30.0 * j / 100;
            return Vtx{x, y, CSynthShape::Height(x, y) + 2.0 * j / 100, UV(i / 8.0), UV(j / 8.0)};
        };
        m.subs.push_back(Grid("STAND0", 100, 100, pos, 0, 150, 150, 160));
        m.subs.push_back(Box("HOUSE0", 40, 30, 20, 25, 0, 1, 180, 160, 140));
    } else {
        m.subs.push_back(Box("HOUSE0", 40, 30, 20, 2, 0, 1, 180, 160, 140));
    }
    int index = 0;
    if (large)
        m.blocks.push_back(Place(0, index++, 1, 0, 0, 0));
    // A fixed seed keeps house positions the same on every run.
    CSynthRandom rnd(11);
    int houses = large ? 40 : 3;
    for (int k = 0; k < houses; ++k) {
        double t = rnd.Uniform();
        double x, y, dx, dy;
        CSynthShape::CenterLine(t, x, y, dx, dy);
        double off = 60.0 + 80.0 * rnd.Uniform();
        // Houses sit 60 to 140 units to the right of travel, opposite the side Ribbon's positive
        // offsets use; coordinates are cut to integers before the height lookup.
        int hx = static_cast<int>(x + dy * off), hy = static_cast<int>(y - dx * off);
        m.blocks.push_back(Place(0, index, 1, hx, hy, static_cast<int>(CSynthShape::Height(hx, hy)), k));
    }
    return m;
}

Model MakeBarriers(bool large)
{
    Model m;
    m.textures = {"BARRIER1"};
    m.blocks.push_back(Root());
    int parts = large ? 2 : 1;
    // A 0.5-wide strip 6 units beyond the road edge on the left, rising 1.2 across its width.
    int along = large ? 100 : 10, across = large ? 100 : 1;
    for (int p = 0; p < parts; ++p) {
        m.subs.push_back(Ribbon("BARR" + std::to_string(p), double(p) / parts, double(p + 1) / parts, along, across,
                                CSynthShape::kHalfRoadWidth + 6.0, CSynthShape::kHalfRoadWidth + 6.5, 0.0, 1.2, 0, 200,
                                200, 200));
        m.blocks.push_back(Place(0, p, 1, 0, 0, 0));
    }
    return m;
}

// A small cone or tree placed many times by blocks along the circuit.
Model MakePlaced(bool large, const std::string& name, const std::string& texture, int cells, double radius,
                 double height, int count, double offset, std::uint32_t seed, std::uint8_t r, std::uint8_t g,
                 std::uint8_t b)
{
    Model m;
    m.textures = {texture};
    m.blocks.push_back(Root());
    // Column cells repeats the angle of column 0 as a separate vertex, and the radius shrinks to
    // 10% at the top row.
    auto pos = [&](int i, int j) {
        double a = 2.0 * kPi * i / cells;
        // A small flat top, so that no triangle collapses to a line.
        double rr = radius * (1.0 - 0.9 * j / cells);
        return Vtx{rr * std::cos(a), rr * std::sin(a), height * j / cells, UV(static_cast<double>(i) / cells),
                   UV(static_cast<double>(j) / cells)};
    };
    m.subs.push_back(Grid(name + "0", cells, cells, pos, 0, r, g, b));
    CSynthRandom rnd(seed);
    // Every placement reuses sub 0; small always places 4, and each t sits in its own 1 / n slot
    // with jitter of up to half a slot, on alternating sides.
    int n = large ? count : 4;
    for (int k = 0; k < n; ++k) {
        double t = (k + rnd.Uniform() * 0.5) / n;
        double x, y, dx, dy;
        CSynthShape::CenterLine(t, x, y, dx, dy);
        double off = offset + 20.0 * rnd.Uniform();
        if (k % 2)
            off = -off;
        int px = static_cast<int>(x - dy * off), py = static_cast<int>(y + dx * off);
        m.blocks.push_back(Place(0, 0, 1, px, py, static_cast<int>(CSynthShape::Height(px, py)), k));
    }
    return m;
}

Model MakeWalls(bool large)
{
    Model m;
    m.textures = {"WALL1"};
    m.blocks.push_back(Root());
    int parts = large ? 2 : 1;
    int along = large ? 100 : 10, across = large ? 100 : 1;
    for (int p = 0; p < parts; ++p) {
        // Both walls run the whole circuit, p = 0 on the right (negative offsets) and p = 1 on the
        // left.
        m.subs.push_back(Ribbon("WALL" + std::to_string(p), 0.0, 1.0, along, across,
                                p == 0 ? -CSynthShape::kHalfRoadWidth - 9.0 : CSynthShape::kHalfRoadWidth + 9.0,
                                p == 0 ? -CSynthShape::kHalfRoadWidth - 9.5 : CSynthShape::kHalfRoadWidth + 9.5, 0.0,
                                2.5, 0, 170, 60, 50));
        m.blocks.push_back(Place(0, p, 1, 0, 0, 0));
    }
    return m;
}

} // namespace

const std::vector<std::string>& CSynthModels::TrackTextureNames()
{
    // Covers every texture name the track models list.
    static const std::vector<std::string> names = {"GRASS1", "DIRT1",    "ROAD1", "KERB1", "HOUSE1",
                                                   "ROOF1",  "BARRIER1", "CONE1", "WALL1", "TREE1"};
    return names;
}

const std::vector<std::string>& CSynthModels::CarTextureNames()
{
    static const std::vector<std::string> names = {"CARBODY", "CARGLASS"};
    return names;
}

std::vector<std::uint8_t> CSynthModels::MakeTrackBigFile(Size size)
{
    bool large = size == Size::Large;
    std::vector<Model> models;
    models.push_back(MakeHills(large));
    models.push_back(MakeRoad(large));
    models.push_back(MakeObjects(large));
    models.push_back(MakeBarriers(large));
    models.push_back(MakePlaced(large, "CONE", "CONE1", large ? 10 : 4, 0.6, 1.2, 150, 16.0, 5, 240, 120, 20));
    models.push_back(MakeWalls(large));
    models.push_back(MakePlaced(large, "TREE", "TREE1", large ? 30 : 4, 4.0, 12.0, 250, 35.0, 9, 30, 110, 30));

    CByteWriter out;
    // Each model is preceded by a word counting up from 0x00010001, so the seven models get
    // 0x00010001 through 0x00010007.
    std::uint32_t lead = 0x00010001;
    for (const Model& m : models) {
        out.WriteU32(lead++);
        WriteModel(out, m);
    }
    out.WriteU32(0); // terminating word
    return out.Take();
}

std::vector<std::uint8_t> CSynthModels::MakeCarModel()
{
    Model m;
    m.textures = CarTextureNames();
    m.unk2 = 3;
    // Block 0, then one block per distance level under it, then one block per
    // damage level under each distance level, placing that version's body.
    m.blocks.push_back(Root());
    // Cells per box side for distance levels 0, 1 and 2; level 0 with 8 cells gives around = 32,
    // 297 vertices and 512 triangles.
    const int cells[3] = {8, 4, 2};
    for (int level = 0; level < 3; ++level) {
        // Level blocks hang from the root, place no sub-objects (count 0), carry damage -1 and
        // keep the level in extra.
        Block lb = Place(0, 0, 0, 0, 0, 0, level);
        lb.damage = -1;
        m.blocks.push_back(lb);
    }
    for (int level = 0; level < 3; ++level)
        for (int damage = 0; damage < 4; ++damage) {
            int index = static_cast<int>(m.subs.size());
            // Damage deepens the side dent by 0.15 per level (0 to 0.45), and level 3 uses texture
            // 1.
            m.subs.push_back(Box("BODY" + std::to_string(level) + std::to_string(damage), 4.2, 1.8, 1.3, cells[level],
                                 0.15 * damage, damage == 3 ? 1 : 0, 200, 30, 30));
            // Parent 1 + level points at that distance level's block, since block 0 is the root
            // and levels occupy blocks 1 to 3.
            Block b = Place(1 + level, index, 1, 0, 0, 0, damage);
            b.damage = damage;
            m.blocks.push_back(b);
        }
    CByteWriter out;
    WriteModel(out, m);
    return out.Take();
}
