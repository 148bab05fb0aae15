/*
 * Draws the synthetic game's textures as palette pictures, packs them into archives, and builds
 * the damage and lap files. Each drawing function first appends colour ramps to the picture's
 * palette with Ramp. It then sets every pixel to an index into those ramps, usually shaded through
 * Hash, Noise and Fractal, so the same seed always gives the same bytes. WriteArchive makes each
 * palette's colours distinct, then writes the name entries, headers, palettes and pixel rows from
 * the bottom up. MakeTrackArchive picks each picture and its size by texture name and track size,
 * and MakeCarArchive picks by car texture name.
 */
#include "CSynthImages.h"

#include "CByteWriter.h"
#include "CSynthShape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    int r, g, b;
};

// A picture with its palette; pixels are held top row first while drawing.
struct Picture {
    std::string name;
    int w = 0, h = 0;
    std::vector<Rgb> palette;
    // Each pixel holds a palette index in one byte, so a palette must stay within 256 entries.
    // Every drawing function below uses at most 256.
    std::vector<std::uint8_t> pixels;
    // long0 and the three words go unchanged into the picture's archive header; only the Make
    // functions set them.
    std::uint32_t long0 = 0;
    std::uint16_t word8 = 0, word10 = 0, word12 = 0;

    Picture(const std::string& n, int width, int height)
        : name(n), w(width), h(height), pixels(static_cast<std::size_t>(width) * height, 0)
    {
    }
    void Set(int x, int y, int index)
    {
        // Writes outside the picture are dropped, so drawing code may run past the edges.
        if (x >= 0 && y >= 0 && x < w && y < h)
            pixels[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(index);
    }
    // Unlike Set, Get does not check its coordinates, so they must lie inside the picture.
    int Get(int x, int y) const { return pixels[static_cast<std::size_t>(y) * w + x]; }
};

// Appends n colours from a to b; returns the index of the first.
int Ramp(Picture& p, Rgb a, Rgb b, int n)
{
    int first = static_cast<int>(p.palette.size());
    for (int i = 0; i < n; ++i) {
        // With n equal to 1 the only colour is a; otherwise both ends are reached exactly. For
        // example, a 0, b 100 and n 3 give 0, 50 and 100 in each channel.
        double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
        p.palette.push_back({static_cast<int>(std::lround(a.r + (b.r - a.r) * t)),
                             static_cast<int>(std::lround(a.g + (b.g - a.g) * t)),
                             static_cast<int>(std::lround(a.b + (b.b - a.b) * t))});
    }
    // Callers add an offset in [0, n) to the returned index to pick a shade.
    return first;
}

// Every palette colour distinct, so that a picture exported and imported
// again keeps its indexes.
void MakeDistinct(Picture& p)
{
    std::set<int> seen;
    for (Rgb& c : p.palette) {
        // Each colour is packed into a 24-bit key, with red in the high byte.
        int key = (c.r << 16) | (c.g << 8) | c.b;
        while (seen.count(key)) {
            // A repeated colour is nudged up in blue, carrying into green when blue wraps; red
            // never changes. Two (10, 20, 30) entries become (10, 20, 30) and (10, 20, 31). With
            // at most 256 entries a free key is always found.
            c.b = (c.b + 1) & 0xFF;
            if (c.b == 0)
                c.g = (c.g + 1) & 0xFF;
            key = (c.r << 16) | (c.g << 8) | c.b;
        }
        seen.insert(key);
    }
}

// Smooth deterministic noise in [0, 1).
double Hash(int x, int y, std::uint32_t seed)
{
    // Unsigned arithmetic wraps, so every x, y and seed gives a defined value. The low 24 bits
    // divided by 2^24 land in [0, 1).
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777216.0;
}

double Noise(double x, double y, std::uint32_t seed)
{
    // floor, unlike truncation, puts negative coordinates in the correct lattice cell.
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    double fx = x - xi, fy = y - yi;
    // The weight 3t^2 - 2t^3 has zero slope at cell edges, so blending the four corner hashes
    // leaves no creases. The result is a weighted average of values in [0, 1), so it stays in that
    // range.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    double a = Hash(xi, yi, seed), b = Hash(xi + 1, yi, seed);
    double c = Hash(xi, yi + 1, seed), d = Hash(xi + 1, yi + 1, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

double Fractal(double x, double y, std::uint32_t seed)
{
    // The weights add up to 1, so the result stays in [0, 1). The last term changes every 1/8 unit
    // without smoothing, which adds grain.
    return 0.5 * Noise(x, y, seed) + 0.3 * Noise(x * 2.3, y * 2.3, seed + 1) + 0.2 * Hash(int(x * 8), int(y * 8), seed);
}

int Shade(double v, int first, int n)
{
    // Truncating and clamping maps v in [0, 1) onto the n shades, and any v outside that range
    // onto the end shades. For example, v 0.5 with n 32 gives first + 16.
    int i = static_cast<int>(v * n);
    return first + std::clamp(i, 0, n - 1);
}

Picture Grass(const std::string& name, int w, int h, std::uint32_t seed)
{
    Picture p(name, w, h);
    int g = Ramp(p, {20, 70, 15}, {110, 190, 60}, 32);
    // s gives 8 noise cells across the width at any size. Using the same scale for y keeps the
    // cells square when h differs.
    double s = 8.0 / w;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = Fractal(x * s, y * s, seed);
            // Short darker blades.
            if (Hash(x, y / 3, seed + 7) < 0.06)
                v *= 0.5;
            p.Set(x, y, Shade(v, g, 32));
        }
    return p;
}

Picture Dirt(const std::string& name, int w, int h, std::uint32_t seed)
{
    Picture p(name, w, h);
    int d = Ramp(p, {70, 45, 25}, {170, 130, 85}, 24);
    int stone = Ramp(p, {120, 120, 115}, {200, 200, 195}, 4);
    double s = 6.0 / w;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            p.Set(x, y, Shade(Fractal(x * s, y * s, seed), d, 24));
            // Hashing half coordinates marks 2x2 pixel blocks as stone, about 1.5% of them. The
            // stone shade is a per-pixel hash times 4, so 0 to 3.
            if (Hash(x / 2, y / 2, seed + 3) < 0.015)
                p.Set(x, y, stone + static_cast<int>(Hash(x, y, seed) * 4));
        }
    return p;
}

Picture Road(const std::string& name, int w, int h, std::uint32_t seed)
{
    Picture p(name, w, h);
    int grey = Ramp(p, {55, 55, 60}, {120, 120, 125}, 24);
    int white = Ramp(p, {230, 230, 225}, {255, 255, 250}, 2);
    int yellow = Ramp(p, {240, 200, 20}, {250, 215, 40}, 2);
    double s = 10.0 / w;
    // For w 64, edge is 4 and line is 2. The white lines then fill columns 4-5 and 58-59, and the
    // yellow centre (|2x - 64| < 4) fills columns 31-33.
    int edge = std::max(2, w / 16), line = std::max(1, w / 32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int c = Shade(Fractal(x * s, y * s, seed), grey, 24);
            bool edgeLine = (x >= edge && x < edge + line) || (x >= w - edge - line && x < w - edge);
            // y * 4 / h counts quarters of the height; the centre line shows in the first and
            // third quarters, giving two dashes.
            bool centre = std::abs(2 * x - w) < 2 * line && (y * 4 / std::max(1, h)) % 2 == 0;
            if (edgeLine)
                c = white + (x & 1);
            else if (centre)
                c = yellow + (y & 1);
            p.Set(x, y, c);
        }
    return p;
}

Picture Stripes(const std::string& name, int w, int h, Rgb a, Rgb b, int period)
{
    Picture p(name, w, h);
    // Each band colour gets four shades, from the colour down to three quarters of it.
    int ca = Ramp(p, a, {a.r * 3 / 4, a.g * 3 / 4, a.b * 3 / 4}, 4);
    int cb = Ramp(p, b, {b.r * 3 / 4, b.g * 3 / 4, b.b * 3 / 4}, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The bands run diagonally, each period pixels wide along x + y. The shade grows with
            // y in four steps, so each band darkens from top to bottom.
            bool first = ((x + y) / period) % 2 == 0;
            int shade = y * 4 / std::max(1, h);
            p.Set(x, y, (first ? ca : cb) + shade);
        }
    return p;
}

Picture Checker(const std::string& name, int w, int h, Rgb a, Rgb b, int cells)
{
    Picture p(name, w, h);
    int ca = Ramp(p, a, a, 1);
    int cb = Ramp(p, b, b, 1);
    // The max keeps cells at least 1 pixel when the picture is smaller than cells.
    int cw = std::max(1, w / cells), ch = std::max(1, h / cells);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.Set(x, y, ((x / cw + y / ch) % 2) ? cb : ca);
    return p;
}

Picture House(const std::string& name, int w, int h, std::uint32_t seed)
{
    Picture p(name, w, h);
    int wall = Ramp(p, {200, 180, 140}, {235, 215, 175}, 8);
    int glass = Ramp(p, {40, 70, 120}, {140, 180, 230}, 6);
    int frame = Ramp(p, {60, 45, 35}, {60, 45, 35}, 1);
    int door = Ramp(p, {100, 60, 30}, {140, 90, 45}, 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.Set(x, y, Shade(Hash(x, y, seed), wall, 8));
    // Two rows of two windows and a door.
    int ww = w / 5, wh = h / 5;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            // For a 64 x 64 picture the windows are 12 x 12 and start at x 6 and 44, y 6 and 25.
            int x0 = w / 10 + col * (w / 2) + (col ? w / 10 : 0), y0 = h / 10 + row * (h * 3 / 10);
            for (int y = y0; y < y0 + wh; ++y)
                for (int x = x0; x < x0 + ww; ++x) {
                    // The frame covers the window's edge plus a middle bar at x0 + ww/2.
                    bool border = x == x0 || y == y0 || x == x0 + ww - 1 || y == y0 + wh - 1 || x == x0 + ww / 2;
                    // The glass shade runs diagonally. In a 12 x 12 window it goes from 0 at the
                    // top-left to 5 at the bottom-right (22 * 6 / 24).
                    p.Set(x, y, border ? frame : glass + (x - x0 + y - y0) * 6 / (ww + wh));
                }
        }
    // The door fills the middle fifth of the width from 70% of the height down to the bottom; x %
    // 3 gives it vertical stripes in three shades.
    for (int y = h * 7 / 10; y < h; ++y)
        for (int x = w * 2 / 5; x < w * 3 / 5; ++x)
            p.Set(x, y, door + (x % 3));
    return p;
}

Picture Roof(const std::string& name, int w, int h, std::uint32_t seed)
{
    Picture p(name, w, h);
    int tile = Ramp(p, {120, 40, 25}, {190, 80, 50}, 12);
    int gap = Ramp(p, {50, 20, 15}, {50, 20, 15}, 1);
    int th = std::max(4, h / 8), tw = std::max(4, w / 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int row = y / th;
            // Odd rows are shifted by half a tile so that the joints are staggered.
            int xs = x + (row % 2) * tw / 2;
            // The gaps are each tile's bottom row and every column where the shifted x is a
            // multiple of the tile width.
            if (y % th == th - 1 || xs % tw == 0)
                p.Set(x, y, gap);
            else
                p.Set(x, y, Shade(0.3 * Hash(xs / tw, row, seed) + 0.7 * (1.0 - double(y % th) / th), tile, 12));
        }
    return p;
}

Picture Bricks(const std::string& name, int w, int h, std::uint32_t seed)
{
    Picture p(name, w, h);
    int brick = Ramp(p, {130, 50, 35}, {180, 85, 60}, 10);
    int mortar = Ramp(p, {190, 185, 175}, {210, 205, 195}, 2);
    // Bricks are at least 8 wide and 4 high. Mortar lies on each course's top row and at the brick
    // ends.
    int bh = std::max(4, h / 8), bw = std::max(8, w / 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int row = y / bh;
            int xs = x + (row % 2) * bw / 2;
            if (y % bh == 0 || xs % bw == 0)
                p.Set(x, y, mortar + (x & 1));
            else
                p.Set(x, y, Shade(0.6 * Hash(xs / bw, row, seed) + 0.4 * Hash(x, y, seed + 1), brick, 10));
        }
    return p;
}

Picture Cone(const std::string& name, int w, int h)
{
    Picture p(name, w, h);
    int back = Ramp(p, {90, 90, 95}, {90, 90, 95}, 1);
    int orange = Ramp(p, {200, 80, 0}, {255, 140, 20}, 8);
    int white = Ramp(p, {250, 250, 250}, {250, 250, 250}, 1);
    for (int y = 0; y < h; ++y) {
        // The half-width grows with y and is never below 1. For w 32 and h 64 it is 1 at y 0 and
        // 15 at y 63.
        int half = std::max(1, w * (y + 4) / (2 * (h + 4)));
        for (int x = 0; x < w; ++x) {
            int dx = std::abs(2 * x - w) / 2;
            int c = back;
            if (dx < half)
                c = (y > h / 3 && y < h / 2) ? white : orange + (half - dx) * 8 / (half + 1);
            p.Set(x, y, c);
        }
    }
    return p;
}

Picture Tree(const std::string& name, int w, int h, std::uint32_t seed)
{
    Picture p(name, w, h);
    int sky = Ramp(p, {150, 190, 230}, {150, 190, 230}, 1);
    int leaf = Ramp(p, {10, 60, 20}, {70, 150, 50}, 20);
    int bark = Ramp(p, {70, 45, 25}, {110, 75, 45}, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // cx and cy are measured from the crown centre, at half the width and 40% of the
            // height. The noisy limit 0.8 + 0.3n gives the crown a ragged edge.
            double cx = (x - w / 2.0) / (w / 2.0), cy = (y - h * 0.4) / (h * 0.4);
            double n = Fractal(x * 8.0 / w, y * 8.0 / w, seed);
            if (cx * cx + cy * cy < 0.8 + 0.3 * n)
                p.Set(x, y, Shade(n, leaf, 20));
            else if (y > h * 0.7 && std::abs(x - w / 2) < std::max(1, w / 12))
                p.Set(x, y, bark + (x % 4));
            else
                p.Set(x, y, sky);
        }
    return p;
}

Picture CarBody(const std::string& name, int w, int h)
{
    Picture p(name, w, h);
    int red = Ramp(p, {140, 10, 10}, {230, 40, 30}, 16);
    int white = Ramp(p, {235, 235, 235}, {255, 255, 255}, 2);
    int black = Ramp(p, {15, 15, 15}, {15, 15, 15}, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Row 0 gets (h-1)*16/h = 15, so the body is brightest at the top and darkest on the
            // bottom row.
            int c = red + (h - 1 - y) * 16 / std::max(1, h);
            // The stripe is about w/6 wide, centred on the middle column.
            if (std::abs(2 * x - w) < w / 6)
                c = white + (y & 1); // racing stripe
            // For 128 x 64 the circle is centred at (89.6, 32) with radius 12.8. Later tests
            // override earlier ones, so the glyph covers the circle and the circle covers the
            // stripe.
            double dx = x - w * 0.7, dy = y - h * 0.5, r = std::min(w, h) * 0.2;
            if (dx * dx + dy * dy < r * r)
                c = white;
            // The number 7 in the circle.
            double u = (dx + r * 0.5) / r, v = (dy + r * 0.6) / r;
            // u and v are measured in radii from the glyph's top-left. The first test draws a bar
            // across the top fifth; the second draws a stroke slanting down and to the left as far
            // as v 1.2.
            if ((v >= 0 && v < 0.2 && u >= 0 && u <= 1.0) ||
                (v >= 0 && v <= 1.2 && std::abs(u - (1.0 - v * 0.6)) < 0.15))
                c = black;
            p.Set(x, y, c);
        }
    return p;
}

Picture Glass(const std::string& name, int w, int h)
{
    Picture p(name, w, h);
    int blue = Ramp(p, {10, 20, 50}, {60, 90, 150}, 16);
    int shine = Ramp(p, {200, 220, 250}, {200, 220, 250}, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int c = blue + y * 16 / std::max(1, h);
            // The shine is a diagonal band where x - y lies within max(1, w/16) of w/4.
            if (std::abs((x - y) - w / 4) < std::max(1, w / 16))
                c = shine;
            p.Set(x, y, c);
        }
    return p;
}

// A full 256-colour palette: rings of colour around the centre.
Picture Rings(const std::string& name, int w, int h, std::uint32_t seed)
{
    Picture p(name, w, h);
    for (int i = 0; i < 256; ++i) {
        // The three sines are about 120 degrees apart (2.1 and 4.2 radians), so the palette runs
        // round a hue wheel. seed is added in radians, so each seed rotates the wheel. Channel
        // values stay between 0 and 254.
        double a = 2 * kPi * i / 256.0 + seed;
        p.palette.push_back({static_cast<int>(127 + 127 * std::sin(a)), static_cast<int>(127 + 127 * std::sin(a + 2.1)),
                             static_cast<int>(127 + 127 * std::sin(a + 4.2))});
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double d = std::hypot(x - w / 2.0, y - h / 2.0);
            // 0.71 is about half the diagonal of a unit square, so in a square picture the index
            // reaches about 255 at the corners. The & 0xFF wraps anything beyond that.
            p.Set(x, y, static_cast<int>(d * 256.0 / (std::max(w, h) * 0.71)) & 0xFF);
        }
    return p;
}

std::vector<std::uint8_t> WriteArchive(std::vector<Picture>& pictures, std::uint32_t headerWord)
{
    CByteWriter out;
    // The picture count is written as a 16-bit value.
    out.WriteU16(static_cast<int>(pictures.size()));
    out.WriteU32(headerWord);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        char entry[24] = {0};
        // A size of 20 keeps at most 19 name characters plus a terminating zero; bytes 20 and 21
        // stay zero.
        std::snprintf(entry, 20, "%s", pictures[i].name.c_str());
        entry[22] = static_cast<char>(i & 0xFF); // bytes the game keeps after the name
        entry[23] = static_cast<char>(0x5A);
        out.WriteBytes(entry, sizeof entry);
    }
    for (Picture& p : pictures) {
        // The palette is changed in place before it is written, which is why pictures is taken by
        // non-const reference. Pixel indexes are left alone, so at most some colours shift
        // slightly.
        MakeDistinct(p);
        out.WriteU32(p.long0);
        out.WriteU16(p.w);
        out.WriteU16(p.h);
        out.WriteU16(p.word8);
        out.WriteU16(p.word10);
        out.WriteU16(p.word12);
        // Each palette entry is then written as four bytes: r, g, b and a zero.
        out.WriteU16(static_cast<int>(p.palette.size()));
        for (const Rgb& c : p.palette) {
            out.WriteByte(c.r);
            out.WriteByte(c.g);
            out.WriteByte(c.b);
            out.WriteByte(0);
        }
        // The archive stores the bottom row first.
        for (int y = p.h - 1; y >= 0; --y)
            out.WriteBytes(p.pixels.data() + static_cast<std::size_t>(y) * p.w, static_cast<std::size_t>(p.w));
    }
    return out.Take();
}

Picture TrackPicture(const std::string& name, int w, int h, std::uint32_t seed)
{
    // Names not listed here get the Rings picture.
    if (name == "GRASS1")
        return Grass(name, w, h, seed);
    if (name == "DIRT1")
        return Dirt(name, w, h, seed);
    if (name == "ROAD1")
        return Road(name, w, h, seed);
    if (name == "KERB1")
        return Stripes(name, w, h, {220, 30, 30}, {245, 245, 245}, std::max(2, w / 8));
    if (name == "HOUSE1")
        return House(name, w, h, seed);
    if (name == "ROOF1")
        return Roof(name, w, h, seed);
    if (name == "BARRIER1")
        return Checker(name, w, h, {20, 20, 20}, {240, 240, 240}, 8);
    if (name == "CONE1")
        return Cone(name, w, h);
    if (name == "WALL1")
        return Bricks(name, w, h, seed);
    if (name == "TREE1")
        return Tree(name, w, h, seed);
    return Rings(name, w, h, seed);
}

} // namespace

std::vector<std::uint8_t> CSynthImages::MakeTrackArchive(CSynthModels::Size size)
{
    const bool large = size == CSynthModels::Size::Large;
    const std::vector<std::string>& names = CSynthModels::TrackTextureNames();
    std::vector<Picture> pictures;
    std::uint32_t seed = 11;
    for (const std::string& name : names) {
        // In the small set, ROAD1 and TREE1 are 64 x 128, KERB1 and BARRIER1 are 64 x 32, CONE1 is
        // 32 x 64, and the rest are 64 x 64. Large makes every picture 256 x 256.
        int w = 64, h = 64;
        if (large)
            w = h = 256;
        else if (name == "ROAD1" || name == "TREE1")
            h = 128;
        else if (name == "KERB1" || name == "BARRIER1")
            h = 32;
        else if (name == "CONE1")
            w = 32;
        // seed goes up by one per picture, so no two pictures share a noise pattern.
        pictures.push_back(TrackPicture(name, w, h, seed++));
    }
    if (large) {
        // More pictures the models do not use, as a real track has.
        const Rgb colours[] = {{200, 30, 30}, {30, 160, 40}, {30, 60, 200}, {230, 200, 20}, {20, 20, 20}};
        // Adds EXTRA pictures until there are 64 in all. If the track names already reach 64, none
        // are added.
        for (int i = static_cast<int>(pictures.size()); i < 64; ++i) {
            std::string name = "EXTRA" + std::to_string(i);
            switch (i % 4) {
            case 0:
                pictures.push_back(Rings(name, 256, 256, seed));
                break;
            case 1:
                // The cell count cycles through 4, 8 and 16 with i % 3, and the colour through the
                // five entries with i % 5.
                pictures.push_back(Checker(name, 256, 256, colours[i % 5], {245, 245, 245}, 4 << (i % 3)));
                break;
            case 2:
                pictures.push_back(Grass(name, 256, 256, seed));
                break;
            default:
                pictures.push_back(Bricks(name, 256, 256, seed));
                break;
            }
            ++seed;
        }
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // These header values are set by position after all pictures exist, EXTRA ones included.
        // long0 counts up from 0x100 and word10 cycles 0, 1, 2.
        pictures[i].long0 = 0x100u + static_cast<std::uint32_t>(i);
        pictures[i].word8 = 1;
        pictures[i].word10 = static_cast<std::uint16_t>(i % 3);
        pictures[i].word12 = 8;
    }
    return WriteArchive(pictures, 0x00020001u);
}

std::vector<std::uint8_t> CSynthImages::MakeCarArchive()
{
    std::vector<Picture> pictures;
    for (const std::string& name : CSynthModels::CarTextureNames()) {
        if (name == "CARBODY")
            pictures.push_back(CarBody(name, 128, 64));
        else if (name == "CARGLASS")
            pictures.push_back(Glass(name, 64, 32));
        else
            pictures.push_back(Rings(name, 64, 64, 5));
    }
    for (Picture& p : pictures)
        p.word12 = 8;
    return WriteArchive(pictures, 0x00020001u);
}

std::vector<std::uint8_t> CSynthImages::MakeDamageFile()
{
    // Four damage levels of 75 values: part numbers, strengths and flags.
    CByteWriter out;
    for (int level = 0; level < 4; ++level)
        for (int part = 0; part < 75; ++part) {
            // Every fifth part (part % 5 == 4) is a flag word: the top bit is set, the part number
            // starts at bit 4 and the level sits in the low bits. For example, level 2, part 9
            // gives 0x8092. Other parts get level * 1000 + part * 13, at most 3962. The file is 4
            // * 75 * 2 = 600 bytes.
            int v = part % 5 == 4 ? 0x8000 | (part << 4) | level : level * 1000 + part * 13;
            out.WriteU16(v);
        }
    return out.Take();
}

std::vector<std::uint8_t> CSynthImages::MakeLapFile()
{
    CByteWriter out;
    out.WriteU32(1);   // 0
    // This 400 matches the number of samples written below.
    out.WriteU32(400); // 4
    const char tag[8] = {'D', 'E', 'M', 'O', 'L', 'A', 'P', 0};
    out.WriteBytes(tag, 8); // 8
    out.WriteU16(7);        // 16
    out.WriteU16(1);        // 18
    out.WriteByte(3);       // 20
    out.WriteByte(0);       // 21
    out.WriteU16(92);       // 22
    out.WriteU16(0);        // 24
    out.WriteU32(93450);    // 26: lap time in ms
    out.WriteU32(0);        // 30
    out.WriteU32(31000);    // 34
    out.WriteU32(62200);    // 38
    out.WriteU32(93450);    // 42
    out.WriteU32(0);        // 46
    out.WriteU32(0);        // 50
    // Each sample is seven 32-bit values (28 bytes), so the 54-byte header plus 400 samples makes
    // 11,254 bytes.
    for (int i = 0; i < 400; ++i) {
        double x, y, dx, dy;
        CSynthShape::CenterLine(i / 400.0, x, y, dx, dy);
        // A line a little inside the centre on the bends.
        double side = 3.0 * std::sin(4.0 * kPi * i / 400.0);
        // (-dy, dx) is perpendicular to the direction, so the point moves sideways by side. side
        // goes through two sine periods per lap and is 0 at i 0, 100, 200 and 300.
        x += -dy * side;
        y += dx * side;
        // Positions are stored as fixed point, with 65535 per unit.
        out.WriteS32(static_cast<std::int32_t>(x * 65535.0));
        out.WriteS32(static_cast<std::int32_t>(y * 65535.0));
        // atan2 gives radians; multiplying by 18000/π gives hundredths of a degree.
        out.WriteS32(static_cast<std::int32_t>(std::lround(std::atan2(dy, dx) * 18000.0 / kPi)));            // heading
        // The speed runs between 40 and 80 and is highest at i 0 and 200.
        out.WriteS32(static_cast<std::int32_t>(std::lround(60.0 + 20.0 * std::cos(4.0 * kPi * i / 400.0)))); // speed
        // The time rises linearly and reaches 93,216 at the last sample, i 399.
        out.WriteS32(i * 93450 / 400);                                                                       // time
        // (i % 100) / 40 is 0, 1 or 2, so gears 3 to 5 repeat every 100 samples.
        out.WriteS32(3 + (i % 100) / 40);                                                                    // gear
        out.WriteS32(0);
    }
    return out.Take();
}
