// Draws gribolin's pictures: six cartoon heads with six expressions each
// (Image1_00.bmp .. Image1_35.bmp) and the program icon.
//
// The pictures are drawn from code rather than kept only as binaries, so a
// change of colour or shape is an edit here plus a rebuild, not a trip through
// an image editor.  Only the standard library is used so any C++17 compiler
// can regenerate them.
//
//   g++ -std=c++17 -O2 -Wall -Wextra -o draw assets/draw_assets.cpp
//   ./draw assets            write every file into assets/
//   ./draw --check assets    read the files back and check their format
//
// How the drawing works: every part of a head is a signed distance function
// (negative inside).  Parts are painted in order onto a canvas sampled at
// kSuper x kSuper points per pixel, then averaged down.  A pixel that is less
// than half covered becomes pure background; a covered pixel keeps the colour
// of the drawing only (never a blend with the black behind it), because the
// screen saver treats black as see-through and a dark fringe would show as a
// grey halo around a head.  Each picture then gets its own 256-colour palette
// by median cut, with index 0 kept for that black.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Angles are given in degrees in the shape calls and turned into radians with this where a sine or
// cosine is taken.
constexpr float kPi = 3.14159265358979f;
// Stands for "no limit" in two roles: the starting value of minimum and maximum searches, and the
// bounding box of half-planes. A half-plane must be intersected with a bounded shape before it
// reaches Canvas::fill, because fill multiplies the box by the sample count and converts it to
// int: 1e9 times 6 samples does not fit.
constexpr float kInf = 1e9f;
// With 6 a pixel is judged from 36 samples, and a 65x121 picture is painted on a 390x726 grid.
// Time and memory grow with the square of this value. The icon passes its own factor to Canvas
// instead.
constexpr int kSuper = 6;  // samples per pixel along each axis

// ---------------------------------------------------------------- basics

struct V2 {
    float x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
inline float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline float length(V2 a) { return std::sqrt(dot(a, a)); }
inline V2 lerp(V2 a, V2 b, float t) { return a + (b - a) * t; }

// A NaN passes both comparisons as false and comes back unchanged; the polygon distance below
// meets that case on zero-length edges.
inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float smooth(float t) {
    t = clamp01(t);
    return t * t * (3 - 2 * t);
}

// Channels run from 0 to 1. rgb divides by 255 and resolve multiplies by 255 again, with no gamma
// step between, so blends happen directly on the stored colour values.
struct Col {
    float r = 0, g = 0, b = 0;
};
inline Col rgb(int r, int g, int b) { return {r / 255.f, g / 255.f, b / 255.f}; }
inline Col mix(Col a, Col b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Three tones of one material: shadow, the plain colour, and its lit side.
struct Ramp {
    Col dark, base, light;
};
// The plain colour sits at 0.6, not in the middle, so more of the range is spent on shadow than on
// light. For example 0.3 gives the halfway mix of dark and base, and 0.8 the halfway mix of base
// and light. Values outside 0..1 stick to the end tones.
inline Col rampAt(const Ramp& r, float t) {
    t = clamp01(t);
    if (t < 0.6f) return mix(r.dark, r.base, t / 0.6f);
    return mix(r.base, r.light, (t - 0.6f) / 0.4f);
}

// ---------------------------------------------------------------- shapes

using Sdf = std::function<float(V2)>;

// A region given by its signed distance (in pixels) plus a bounding box, so
// painting only visits the samples the part can touch.
struct Shape {
    // The function is kept and called long after the builder that made it has returned, so
    // builders must capture their parameters by value; a captured reference would dangle.
    Sdf f;
    // fill relies on this box: if it is too small the part is cropped, if it is too large the
    // result is the same but more samples are evaluated. Operators that enlarge a shape must
    // therefore enlarge the box as well.
    float x0, y0, x1, y1;
};

// Good approximation of the distance to an axis-aligned ellipse; exact
// enough within a few pixels of the edge, which is all that outlines need.
float sdEllipse(float x, float y, float rx, float ry) {
    // k0 is the distance from the centre in units of the radius, so 1 lies on the edge, and k1
    // scales the result back to pixels. For a circle the formula is exact: radius 4 and a point 5
    // away give k0 = 1.25 and k1 = 0.3125, so 1.25 * 0.25 / 0.3125 = 1 pixel outside.
    float k0 = std::sqrt(x * x / (rx * rx) + y * y / (ry * ry));
    // At the centre both k0 and k1 go to zero and the last line would divide zero by zero. The
    // depth there is the shorter radius.
    if (k0 < 1e-4f) return -std::min(rx, ry);
    float k1 = std::sqrt(x * x / (rx * rx * rx * rx) + y * y / (ry * ry * ry * ry));
    return k0 * (k0 - 1) / k1;
}

Shape ellipse(V2 c, float rx, float ry, float rotDeg = 0) {
    float a = rotDeg * kPi / 180.f;
    float ca = std::cos(a), sa = std::sin(a);
    // The box uses the longer radius in both directions, which covers the ellipse at whatever
    // angle it is turned, at the price of some wasted samples.
    float m = std::max(rx, ry);
    return {[=](V2 p) {
                float dx = p.x - c.x, dy = p.y - c.y;
                // The point is turned back by the angle into the ellipse's own axes. As y points
                // down, a positive rotDeg tilts the shape clockwise on screen.
                return sdEllipse(dx * ca + dy * sa, -dx * sa + dy * ca, rx, ry);
            },
            c.x - m, c.y - m, c.x + m, c.y + m};
}

Shape circle(V2 c, float r) {
    return {[=](V2 p) { return length(p - c) - r; }, c.x - r, c.y - r, c.x + r, c.y + r};
}

Shape box(V2 a, V2 b, float radius) {
    // a must be the upper left corner and b the lower right one, and radius may not exceed half of
    // the shorter side. The inner rectangle is shrunk by the radius and the radius is added back
    // in the distance, so the rounded outline still ends at a and b: a box 14 wide with radius 3
    // has an inner half-width of 4.
    V2 c = (a + b) * 0.5f;
    V2 half{(b.x - a.x) * 0.5f - radius, (b.y - a.y) * 0.5f - radius};
    return {[=](V2 p) {
                float qx = std::fabs(p.x - c.x) - half.x, qy = std::fabs(p.y - c.y) - half.y;
                float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
                // The square root measures points beyond the inner rectangle, including the round
                // corners. The min term is nonzero only for points inside it and gives them their
                // negative depth.
                return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - radius;
            },
            a.x, a.y, b.x, b.y};
}

Shape polygon(std::vector<V2> v) {
    float x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    for (V2 p : v) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {[v](V2 p) {
                size_t n = v.size();
                // Holds the squared distance to the nearest edge found so far, so one square root
                // at the end is enough. Starting from a vertex means the list must hold at least
                // one point.
                float d = dot(p - v[0], p - v[0]);
                float s = 1;
                for (size_t i = 0, j = n - 1; i < n; j = i, i++) {
                    V2 e = v[j] - v[i], w = p - v[i];
                    // w minus the nearest point on the edge. A repeated point makes an edge of
                    // zero length and 0/0 here, which yields NaN; std::min(d, NaN) then keeps d
                    // because the comparison is false, so the argument order on the next line
                    // matters. The laughing mouths do repeat their first point at the end.
                    V2 b = w - e * clamp01(dot(w, e) / dot(e, e));
                    d = std::min(d, dot(b, b));
                    // Counts how often a horizontal line from p crosses the outline, flipping the
                    // sign at each crossing, so the winding direction of the points does not
                    // matter. One end of an edge is included and the other is not (>= against <),
                    // which keeps a corner shared by two edges from being counted twice.
                    bool c1 = p.y >= v[i].y;
                    bool c2 = p.y < v[j].y;
                    bool c3 = e.x * w.y > e.y * w.x;
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
                }
                return s * std::sqrt(d);
            },
            x0, y0, x1, y1};
}

// A line along a polyline whose half-width changes from point to point.
Shape stroke(std::vector<V2> pts, std::vector<float> rad) {
    // rad needs one entry for each point. The shape is the union of the segments with round ends
    // and joints, since each segment measures the distance to its nearest point less the
    // half-width interpolated there.
    float x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    float rm = 0;
    for (size_t i = 0; i < pts.size(); i++) {
        x0 = std::min(x0, pts[i].x), y0 = std::min(y0, pts[i].y);
        x1 = std::max(x1, pts[i].x), y1 = std::max(y1, pts[i].y);
        rm = std::max(rm, rad[i]);
    }
    return {[pts, rad](V2 p) {
                float best = kInf;
                // A single point has no segment, so the loop is skipped and the distance stays
                // huge: such a line draws nothing. Use circle for a dot.
                for (size_t i = 0; i + 1 < pts.size(); i++) {
                    V2 pa = p - pts[i], ba = pts[i + 1] - pts[i];
                    float bb = dot(ba, ba);
                    // Two equal neighbouring points would divide by zero; with h = 0 the segment
                    // becomes a plain disc around the point.
                    float h = bb > 0 ? clamp01(dot(pa, ba) / bb) : 0.f;
                    float d = length(pa - ba * h) - (rad[i] + (rad[i + 1] - rad[i]) * h);
                    best = std::min(best, d);
                }
                return best;
            },
            x0 - rm, y0 - rm, x1 + rm, y1 + rm};
}

// Tapered line: half-width rEnd at both ends swelling to rMid in the middle,
// which is how a brush stroke looks and reads better than an even line.
Shape stroke(const std::vector<V2>& pts, float rEnd, float rMid) {
    std::vector<float> r(pts.size());
    for (size_t i = 0; i < pts.size(); i++) {
        // t follows the point number, not the length along the line, so unevenly spaced points
        // shift the thickest place.
        float t = pts.size() > 1 ? float(i) / float(pts.size() - 1) : 0.f;
        // 4t(1-t) is 0 at both ends and 1 in the middle. With rEnd 0.5 and rMid 0.95, a quarter of
        // the way along gives 0.5 + 0.45 * 0.75 = 0.84.
        r[i] = rEnd + (rMid - rEnd) * 4 * t * (1 - t);
    }
    return stroke(pts, r);
}

Shape stroke(const std::vector<V2>& pts, float r) { return stroke(pts, std::vector<float>(pts.size(), r)); }

// Line that thins from rStart to rEnd (brows, whiskers, stripes).
Shape taper(const std::vector<V2>& pts, float rStart, float rEnd) {
    std::vector<float> r(pts.size());
    for (size_t i = 0; i < pts.size(); i++) {
        float t = pts.size() > 1 ? float(i) / float(pts.size() - 1) : 0.f;
        // The order of the points decides which end is thick: rStart belongs to the first point.
        // Callers therefore list the root of a lash or whisker first.
        r[i] = rStart + (rEnd - rStart) * t;
    }
    return stroke(pts, r);
}

// Outline of a lock of hair: a centre line with a half-width at each point.
Shape ribbon(const std::vector<V2>& c, const std::vector<float>& w) {
    // Both sides are collected in the same direction and the right side is then appended
    // backwards, so the polygon runs once around the lock. Appending it forwards would make the
    // outline cross itself. Unlike stroke, the ends are cut straight across.
    std::vector<V2> left, right;
    size_t n = c.size();
    for (size_t i = 0; i < n; i++) {
        // The direction at a point is taken from its two neighbours, which keeps the width even
        // through a bend; at the first and last point the point itself replaces the neighbour that
        // does not exist. These two points must differ, or the next line divides by zero.
        V2 t = c[std::min(i + 1, n - 1)] - c[i > 0 ? i - 1 : 0];
        t = t * (1.f / length(t));
        V2 nrm{-t.y, t.x};
        left.push_back(c[i] + nrm * w[i]);
        right.push_back(c[i] - nrm * w[i]);
    }
    left.insert(left.end(), right.rbegin(), right.rend());
    return polygon(left);
}

// With y pointing down, "above" means a smaller y. Intersecting with it gives a part a flat lower
// edge, as for shoulders and caps.
Shape above(float y) {
    return {[=](V2 p) { return p.y - y; }, -kInf, -kInf, kInf, kInf};
}
Shape below(float y) {
    return {[=](V2 p) { return y - p.y; }, -kInf, -kInf, kInf, kInf};
}

// Everything above the straight line through a and b.
Shape aboveLine(V2 a, V2 b) {
    // Ordering by x makes the result independent of the order of the arguments. For a = (10,0) and
    // b = (0,0) the normal is (0,1), so the point (5,-2) gives -2 and counts as inside. The points
    // must differ, and two points with equal x are not swapped, so there the side depends on their
    // order.
    if (a.x < b.x) std::swap(a, b);  // walk right to left so "inside" is up
    V2 d = b - a;
    float l = length(d);
    V2 n{d.y / l, -d.x / l};
    return {[=](V2 p) { return dot(p - a, n); }, -kInf, -kInf, kInf, kInf};
}

// Joining shapes before they are painted gives one rim around the whole outline. Painting them one
// after another would leave ink lines where they overlap.
Shape operator|(const Shape& a, const Shape& b) {
    Sdf fa = a.f, fb = b.f;
    return {[fa, fb](V2 p) { return std::min(fa(p), fb(p)); }, std::min(a.x0, b.x0), std::min(a.y0, b.y0),
            std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
// Where the boxes do not overlap, the resulting box has its minimum beyond its maximum; the loops
// in fill then do not run and nothing is drawn. This is also what gives half-planes a finite box.
Shape operator&(const Shape& a, const Shape& b) {
    Sdf fa = a.f, fb = b.f;
    return {[fa, fb](V2 p) { return std::max(fa(p), fb(p)); }, std::max(a.x0, b.x0), std::max(a.y0, b.y0),
            std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
// Cutting can only remove area, so the box of a still holds. Growing the result also narrows the
// cut-out, which is why a neckline cut from a body gets an ink rim as well.
Shape operator-(const Shape& a, const Shape& b) {
    Sdf fa = a.f, fb = b.f;
    return {[fa, fb](V2 p) { return std::max(fa(p), -fb(p)); }, a.x0, a.y0, a.x1, a.y1};
}
// Lowers the distance by w, which moves the edge outwards by about w pixels. The box moves by the
// same amount so that the added band is not cropped.
Shape grow(const Shape& a, float w) {
    Sdf fa = a.f;
    return {[fa, w](V2 p) { return fa(p) - w; }, a.x0 - w, a.y0 - w, a.x1 + w, a.y1 + w};
}
// A band of half-width w centred on the edge of a (rims, hoops, frames).
Shape ring(const Shape& a, float w) {
    // The band reaches w to both sides of the edge, so its full width is 2w and the box has to
    // grow by w.
    Sdf fa = a.f;
    return {[fa, w](V2 p) { return std::fabs(fa(p)) - w; }, a.x0 - w, a.y0 - w, a.x1 + w, a.y1 + w};
}

// ---------------------------------------------------------------- curves

std::vector<V2> quad(V2 a, V2 c, V2 b, int n = 16) {
    // Returns n + 1 points, with a and b met exactly at t = 0 and t = 1. c only pulls the curve
    // and does not lie on it in general; use bend to name a point that the line should pass
    // through.
    std::vector<V2> out;
    for (int i = 0; i <= n; i++) {
        float t = float(i) / float(n), u = 1 - t;
        out.push_back(a * (u * u) + c * (2 * u * t) + b * (t * t));
    }
    return out;
}

// Quadratic curve from a to b that passes through m halfway.
std::vector<V2> bend(V2 a, V2 m, V2 b, int n = 16) { return quad(a, m * 2.f - (a + b) * 0.5f, b, n); }

// c1 and c2 set the direction in which the curve leaves a and arrives at b. Like quad, it returns
// n + 1 points including both ends.
std::vector<V2> cubic(V2 a, V2 c1, V2 c2, V2 b, int n = 20) {
    std::vector<V2> out;
    for (int i = 0; i <= n; i++) {
        float t = float(i) / float(n), u = 1 - t;
        out.push_back(a * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + b * (t * t * t));
    }
    return out;
}

// Points on an ellipse; angles in degrees with y pointing down (90 = bottom).
std::vector<V2> arc(V2 c, float rx, float ry, float a0, float a1, int n = 20) {
    // The list runs from a0 to a1, so 192 to 348 passes 270 and gives the top half, while 25 to
    // 155 passes 90 and gives the bottom. With unequal radii the angle is the ellipse parameter,
    // not the angle seen from the centre.
    std::vector<V2> out;
    for (int i = 0; i <= n; i++) {
        float a = (a0 + (a1 - a0) * float(i) / float(n)) * kPi / 180.f;
        out.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
    }
    return out;
}

// Smooth curve through the given points (Catmull-Rom).
std::vector<V2> spline(const std::vector<V2>& k, bool closed, int n = 8) {
    // The curve passes through the keys themselves. An open curve of m keys returns (m - 1) * n +
    // 1 points, for example 31 for six keys and n = 6, and needs at least one key because the last
    // one is appended at the end.
    std::vector<V2> out;
    int m = int(k.size());
    int segs = closed ? m : m - 1;
    auto at = [&](int i) {
        // The added m is needed because s - 1 starts at -1 and the remainder of a negative number
        // is negative in C++: with m = 5, -1 becomes (-1 + 5) % 5 = 4, the last key.
        if (closed) return k[size_t((i % m + m) % m)];
        // An open curve has no key before the first or after the last, so the end keys are used
        // twice.
        return k[size_t(std::clamp(i, 0, m - 1))];
    };
    for (int s = 0; s < segs; s++) {
        V2 p0 = at(s - 1), p1 = at(s), p2 = at(s + 1), p3 = at(s + 2);
        // t stops short of 1 because the next segment starts with that same key; including it
        // would double the point.
        for (int i = 0; i < n; i++) {
            float t = float(i) / float(n), t2 = t * t, t3 = t2 * t;
            out.push_back((p1 * 2.f + (p2 - p0) * t + (p0 * 2.f - p1 * 5.f + p2 * 4.f - p3) * t2 +
                           (p1 * 3.f - p0 - p2 * 3.f + p3) * t3) *
                          0.5f);
        }
    }
    if (!closed) out.push_back(k.back());
    return out;
}

// Appends b to a and drops the first point of b where it meets the end of a, so that chained
// curves do not repeat the joint. A larger gap is kept and shows as a straight edge.
std::vector<V2> join(std::vector<V2> a, const std::vector<V2>& b) {
    for (size_t i = 0; i < b.size(); i++) {
        if (i == 0 && !a.empty() && length(a.back() - b[0]) < 1e-3f) continue;
        a.push_back(b[i]);
    }
    return a;
}

// Also reverses the direction in which the points go round; polygon gives the same area either
// way.
std::vector<V2> mirrorX(std::vector<V2> pts, float cx) {
    for (V2& p : pts) p.x = 2 * cx - p.x;
    return pts;
}

// ---------------------------------------------------------------- paint

using Paint = std::function<Col(V2)>;

// A paint is a function of the position in picture pixels, so one paint used on two parts
// continues across both without a seam. solid ignores the position.
Paint solid(Col c) {
    return [c](V2) { return c; };
}

// Shades a part as if it were a bulging ellipsoid lit from the upper left,
// which gives the round, soft look of a cartoon head without real 3D.
Paint shade(Ramp r, V2 c, float rx, float ry, float gloss = 0.f, float contrast = 0.55f) {
    // The ellipsoid is independent of the shape being filled: callers shift c or change the radii
    // to move the highlight, or pass one ellipsoid to several parts so that they look like one
    // mass.
    return [=](V2 p) {
        float u = (p.x - c.x) / rx, v = (p.y - c.y) / ry;
        float q = u * u + v * v;
        // Points beyond the ellipsoid are pulled back to its rim, where the surface faces
        // sideways. Without this, 1 - q would be negative and the square root NaN.
        if (q > 1) {
            float s = 1 / std::sqrt(q);
            u *= s, v *= s, q = 1;
        }
        float w = std::sqrt(1 - q);
        // Direction towards the light, close to unit length: left, up and towards the viewer. A
        // point facing the viewer has d = 0.66, so with the default contrast it reads the ramp at
        // 0.5 + 0.55 * 0.66 = 0.86, well into the light tone.
        const float lx = -0.45f, ly = -0.6f, lz = 0.66f;
        float d = u * lx + v * ly + w * lz;
        Col col = rampAt(r, 0.5f + contrast * d);
        if (gloss > 0) {
            // This is the light direction plus the view direction (0,0,1), scaled to unit length.
            // It depends on lx, ly and lz above and has to be worked out again if they change,
            // otherwise the gloss sits away from the lit side.
            const float hx = -0.247f, hy = -0.33f, hz = 0.911f;
            float h = std::max(0.f, u * hx + v * hy + w * hz);
            float s = h * h;
            s *= s;
            s *= s;
            s *= s;  // h^16: a small glossy spot
            col = mix(col, rgb(255, 255, 255), gloss * s);
        }
        return col;
    };
}

Paint vgrad(Col top, Col bottom, float y0, float y1) {
    // The top colour holds above y0 and the bottom colour below y1, since smooth clamps. The two
    // heights must differ.
    return [=](V2 p) { return mix(top, bottom, smooth((p.y - y0) / (y1 - y0))); };
}

// ---------------------------------------------------------------- canvas

struct Canvas {
    // Members are initialised in the order of declaration, and the sizes of col and alpha are
    // computed from sw and sh. These five must stay ahead of the vectors.
    int w, h, ss, sw, sh;
    std::vector<Col> col;  // premultiplied: starts black, so it doubles as "over black"
    // Coverage of each sample from 0 to 1. It is kept apart from the colour because resolve needs
    // it both to decide whether a pixel counts as drawn and to divide the black out again.
    std::vector<float> alpha;

    Canvas(int w_, int h_, int ss_)
        : w(w_),
          h(h_),
          ss(ss_),
          sw(w_ * ss_),
          sh(h_ * ss_),
          col(size_t(sw) * size_t(sh)),
          alpha(size_t(sw) * size_t(sh), 0.f) {}

    // Paints a shape.  Edges get one sample of linear ramp (on top of the
    // supersampling) unless soft is given, which blurs the edge over that many
    // pixels for blushes and glows.
    void fill(const Shape& s, const Paint& paint, float opacity = 1.f, float soft = 0.f) {
        // Everything drawn has to lie within the box plus this margin. It allows for the part of
        // the edge ramp that lies outside the shape, plus two samples for rounding.
        float pad = soft + 2.f / float(ss);
        // The ranges are cut to the canvas, so parts may hang over the border. A part wholly
        // outside leaves an empty range.
        int i0 = std::max(0, int(std::floor((s.x0 - pad) * float(ss))));
        int j0 = std::max(0, int(std::floor((s.y0 - pad) * float(ss))));
        int i1 = std::min(sw - 1, int(std::ceil((s.x1 + pad) * float(ss))));
        int j1 = std::min(sh - 1, int(std::ceil((s.y1 + pad) * float(ss))));
        float inv = 1.f / float(ss);
        for (int j = j0; j <= j1; j++) {
            for (int i = i0; i <= i1; i++) {
                // Samples are taken at their centres and expressed in picture pixels, so shape
                // coordinates do not depend on ss.
                V2 p{(float(i) + 0.5f) * inv, (float(j) + 0.5f) * inv};
                float d = s.f(p);
                // Both ramps are centred on the edge. The hard one spans a single sample: with ss
                // = 6 it goes from full at 1/12 pixel inside to nothing at 1/12 outside. The soft
                // one spans soft pixels, so 2.4 fades from 1.2 inside to 1.2 outside.
                float cov = soft > 0 ? smooth(0.5f - d / soft) : clamp01(0.5f - d * float(ss));
                cov *= opacity;
                // Skipping here also spares the call of the paint, which costs more than the test
                // for samples in the corners of the box.
                if (cov <= 0) continue;
                Col c = paint(p);
                size_t k = size_t(j) * size_t(sw) + size_t(i);
                // Colour and alpha must be blended with the same cov, or dividing one by the other
                // in resolve no longer returns the paint. Half-covering an empty sample with white
                // stores 0.5 and alpha 0.5; a second half coat gives 0.75 and 0.75, and the
                // quotient stays 1.
                col[k] = mix(col[k], c, cov);
                alpha[k] += cov * (1 - alpha[k]);
            }
        }
    }

    // The usual cartoon part: a dark rim of width w, then the fill inside.
    void part(const Shape& s, const Paint& paint, Col ink, float w = 1.0f) {
        // The ink is a larger copy underneath, so the rim lies outside s and the part takes up w
        // more pixels on each side. Allow for this when placing a part near the picture border.
        fill(grow(s, w), solid(ink));
        fill(s, paint);
    }
};

// ---------------------------------------------------------------- pixels

struct Rgb8 {
    uint8_t r = 0, g = 0, b = 0;
    // An order over all three channels lets the type serve as a map key. It also makes quantize
    // walk the colours in the same sequence on each run.
    bool operator<(const Rgb8& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
    bool operator==(const Rgb8& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Picture {
    int w = 0, h = 0;
    std::vector<Rgb8> px;
    // 1 where the head covers the pixel, 0 for background. quantize and iconColours go by this
    // flag and not by the colour.
    std::vector<uint8_t> drawn;
};

// No drawn pixel may come close to the see-through black; its brightest
// channel is kept at least this high.
constexpr int kMinDrawn = 32;

// Turns the samples into final pixels. Pixels are either background or fully opaque, as the output
// formats used here have no partial transparency.
Picture resolve(const Canvas& cv) {
    Picture p;
    p.w = cv.w, p.h = cv.h;
    p.px.resize(size_t(p.w) * size_t(p.h));
    p.drawn.resize(p.px.size());
    for (int y = 0; y < cv.h; y++) {
        for (int x = 0; x < cv.w; x++) {
            // These are sums over the samples, not averages. The division by a below cancels the
            // count, so only the threshold has to know how many samples there are.
            float a = 0, r = 0, g = 0, b = 0;
            for (int j = 0; j < cv.ss; j++) {
                for (int i = 0; i < cv.ss; i++) {
                    size_t k = size_t(y * cv.ss + j) * size_t(cv.sw) + size_t(x * cv.ss + i);
                    a += cv.alpha[k];
                    r += cv.col[k].r, g += cv.col[k].g, b += cv.col[k].b;
                }
            }
            size_t o = size_t(y) * size_t(p.w) + size_t(x);
            // With ss = 6 at least 18 of the 36 samples' worth of coverage is needed. Skipped
            // pixels keep the zeros set by resize, for the colour as well as for the flag.
            if (a < 0.5f * float(cv.ss * cv.ss)) continue;  // mostly background: exact black
            // Divide the coverage out so the edge keeps the drawing's colour.
            int ch[3] = {int(std::lround(std::min(1.f, r / a) * 255)), int(std::lround(std::min(1.f, g / a) * 255)),
                         int(std::lround(std::min(1.f, b / a) * 255))};
            int mx = std::max({ch[0], ch[1], ch[2]});
            if (mx < kMinDrawn) {
                // Adding the same amount to the three channels keeps their differences, and so the
                // tint: (10,4,0) becomes (32,26,22).
                for (int& c : ch) c = std::min(255, c + (kMinDrawn - mx));
            }
            p.px[o] = {uint8_t(ch[0]), uint8_t(ch[1]), uint8_t(ch[2])};
            p.drawn[o] = 1;
        }
    }
    return p;
}

struct Indexed {
    int w = 0, h = 0;
    std::vector<Rgb8> pal;  // index 0 is the black background
    std::vector<uint8_t> idx;
};

// Weighted distance: the eye is most sensitive to green, least to blue.
inline int colourDist(int r1, int g1, int b1, float r2, float g2, float b2) {
    // The largest possible result is 9 * 255 * 255 = 585225, well below the 1 << 30 that the
    // searches start from. Fractions are cut off, so nearly equal distances can tie, and the
    // searches then keep the lower index.
    float dr = float(r1) - r2, dg = float(g1) - g2, db = float(b1) - b2;
    return int(3 * dr * dr + 4 * dg * dg + 2 * db * db);
}

// Median cut followed by a few rounds of k-means over the distinct colours.
// Index 0 is reserved for the background; drawn pixels never map to it.
Indexed quantize(const Picture& pic, int paletteSize) {
    // paletteSize must lie between 2 and 256, since indices are stored in a byte and slot 0 is
    // taken. A picture without drawn pixels ends with a palette of black and zero indices.
    struct Entry {
        int c[3];
        int n;
    };
    // Working on distinct colours with their counts is much less work than going over pixels, and
    // the weights n keep the result the same as if each pixel took part.
    std::map<Rgb8, int> counts;
    for (size_t i = 0; i < pic.px.size(); i++)
        if (pic.drawn[i]) counts[pic.px[i]]++;
    std::vector<Entry> uniq;
    for (auto& kv : counts) uniq.push_back({{kv.first.r, kv.first.g, kv.first.b}, kv.second});

    // One slot less, because index 0 belongs to the background. The palette built below has no
    // background entry; it is shifted by one when copied to the output.
    int want = paletteSize - 1;
    std::vector<std::array<float, 3>> pal;
    // When the colours fit, they are taken over exactly and no cutting or averaging takes place.
    if (int(uniq.size()) <= want) {
        for (auto& e : uniq) pal.push_back({float(e.c[0]), float(e.c[1]), float(e.c[2])});
    } else {
        std::vector<std::vector<Entry>> boxes{uniq};
        // Each pass splits one box in two until there are as many boxes as free slots.
        while (int(boxes.size()) < want) {
            int best = -1, bestAxis = 0;
            double bestScore = -1;
            for (size_t b = 0; b < boxes.size(); b++) {
                // A box with a single colour cannot be divided.
                if (boxes[b].size() < 2) continue;
                int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
                long n = 0;
                for (auto& e : boxes[b]) {
                    for (int a = 0; a < 3; a++) lo[a] = std::min(lo[a], e.c[a]), hi[a] = std::max(hi[a], e.c[a]);
                    n += e.n;
                }
                int axis = 0;
                for (int a = 1; a < 3; a++)
                    if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
                double range = hi[axis] - lo[axis];
                // Range counts more than the number of pixels, so small but colourful details such
                // as eyes still get slots. A range of 40 over 100 pixels scores 1600 * 10 = 16000
                // and is split before a range of 20 over 900 pixels with 400 * 30 = 12000.
                double score = range * range * std::sqrt(double(n));
                if (score > bestScore) bestScore = score, best = int(b), bestAxis = axis;
            }
            // As long as there are fewer boxes than colours, some box holds two of them, so this
            // is a guard against an index of -1 more than an expected exit.
            if (best < 0) break;
            // A reference into boxes, which push_back may invalidate. The second half is therefore
            // built and this one shortened before the push, and bx must not be used after it.
            auto& bx = boxes[size_t(best)];
            std::sort(bx.begin(), bx.end(), [&](const Entry& a, const Entry& b) {
                // Equal values on the main axis are settled by the full colour. Since the colours
                // are distinct, no two entries compare equal, and the order does not depend on how
                // std::sort treats ties.
                if (a.c[bestAxis] != b.c[bestAxis]) return a.c[bestAxis] < b.c[bestAxis];
                return std::tie(a.c[0], a.c[1], a.c[2]) < std::tie(b.c[0], b.c[1], b.c[2]);
            });
            long total = 0, run = 0;
            for (auto& e : bx) total += e.n;
            // Finds the place where half of the pixels have been passed. The loop stops one entry
            // early, so both halves keep at least one colour: counts 5,1,1,1 cut after the first
            // entry, counts 1,1,1,5 after the third.
            size_t cut = 1;
            for (size_t i = 0; i + 1 < bx.size(); i++) {
                run += bx[i].n;
                cut = i + 1;
                if (run * 2 >= total) break;
            }
            std::vector<Entry> second(bx.begin() + long(cut), bx.end());
            bx.resize(cut);
            boxes.push_back(second);
        }
        // A box is represented by the mean of its colours weighted by pixel count. Boxes are not
        // empty, so n is above zero.
        for (auto& bx : boxes) {
            double s[3] = {0, 0, 0}, n = 0;
            for (auto& e : bx) {
                for (int a = 0; a < 3; a++) s[a] += double(e.c[a]) * e.n;
                n += e.n;
            }
            pal.push_back({float(s[0] / n), float(s[1] / n), float(s[2] / n)});
        }
        // Assigns the colours to their nearest entry and moves each entry to the mean of what it
        // received, which corrects the straight cuts made above. The number of rounds is set in
        // advance; there is no test for having settled.
        for (int round = 0; round < 8; round++) {
            std::vector<std::array<double, 4>> acc(pal.size(), {0, 0, 0, 0});
            for (auto& e : uniq) {
                size_t bi = 0;
                int bd = 1 << 30;
                for (size_t k = 0; k < pal.size(); k++) {
                    int d = colourDist(e.c[0], e.c[1], e.c[2], pal[k][0], pal[k][1], pal[k][2]);
                    if (d < bd) bd = d, bi = k;
                }
                for (int a = 0; a < 3; a++) acc[bi][size_t(a)] += double(e.c[a]) * e.n;
                acc[bi][3] += e.n;
            }
            // An entry that attracted no colour keeps its value; its mean would be a division by
            // zero.
            for (size_t k = 0; k < pal.size(); k++)
                if (acc[k][3] > 0)
                    for (int a = 0; a < 3; a++) pal[k][size_t(a)] = float(acc[k][size_t(a)] / acc[k][3]);
        }
    }

    Indexed out;
    out.w = pic.w, out.h = pic.h;
    out.pal.assign(size_t(paletteSize), Rgb8{});
    for (size_t k = 0; k < pal.size(); k++) {
        Rgb8 c{uint8_t(std::lround(pal[k][0])), uint8_t(std::lround(pal[k][1])), uint8_t(std::lround(pal[k][2]))};
        // Averaging can bring the brightest channel below the limit even though the pixels respect
        // it: (32,0,0) and (0,32,0) average to (16,16,0). Such an entry becomes a neutral dark
        // grey.
        if (std::max({c.r, c.g, c.b}) < kMinDrawn) c.r = c.g = c.b = kMinDrawn;  // never black
        out.pal[k + 1] = c;
    }
    // Unused slots repeat the last colour so black stays unique to index 0.
    for (size_t k = pal.size() + 1; k < out.pal.size(); k++) out.pal[k] = out.pal[pal.size()];

    // Matching is done once more against the rounded palette that is actually written, as rounding
    // and the lift above may have changed which entry is nearest. The search starts at 1, which
    // keeps drawn pixels off the background slot.
    std::map<Rgb8, uint8_t> lookup;
    for (auto& kv : counts) {
        const Rgb8& c = kv.first;
        size_t bi = 1;
        int bd = 1 << 30;
        for (size_t k = 1; k <= pal.size(); k++) {
            int d = colourDist(c.r, c.g, c.b, out.pal[k].r, out.pal[k].g, out.pal[k].b);
            if (d < bd) bd = d, bi = k;
        }
        lookup[c] = uint8_t(bi);
    }
    out.idx.assign(pic.px.size(), 0);
    for (size_t i = 0; i < pic.px.size(); i++)
        if (pic.drawn[i]) out.idx[i] = lookup[pic.px[i]];
    return out;
}

// ---------------------------------------------------------------- files

void put16(std::vector<uint8_t>& b, uint32_t v) {
    // BMP and ICO files store numbers with the low byte first. Writing byte by byte gives the same
    // file on a machine of either byte order.
    b.push_back(uint8_t(v & 0xff));
    b.push_back(uint8_t((v >> 8) & 0xff));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// BITMAPINFOHEADER, palette and bottom-up pixel rows of an indexed picture.
// heightField is 2*h inside an icon, where the AND mask follows the pixels.
std::vector<uint8_t> dibBody(const Indexed& im, int bpp, int heightField, bool inIcon) {
    // bpp must be 8 or 4, and with 4 the indices in im have to be below 16. The result is used
    // unchanged by both file writers; they differ in what they put in front of it.
    std::vector<uint8_t> b;
    // Rows are padded to a multiple of 4 bytes. A row of 65 pixels at 8 bits is 520 bits, so (520
    // + 31) / 32 = 17 words or 68 bytes; a 32 pixel icon row takes 16 bytes, and its mask row 4.
    uint32_t stride = uint32_t(((im.w * bpp + 31) / 32) * 4);
    uint32_t maskStride = uint32_t(((im.w + 31) / 32) * 4);
    uint32_t imageBytes = stride * uint32_t(im.h) + (inIcon ? maskStride * uint32_t(im.h) : 0);
    uint32_t colours = 1u << bpp;
    put32(b, 40);
    put32(b, uint32_t(im.w));
    // A positive height is what tells readers that the bottom row comes first, matching the loop
    // over the rows below.
    put32(b, uint32_t(heightField));
    put16(b, 1);
    put16(b, uint32_t(bpp));
    put32(b, 0);  // BI_RGB
    put32(b, imageBytes);
    put32(b, inIcon ? 0 : 2835);  // 72 dpi
    put32(b, inIcon ? 0 : 2835);
    put32(b, inIcon ? 0 : colours);
    put32(b, 0);
    // Writes the full 2^bpp entries even when the palette is shorter, because bmpFile computes the
    // start of the pixels from that number. An entry is stored as blue, green, red and a zero
    // byte.
    for (uint32_t k = 0; k < colours; k++) {
        Rgb8 c = k < im.pal.size() ? im.pal[k] : Rgb8{};
        b.push_back(c.b), b.push_back(c.g), b.push_back(c.r), b.push_back(0);
    }
    for (int y = im.h - 1; y >= 0; y--) {
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < im.w; x++) {
            uint8_t v = im.idx[size_t(y) * size_t(im.w) + size_t(x)];
            if (bpp == 8)
                row[size_t(x)] = v;
            else
                row[size_t(x / 2)] |= uint8_t(x % 2 == 0 ? v << 4 : v);
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    if (inIcon) {
        // AND mask: a set bit lets the desktop show through (the black background).
        for (int y = im.h - 1; y >= 0; y--) {
            std::vector<uint8_t> row(maskStride, 0);
            // The leftmost pixel is the highest bit. A transparent pixel must also be black in the
            // colour data, since the screen is combined with it by exclusive or; index 0 meets
            // that.
            for (int x = 0; x < im.w; x++)
                if (im.idx[size_t(y) * size_t(im.w) + size_t(x)] == 0) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            b.insert(b.end(), row.begin(), row.end());
        }
    }
    return b;
}

// Puts the 14-byte file header in front of the bitmap. For a 65x121 picture at 8 bits the pixels
// start at 14 + 40 + 1024 = 1078 and the file is 1078 + 68 * 121 = 9306 bytes long.
std::vector<uint8_t> bmpFile(const Indexed& im, int bpp) {
    std::vector<uint8_t> body = dibBody(im, bpp, im.h, false);
    uint32_t colours = 1u << bpp;
    std::vector<uint8_t> b;
    b.push_back('B'), b.push_back('M');
    put32(b, uint32_t(14 + body.size()));
    put32(b, 0);
    put32(b, 14 + 40 + 4 * colours);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Writes a 6-byte directory header, one 16-byte entry and the bitmap, so the image starts at byte
// 22. The bitmap header gets twice the height while the directory entry keeps the true one. Colour
// count and depth are set for sixteen colours, so im must use no more.
std::vector<uint8_t> icoFile(const Indexed& im) {
    std::vector<uint8_t> body = dibBody(im, 4, im.h * 2, true);
    std::vector<uint8_t> b;
    put16(b, 0);
    put16(b, 1);  // icon
    put16(b, 1);  // one image
    b.push_back(uint8_t(im.w)), b.push_back(uint8_t(im.h));
    b.push_back(16), b.push_back(0);
    put16(b, 1);
    put16(b, 4);
    put32(b, uint32_t(body.size()));
    put32(b, 6 + 16);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// If the file cannot be opened, the stream is already in an error state, the write does nothing
// and the result is false. An existing file is overwritten; a missing folder is not created.
bool writeFile(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return bool(f);
}

// ---------------------------------------------------------------- faces

enum Expr { kCalm, kSmile, kLaugh, kSurprised, kWink, kCross };

// Everything the shared eye, brow and mouth drawing needs to know about one
// character.  Index 0 of the pairs is the eye on the viewer's left.
struct Features {
    // Positions and sizes are in picture pixels. The fields without a useful default (eye, iris,
    // line, skin, brow, mouth, cheek) have to be filled in before the shared drawing functions
    // run; in particular, calling an empty skin paint throws.
    V2 eye[2];
    float erx = 4.5f, ery = 5.5f;
    Ramp iris;
    float irisR = 3.f;
    // Narrow pupils also make openEye use a larger radius for the round pupil of the surprised
    // face.
    bool slit = false;  // cat pupils
    Col sclera = rgb(252, 252, 250), scleraShade = rgb(200, 205, 222);
    Col pupil = rgb(40, 28, 44);
    Col line;    // feature lines
    Paint skin;  // face paint, for lids that close over the eyes
    Col brow;
    // browR is the half-width at the nose end, browGap the distance above the eye and browLen a
    // factor on the outer end. browLift scales the movement between expressions, not the resting
    // height.
    float browR = 1.1f, browGap = 2.5f, browLen = 1.f, browLift = 1.f;
    bool browOutline = false;
    V2 mouth;
    float mw = 7.f;
    Col mouthIn = rgb(125, 32, 45), tongue = rgb(238, 112, 122), teeth = rgb(255, 255, 250);
    bool lipstick = false;
    Col lip = rgb(200, 50, 80);
    Col blush = rgb(255, 120, 120);
    V2 cheek[2];
    float cheekRx = 4.5f, cheekRy = 2.8f;
    bool lashes = false;
};

// Multiplying an x offset by this mirrors it, so that positive values point away from the nose for
// both eyes.
float sideSign(int k) { return k == 0 ? -1.f : 1.f; }

// Draws from back to front: rim, white, iris, pupil, highlights, upper lid, lashes. The squinting
// and cross eyes call it first and then cover a part of it, so changes here show up in those
// expressions too.
void openEye(Canvas& cv, const Features& F, int k, float grow_ = 1.f, float irisScale = 1.f, bool roundPupil = false) {
    V2 c = F.eye[k];
    // When enlarged, the eye grows a little more in height than in width: 1.14 becomes about 1.21
    // vertically. At the normal size the height is left alone.
    float rx = F.erx * grow_, ry = F.ery * (grow_ > 1 ? grow_ * 1.06f : 1.f);
    Shape white = ellipse(c, rx, ry);
    cv.fill(grow(white, 0.75f), solid(F.line));
    cv.fill(white, vgrad(F.scleraShade, F.sclera, c.y - ry, c.y + ry * 0.1f));
    float ir = F.irisR * irisScale;
    V2 ic = c + V2{0, ry * 0.1f};
    // Intersecting with the white keeps a large iris from spilling over the lids. The pupil and
    // both highlights are clipped in the same way.
    Shape iris = circle(ic, ir) & white;
    Ramp ir3 = F.iris;
    cv.fill(iris, [ic, ir, ir3](V2 p) {
        float d = length(p - ic) / ir;
        // Brightest in the middle and lighter at the bottom than at the top, as if the light fell
        // through the eye: the ramp is read at 0.89 in the centre, 0.35 at the upper edge and 0.65
        // at the lower one.
        float t = 0.35f + 0.45f * (1 - d) + 0.3f * clamp01((p.y - ic.y) / ir + 0.3f);
        return rampAt(ir3, t);
    });
    Shape pupil =
        (F.slit && !roundPupil) ? ellipse(ic, ir * 0.28f, ir * 0.86f) : circle(ic, ir * (F.slit ? 0.62f : 0.5f));
    cv.fill(pupil & white, solid(F.pupil));
    float hr = std::max(0.75f, ir * 0.3f);
    cv.fill(circle(ic + V2{-ir * 0.36f, -ir * 0.42f}, hr) & white, solid(rgb(255, 255, 255)));
    cv.fill(circle(ic + V2{ir * 0.38f, ir * 0.34f}, hr * 0.5f) & white, solid(rgb(255, 255, 255)), 0.8f);
    // Heavier upper lid reads as lashes at this size.
    cv.fill(stroke(arc(c, rx, ry, 192, 348), 0.35f, 0.85f), solid(F.line));
    if (F.lashes) {
        float s = sideSign(k);
        // The lashes start at the outer corner and point away from the nose.
        V2 corner = c + V2{s * rx * 0.92f, -ry * 0.35f};
        cv.fill(taper(bend(corner, corner + V2{s * 1.4f, -0.6f}, corner + V2{s * 2.6f, -0.6f}, 6), 0.55f, 0.2f),
                solid(F.line));
        V2 c2 = c + V2{s * rx * 0.6f, -ry * 0.82f};
        cv.fill(taper(bend(c2, c2 + V2{s * 1.f, -1.f}, c2 + V2{s * 1.9f, -1.6f}, 6), 0.5f, 0.2f), solid(F.line));
    }
}

// Cheeks pushed up by a smile cover the lower part of the eye.
void squintEye(Canvas& cv, const Features& F, int k) {
    openEye(cv, F, k);
    V2 c = F.eye[k];
    Shape white = ellipse(c, F.erx, F.ery);
    // The cheek's upper edge lies at 1.5 - 1.05 = 0.45 of the eye height below the centre, so the
    // part of the eye above that stays visible.
    Shape cheek = ellipse(c + V2{0, F.ery * 1.5f}, F.erx * 1.7f, F.ery * 1.05f);
    // Ink goes first, reaching 0.6 above the cheek. The skin painted next leaves that strip as the
    // lower lid line and hides the rest. Its 1.8 margin has to exceed the 0.75 rim drawn by
    // openEye, or a piece of the old outline would remain.
    cv.fill(grow(white, 0.8f) & grow(cheek, 0.6f), solid(F.line));
    // Using the paint of the face itself, which depends on position, makes the cover blend with
    // the shading around it.
    cv.fill(grow(white, 1.8f) & cheek, F.skin);
}

// A frowning upper lid slopes down toward the nose.
void crossEye(Canvas& cv, const Features& F, int k) {
    openEye(cv, F, k);
    V2 c = F.eye[k];
    float s = sideSign(k);
    Shape white = ellipse(c, F.erx, F.ery);
    // The first point is on the nose side and lies just above the middle of the eye, the second is
    // on the outer side near the top. Swapping the two heights would give a sad look instead of a
    // cross one.
    Shape lid = aboveLine(c + V2{-s * F.erx * 1.3f, -F.ery * 0.12f}, c + V2{s * F.erx * 1.3f, -F.ery * 0.9f});
    // Works like the squint: an ink copy reaching 0.9 below the lid, then skin over it, which
    // leaves the lid's edge as a line.
    cv.fill(grow(white, 0.8f) & grow(lid, 0.9f), solid(F.line));
    cv.fill(grow(white, 1.8f) & lid, F.skin);
}

// A shut eye is a curve bulging upward, the classic happy / winking eye.
void closedEye(Canvas& cv, const Features& F, int k, float height) {
    V2 c = F.eye[k];
    float rx = F.erx * 1.05f;
    // bend takes the middle point and works out the control point as twice that point less the
    // average of the ends. Ends at height 0 and a middle at 3 give a control point at 6, and the
    // curve then passes through 3.
    auto pts = bend(c + V2{-rx, F.ery * 0.25f}, c + V2{0, -F.ery * height}, c + V2{rx, F.ery * 0.25f});
    cv.fill(stroke(pts, 0.5f, 0.95f), solid(F.line));
    if (F.lashes) {
        float s = sideSign(k);
        V2 e = c + V2{s * rx, F.ery * 0.25f};
        cv.fill(taper(bend(e, e + V2{s * 1.0f, -0.4f}, e + V2{s * 1.8f, -1.2f}, 6), 0.5f, 0.2f), solid(F.line));
    }
}

// Index 1, the eye on the viewer's right, is the one that winks; drawBrows makes the same choice,
// so the two have to be changed together.
void drawEyes(Canvas& cv, const Features& F, int e) {
    for (int k = 0; k < 2; k++) {
        switch (e) {
            case kCalm: openEye(cv, F, k); break;
            case kSmile: squintEye(cv, F, k); break;
            case kLaugh: closedEye(cv, F, k, 0.62f); break;
            case kSurprised: openEye(cv, F, k, 1.14f, 0.72f, true); break;
            case kWink:
                if (k == 1)
                    closedEye(cv, F, k, 0.42f);
                else
                    openEye(cv, F, k);
                break;
            case kCross: crossEye(cv, F, k); break;
        }
    }
}

// dIn, dMid and dOut are offsets in pixels at the nose end, the middle and the outer end, positive
// downwards. For the boy the base line is 62.5 - 6.1 - 2.2 = 54.2; the cross face puts the inner
// end at 54.2 + 2.6 * 0.7 = 56.0 and the outer at 53.3, a slope towards the nose.
void drawBrow(Canvas& cv, const Features& F, int k, float dIn, float dMid, float dOut) {
    float s = sideSign(k);
    V2 c = F.eye[k];
    float base = c.y - F.ery - F.browGap;
    float L = F.browLift;
    V2 in{c.x - s * F.erx * 0.75f, base + dIn * L};
    V2 out{c.x + s * F.erx * 1.1f * F.browLen, base + dOut * L};
    V2 mid{(in.x + out.x) * 0.5f, base + dMid * L};
    auto pts = bend(in, mid, out, 14);
    std::vector<float> r(pts.size());
    for (size_t i = 0; i < pts.size(); i++) {
        float t = float(i) / float(pts.size() - 1);
        // Falls from browR at the nose to 0.45 of it outside, with a slight swelling between: in
        // the middle it is 1 - 0.275 + 0.2 = 0.925 of browR.
        r[i] = F.browR * (1 - 0.55f * t) + F.browR * 0.2f * 4 * t * (1 - t);
    }
    Shape b = stroke(pts, r);
    if (F.browOutline) cv.fill(grow(b, 0.6f), solid(F.line));
    cv.fill(b, solid(F.brow));
}

// A larger gap between the three numbers gives a stronger arch, a common shift raises or lowers
// the whole brow. In the wink the closed eye's brow comes down while the other one goes up.
void drawBrows(Canvas& cv, const Features& F, int e) {
    for (int k = 0; k < 2; k++) {
        switch (e) {
            case kCalm: drawBrow(cv, F, k, 0, -1.3f, 0.2f); break;
            case kSmile: drawBrow(cv, F, k, -0.6f, -1.9f, -0.3f); break;
            case kLaugh: drawBrow(cv, F, k, -1.5f, -2.9f, -0.7f); break;
            case kSurprised: drawBrow(cv, F, k, -3.4f, -4.9f, -2.0f); break;
            case kWink:
                if (k == 1)
                    drawBrow(cv, F, k, 1.0f, 0.4f, 1.2f);
                else
                    drawBrow(cv, F, k, -1.6f, -3.0f, -0.9f);
                break;
            case kCross: drawBrow(cv, F, k, 2.6f, 0.9f, -1.3f); break;
        }
    }
}

// With lipstick the same curve is drawn three times from wide to narrow: outline, lip colour and
// the dark line between the lips. Another order would hide the narrower layers.
void closedMouth(Canvas& cv, const Features& F, const std::vector<V2>& pts, float rEnd, float rMid) {
    if (F.lipstick) {
        Shape l = stroke(pts, rEnd + 0.25f, rMid + 0.6f);
        cv.fill(grow(l, 0.5f), solid(F.line));
        cv.fill(l, solid(F.lip));
        cv.fill(stroke(pts, 0.2f, 0.35f), solid(mix(F.lip, F.line, 0.6f)));
    } else {
        cv.fill(stroke(pts, rEnd, rMid), solid(F.line));
    }
}

// s is -1 for the left corner and 1 for the right, so the small mark bows outwards at both ends of
// a smile.
void dimple(Canvas& cv, const Features& F, V2 end, float s) {
    cv.fill(
        taper(bend(end + V2{-s * 0.4f, -1.3f}, end + V2{s * 0.5f, -0.2f}, end + V2{-s * 0.1f, 1.1f}, 6), 0.45f, 0.25f),
        solid(F.line));
}

// topY and bottomY should match the extent of inside, since teeth, tongue and gradient are placed
// by them. The parts are clipped to inside, so a rough value moves them but does not let them
// leave the mouth.
void openMouth(Canvas& cv, const Features& F, const Shape& inside, float topY, float bottomY, float halfW, V2 tongueC,
               bool teeth) {
    // The lips are a wider copy under the cavity, and the thin ring on the next line then draws
    // their outer outline.
    cv.fill(grow(inside, F.lipstick ? 1.3f : 0.8f), solid(F.lipstick ? F.lip : F.line));
    if (F.lipstick) cv.fill(ring(grow(inside, 1.3f), 0.3f), solid(F.line));
    cv.fill(inside, vgrad(mix(F.mouthIn, rgb(60, 20, 30), 0.45f), F.mouthIn, topY, bottomY));
    if (teeth) {
        // The teeth fill the upper 28 percent. The boy's laugh runs from 77.5 to 87.1, so they end
        // at about 80.2.
        Shape t = inside & above(topY + (bottomY - topY) * 0.28f);
        cv.fill(t, vgrad(F.teeth, mix(F.teeth, rgb(190, 190, 210), 0.5f), topY, topY + (bottomY - topY) * 0.3f));
    }
    Ramp tr{mix(F.tongue, F.mouthIn, 0.5f), F.tongue, mix(F.tongue, rgb(255, 255, 255), 0.4f)};
    Shape tongue = inside & ellipse(tongueC, halfW * 0.62f, (bottomY - topY) * 0.42f);
    cv.fill(tongue, shade(tr, tongueC + V2{0, -1}, halfW * 0.7f, (bottomY - topY) * 0.5f));
}

// Each case derives its points from the mouth centre and half-width, so a character is adjusted
// through those two values. The corners are above the centre in a smile and below it when cross.
void drawMouth(Canvas& cv, const Features& F, int e) {
    V2 m = F.mouth;
    float w = F.mw;
    switch (e) {
        case kCalm:
            closedMouth(cv, F, bend(m + V2{-w * 0.6f, -0.3f}, m + V2{0, 0.9f}, m + V2{w * 0.6f, -0.3f}), 0.45f, 0.75f);
            break;
        case kSmile: {
            V2 l = m + V2{-w, -1.8f}, r = m + V2{w, -1.8f};
            closedMouth(cv, F, bend(l, m + V2{0, w * 0.28f}, r), 0.45f, 0.85f);
            dimple(cv, F, l, -1), dimple(cv, F, r, 1);
            break;
        }
        case kLaugh: {
            V2 l = m + V2{-w, -2.0f}, r = m + V2{w, -2.0f};
            float bottom = m.y + w * 0.95f;
            // The upper lip runs left to right and the lower one back, forming a closed outline.
            // The two curves have to run in opposite directions, or the polygon would cross
            // itself.
            auto pts = join(bend(l, m + V2{0, -0.9f}, r), bend(r, V2{m.x, bottom}, l));
            openMouth(cv, F, polygon(pts), m.y - 2.0f, bottom, w, V2{m.x, bottom - w * 0.2f}, true);
            break;
        }
        case kSurprised: {
            float rx = w * 0.36f, ry = w * 0.5f;
            V2 c = m + V2{0, ry * 0.5f};
            openMouth(cv, F, ellipse(c, rx, ry), c.y - ry, c.y + ry, rx * 1.3f, c + V2{0, ry * 0.75f}, false);
            break;
        }
        case kWink: {
            V2 l = m + V2{-w * 0.75f, -0.5f}, r = m + V2{w * 0.9f, -2.4f};
            closedMouth(cv, F, bend(l, m + V2{w * 0.05f, 1.3f}, r), 0.45f, 0.85f);
            dimple(cv, F, r, 1);
            break;
        }
        case kCross:
            closedMouth(cv, F, bend(m + V2{-w * 0.62f, 1.3f}, m + V2{0, -0.7f}, m + V2{w * 0.62f, 1.3f}), 0.5f, 0.85f);
            break;
    }
}

void drawBlush(Canvas& cv, const Features& F, int e) {
    // Indexed by the expression, so the entries must stay in the order of Expr. The value is an
    // opacity, and the soft edge of 2.4 pixels makes the patch fade out.
    static const float amount[6] = {0.28f, 0.45f, 0.55f, 0.22f, 0.45f, 0.4f};
    for (int k = 0; k < 2; k++) cv.fill(ellipse(F.cheek[k], F.cheekRx, F.cheekRy), solid(F.blush), amount[e], 2.4f);
}

// A button nose: shaded bump with a line only under it, like a pen sketch.
void drawNose(Canvas& cv, V2 c, float rx, float ry, const Ramp& skin, Col line) {
    // The base tone is moved a quarter of the way towards the shadow so that the nose stands out
    // from skin of the same colours. The slightly soft edge avoids an outline; the line below is
    // drawn afterwards, on top.
    Ramp r{skin.dark, mix(skin.base, skin.dark, 0.25f), skin.light};
    cv.fill(ellipse(c, rx, ry), shade(r, c, rx, ry, 0.5f, 0.7f), 1.f, 0.9f);
    cv.fill(stroke(arc(c, rx, ry, 25, 155, 12), 0.3f, 0.6f), solid(line));
}

// ---------------------------------------------------------------- heads

struct Group {
    // The size is used twice: main creates the canvas from it and check compares the files against
    // it.
    int w, h;
    void (*draw)(Canvas&, int);
};

// A round-faced boy in a red baseball cap.
void drawBoy(Canvas& cv, int e) {
    // Parts are painted from back to front: neck and shirt, ears, face, hair, cap, features.
    // Coordinates are written for the size given in kGroups, so changing the size there does not
    // scale the head.
    const float cx = 32.5f;
    const Col ink = rgb(72, 38, 32);
    const Ramp skin{rgb(222, 140, 110), rgb(252, 202, 168), rgb(255, 234, 214)};
    const Ramp cap{rgb(125, 18, 28), rgb(215, 40, 48), rgb(255, 115, 100)};
    const Ramp hair{rgb(80, 45, 22), rgb(140, 85, 40), rgb(200, 140, 80)};
    const Ramp shirt{rgb(25, 55, 130), rgb(55, 105, 205), rgb(135, 175, 245)};

    Shape neck = box({cx - 7, 80}, {cx + 7, 104}, 3);
    cv.part(neck, vgrad(skin.dark, skin.base, 86, 100), ink);
    Shape hole = ellipse({cx, 96.5f}, 8.5f, 5.f);
    // The shoulders are cut at 118.6, and the rim of 1 adds to 119.6. With a height of 121 that
    // leaves the last pixel row empty, which check demands. The collar is cut out so that the neck
    // painted before stays visible.
    Shape body = (ellipse({cx, 127}, 30, 29) & above(118.6f)) - hole;
    cv.part(body, shade(shirt, {cx - 4, 106}, 34, 22), ink);
    cv.fill(stroke(arc({cx, 96.5f}, 9.6f, 6.1f, 8, 172), 1.0f), solid(shirt.light));
    cv.fill(stroke(arc({cx, 96.5f}, 10.9f, 7.4f, 8, 172), 0.4f), solid(shirt.dark));

    for (int k = 0; k < 2; k++) {
        float s = sideSign(k);
        V2 c{cx + s * 24.6f, 64};
        cv.part(ellipse(c, 4.6f, 6.8f), shade(skin, c + V2{-1, -1}, 5, 7), ink);
        cv.fill(stroke(arc(c + V2{s * -0.2f, 0.3f}, 2.3f, 3.9f, s < 0 ? 100.f : -100.f, s < 0 ? 260.f : 80.f, 12),
                       0.35f, 0.6f),
                solid(skin.dark));
    }
    Shape face = ellipse({cx, 62}, 24.3f, 27.5f);
    Paint skinP = shade(skin, {cx - 3, 57}, 27, 31);
    cv.part(face, skinP, ink);

    // Hair shows only under the cap: sideburns and a fringe.
    Shape hairS =
        face & (ellipse({cx - 21.5f, 47}, 6, 9) | ellipse({cx + 21.5f, 47}, 6, 9) | ellipse({cx - 11, 44}, 8.5f, 5.5f) |
                ellipse({cx + 1, 44.5f}, 7, 5.5f) | ellipse({cx + 12, 44}, 8, 5));
    // The ink around the hair is clipped to the face as well, so that it does not thicken the rim
    // outside.
    cv.fill(grow(hairS, 0.8f) & face, solid(ink));
    cv.fill(hairS, shade(hair, {cx - 6, 38}, 26, 16));

    Shape dome = ellipse({cx, 42}, 27.5f, 28.5f) & above(42.f);
    cv.part(dome, shade(cap, {cx - 6, 32}, 30, 24, 0.35f), ink);
    Col seam = mix(cap.dark, cap.base, 0.4f);
    cv.fill(stroke(bend({cx, 16}, {cx - 0.4f, 29}, {cx, 41.5f}), 0.4f), solid(seam));
    cv.fill(stroke(bend({cx - 1.5f, 15.5f}, {cx - 12, 25}, {cx - 16.5f, 41.5f}), 0.4f), solid(seam));
    cv.fill(stroke(bend({cx + 1.5f, 15.5f}, {cx + 12, 25}, {cx + 16.5f, 41.5f}), 0.4f), solid(seam));
    // Badge on the front of the cap.
    V2 bc{cx, 31.5f};
    cv.part(circle(bc, 5.4f), shade({rgb(200, 200, 215), rgb(250, 250, 250), rgb(255, 255, 255)}, bc, 6, 6), ink, 0.7f);
    cv.fill(stroke(arc(bc, 3.0f, 3.0f, 35, 330, 24), 0.75f), solid(rgb(40, 90, 190)));
    cv.fill(stroke({bc + V2{0.6f, 0.3f}, bc + V2{2.8f, 0.3f}, bc + V2{2.8f, 1.6f}}, 0.7f), solid(rgb(40, 90, 190)));
    V2 top{cx, 14.2f};
    cv.part(circle(top, 2.6f), shade(cap, top + V2{-1, -1}, 3, 3, 0.5f), ink, 0.8f);

    // The peak, seen from the front: a flat crescent across the forehead.
    Shape peak = ellipse({cx, 40.5f}, 29.5f, 10.5f) & below(40.3f);
    // Has to come before the peak itself, which then covers the upper part of the shadow.
    cv.fill(face & ellipse({cx, 49}, 22, 5), solid(skin.dark), 0.55f, 3.f);  // shadow under the peak
    Ramp peakR{rgb(105, 12, 22), rgb(175, 28, 38), rgb(235, 80, 78)};
    cv.part(
        peak,
        [=](V2 p) {
            float t = clamp01((p.y - 40.3f) / 10.5f);
            // Gets darker downwards and towards both sides, which makes the flat crescent look
            // curved.
            return rampAt(peakR, 0.95f - 0.75f * t - 0.25f * std::fabs(p.x - cx) / 29.5f);
        },
        ink);
    cv.fill(stroke(arc({cx, 40.5f}, 26.5f, 7.6f, 10, 170, 28), 0.35f), solid(peakR.light));

    Features F;
    F.eye[0] = {cx - 9.6f, 62.5f}, F.eye[1] = {cx + 9.6f, 62.5f};
    F.erx = 4.8f, F.ery = 6.1f;
    F.iris = {rgb(20, 50, 115), rgb(50, 115, 205), rgb(150, 205, 255)};
    F.irisR = 3.5f;
    F.line = ink;
    F.skin = skinP;
    F.brow = hair.dark;
    F.browR = 1.15f, F.browGap = 2.2f, F.browLift = 0.7f;  // room is short under the peak
    F.mouth = {cx, 79.5f}, F.mw = 8;
    F.cheek[0] = {cx - 15.5f, 73}, F.cheek[1] = {cx + 15.5f, 73};
    // The blush goes under the features. The brows follow the eyes because the lids of some
    // expressions paint skin around the eye, and would otherwise cover them.
    drawBlush(cv, F, e);
    drawEyes(cv, F, e);
    drawBrows(cv, F, e);
    drawNose(cv, {cx, 71}, 3.3f, 2.7f, skin, ink);
    drawMouth(cv, F, e);
}

// A girl with golden pigtails tied with pink bows.
void drawGirl(Canvas& cv, int e) {
    const float cx = 33.5f;
    const Col ink = rgb(92, 48, 36);
    const Ramp skin{rgb(228, 152, 132), rgb(255, 216, 194), rgb(255, 241, 230)};
    const Ramp hair{rgb(178, 108, 28), rgb(242, 186, 62), rgb(255, 234, 150)};
    const Ramp bow{rgb(165, 25, 85), rgb(238, 78, 150), rgb(255, 175, 212)};
    const Ramp dress{rgb(85, 40, 135), rgb(148, 88, 205), rgb(205, 165, 248)};
    const Ramp white{rgb(195, 195, 215), rgb(250, 250, 252), rgb(255, 255, 255)};
    const Col strand = mix(hair.dark, hair.base, 0.35f);

    Shape neck = box({cx - 5.5f, 70}, {cx + 5.5f, 92}, 3);
    cv.part(neck, vgrad(skin.dark, skin.base, 74, 88), ink);
    Shape body = ellipse({cx, 108}, 27, 24) & above(100.6f);
    // The cut-out is made before the rim is drawn, so the neckline gets its outline too.
    cv.part(body - ellipse({cx, 85.5f}, 6, 4), shade(dress, {cx - 4, 93}, 30, 15), ink);
    for (int k = 0; k < 2; k++) {
        float s = sideSign(k);
        V2 c{cx + s * 6.4f, 88.3f};
        cv.part(ellipse(c, 6.8f, 4.0f, s * 18), shade(white, c, 7, 4), ink, 0.8f);
    }

    // Pigtails: locks that swing out from the bows and taper to a curled tip.
    for (int k = 0; k < 2; k++) {
        float s = sideSign(k);
        std::vector<V2> key = {{cx + s * 13.5f, 25}, {cx + s * 20.5f, 19.5f}, {cx + s * 25.3f, 27},
                               {cx + s * 25.8f, 39}, {cx + s * 24.6f, 50},    {cx + s * 26.6f, 57.5f}};
        std::vector<V2> mid = spline(key, false, 6);
        std::vector<float> w(mid.size());
        for (size_t i = 0; i < mid.size(); i++) {
            float t = float(i) / float(mid.size() - 1);
            // Starts at about 4.1, swells to 5.7 at t = 0.35 and is down to 0.7 from t = 0.85 to
            // the tip. The max is needed because the sine of the float value of pi can come out
            // slightly below zero, and its root would be NaN.
            w[i] = 0.7f + 5.0f * std::sqrt(std::max(0.f, std::sin(kPi * std::min(1.f, 0.15f + t))));
        }
        Shape lock = ribbon(mid, w);
        cv.part(lock, shade(hair, {cx + s * 22 - 2, 30}, 8, 18, 0.25f), ink);
        for (float off : {-2.4f, 0.2f, 2.6f}) {
            std::vector<V2> line;
            // Leaves out two points at each end, so the strands stop inside the lock and the
            // neighbours read below exist.
            for (size_t i = 2; i + 2 < mid.size(); i++) {
                float t = float(i) / float(mid.size() - 1);
                V2 tg = mid[i + 1] - mid[i - 1];
                tg = tg * (1.f / length(tg));
                // 5.7 is the largest half-width from the formula above. Dividing by it scales the
                // offset with the lock, so the strands draw together where it narrows and stay
                // within it.
                line.push_back(mid[i] + V2{-tg.y, tg.x} * (off * w[i] / 5.7f * (0.6f + 0.4f * t)));
            }
            cv.fill(stroke(line, 0.3f), solid(strand));
        }
    }
    Shape back = ellipse({cx, 46}, 22, 27) & above(60);
    cv.part(back, shade(hair, {cx - 6, 34}, 28, 28, 0.25f), ink);

    Shape face = ellipse({cx, 53.5f}, 19.6f, 23.5f);
    Paint skinP = shade(skin, {cx - 3, 49}, 22, 27);
    cv.part(face, skinP, ink);

    // Fringe: a spline through alternating tips and roots along the forehead.
    std::vector<V2> fringe = spline({{cx + 21, 55},
                                     {cx + 18.5f, 41},
                                     {cx + 14.5f, 44.5f},
                                     {cx + 11, 37},
                                     {cx + 6.5f, 42.5f},
                                     {cx + 2, 36.5f},
                                     {cx - 3.5f, 42.5f},
                                     {cx - 7.5f, 36.5f},
                                     {cx - 12, 43.5f},
                                     {cx - 15, 38},
                                     {cx - 18.5f, 43},
                                     {cx - 21, 55}},
                                    false, 6);
    // Closes the fringe around the top of the head with a frame much larger than the hair; the
    // intersection with headTop then trims it to the head.
    fringe = join(fringe, {{cx - 30, 55}, {cx - 30, 5}, {cx + 30, 5}, {cx + 30, 55}});
    Shape bangsArea = polygon(fringe);
    // 1.2 is more than the face's rim of 1, so the hair covers the ink line around the forehead.
    Shape headTop = grow(face, 1.2f);
    cv.fill(headTop & grow(bangsArea, 0.8f), solid(ink));
    cv.fill(headTop & bangsArea, shade(hair, {cx - 6, 34}, 28, 28, 0.25f));
    for (float x : {-12.f, -4.f, 5.f, 13.f})
        cv.fill(stroke(bend({cx + x * 0.5f, 22}, {cx + x * 0.85f, 30}, {cx + x, 37.5f}), 0.3f), solid(strand));

    // Bows where the pigtails are tied.
    for (int k = 0; k < 2; k++) {
        float s = sideSign(k);
        V2 p{cx + s * 14.5f, 24.5f};
        Paint bp = shade(bow, p + V2{-1.5f, -2}, 8, 6, 0.4f);
        float tilt = s * 20;
        // The two loops of one bow lie at opposite ends of a tilted line. s turns the tilt around
        // for the other side, so the bows mirror each other.
        for (float d : {-1.f, 1.f}) {
            V2 lc = p + V2{d * 4.2f, 0} * 1.f;
            cv.part(ellipse(lc + V2{0, d * s * 1.4f}, 4.6f, 3.0f, tilt), bp, ink, 0.8f);
            cv.fill(stroke(bend(lc + V2{d * 2.2f, d * s * 1.4f - 0.6f}, lc + V2{d * 0.8f, d * s * 1.4f},
                                lc + V2{-d * 0.6f, d * s * 1.4f + 0.6f}, 6),
                           0.3f),
                    solid(bow.dark));
        }
        cv.part(circle(p, 2.0f), bp, ink, 0.7f);
    }

    Features F;
    F.eye[0] = {cx - 8.0f, 55}, F.eye[1] = {cx + 8.0f, 55};
    F.erx = 4.6f, F.ery = 6.0f;
    F.iris = {rgb(20, 90, 70), rgb(40, 160, 125), rgb(150, 235, 200)};
    F.irisR = 3.6f;
    F.line = ink;
    F.skin = skinP;
    F.brow = mix(hair.dark, ink, 0.3f);
    F.browR = 0.85f, F.browGap = 1.8f;
    F.lashes = true;
    F.mouth = {cx, 69}, F.mw = 6.4f;
    F.cheek[0] = {cx - 12.2f, 63.5f}, F.cheek[1] = {cx + 12.2f, 63.5f};
    F.cheekRx = 4.0f;
    F.blush = rgb(255, 110, 130);
    drawBlush(cv, F, e);
    // Freckles.
    for (int k = 0; k < 2; k++) {
        float s = sideSign(k);
        // d.x is multiplied by s, so the two cheeks get mirrored patterns.
        for (V2 d : {V2{-2.2f, -0.8f}, V2{0.4f, 0.6f}, V2{2.4f, -0.9f}, V2{-0.6f, 2.2f}})
            cv.fill(circle(F.cheek[k] + V2{d.x * s, d.y - 0.5f}, 0.55f), solid(rgb(205, 120, 80)), 0.85f);
    }
    drawEyes(cv, F, e);
    drawBrows(cv, F, e);
    drawNose(cv, {cx, 62.5f}, 2.4f, 1.9f, skin, ink);
    drawMouth(cv, F, e);
}

// A chef with a tall white toque and a curled black moustache.
void drawChef(Canvas& cv, int e) {
    const float cx = 35;
    const Col ink = rgb(70, 42, 38);
    const Ramp skin{rgb(200, 118, 78), rgb(240, 178, 132), rgb(255, 220, 186)};
    const Ramp cloth{rgb(160, 166, 192), rgb(238, 238, 245), rgb(255, 255, 255)};
    const Ramp scarf{rgb(135, 18, 25), rgb(215, 45, 45), rgb(255, 125, 105)};
    const Ramp hair{rgb(48, 32, 30), rgb(82, 56, 44), rgb(135, 100, 80)};

    Shape neck = box({cx - 7, 92}, {cx + 7, 108}, 3);
    cv.part(neck, vgrad(skin.dark, skin.base, 95, 105), ink);
    Shape body = ellipse({cx, 131}, 32.5f, 30) & above(121.6f);
    cv.part(body - ellipse({cx, 101}, 7.5f, 4), shade(cloth, {cx - 5, 108}, 34, 22), ink);
    Col fold = mix(cloth.dark, cloth.base, 0.45f);
    cv.fill(stroke(bend({cx + 3, 106}, {cx + 3.6f, 114}, {cx + 3, 121.4f}), 0.45f), solid(fold));
    for (float y : {112.5f, 118.5f})
        for (float x : {-6.f, 9.f}) cv.part(circle({cx + x, y}, 1.3f), solid(rgb(150, 150, 170)), ink, 0.5f);
    // Neckerchief: knot with two ends.
    Paint sp = shade(scarf, {cx - 2, 100}, 9, 7, 0.3f);
    cv.part(polygon({{cx - 2, 102}, {cx - 7.5f, 110.5f}, {cx - 2.5f, 111.5f}}), sp, ink, 0.8f);
    cv.part(polygon({{cx + 2, 102}, {cx + 7.5f, 110.5f}, {cx + 2.5f, 111.5f}}), sp, ink, 0.8f);
    cv.part(ellipse({cx, 100}, 9.5f, 3.6f), sp, ink, 0.8f);
    cv.part(circle({cx, 102.5f}, 3), sp, ink, 0.8f);

    for (int k = 0; k < 2; k++) {
        float s = sideSign(k);
        V2 c{cx + s * 23.5f, 75};
        cv.part(ellipse(c, 4.5f, 6.5f), shade(skin, c + V2{-1, -1}, 5, 7), ink);
        cv.fill(stroke(arc(c, 2.2f, 3.7f, s < 0 ? 100.f : -100.f, s < 0 ? 260.f : 80.f, 12), 0.35f, 0.6f),
                solid(skin.dark));
    }
    Shape face = ellipse({cx, 74}, 23, 25.5f);
    Paint skinP = shade(skin, {cx - 3, 69}, 26, 29);
    cv.part(face, skinP, ink);
    Shape burns = face & (ellipse({cx - 21, 56}, 5.5f, 10) | ellipse({cx + 21, 56}, 5.5f, 10));
    cv.fill(grow(burns, 0.8f) & face, solid(ink));
    cv.fill(burns, shade(hair, {cx - 6, 52}, 26, 12));

    // Toque: puffed crown over a pleated band.
    Paint hp = shade(cloth, {cx - 6, 18}, 26, 20, 0.3f);
    // The middle ball comes last and overlaps the side ones. Their lower edges are covered later
    // by the band.
    for (auto c : {std::array<float, 3>{cx - 13, 25.5f, 11.5f}, std::array<float, 3>{cx + 13, 25.5f, 11.5f},
                   std::array<float, 3>{cx, 17.5f, 14}})
        cv.part(circle({c[0], c[1]}, c[2]), hp, ink);
    cv.fill(stroke(bend({cx - 7, 12}, {cx - 9.5f, 20}, {cx - 7.5f, 29}), 0.35f, 0.6f), solid(fold));
    cv.fill(stroke(bend({cx + 7, 12}, {cx + 9.5f, 20}, {cx + 7.5f, 29}), 0.35f, 0.6f), solid(fold));
    // Growing a polygon rounds its corners, which takes the hard edges off the band.
    Shape band = grow(polygon({{cx - 18.5f, 51}, {cx + 18.5f, 51}, {cx + 20.5f, 31.5f}, {cx - 20.5f, 31.5f}}), 1.2f);
    cv.part(band, shade(cloth, {cx - 6, 36}, 24, 16), ink);
    for (float x : {-12.f, -4.f, 4.f, 12.f})
        cv.fill(stroke(bend({cx + x * 1.08f, 31.5f}, {cx + x * 1.02f + 0.5f, 41}, {cx + x, 50.5f}), 0.4f), solid(fold));

    Features F;
    F.eye[0] = {cx - 9, 71}, F.eye[1] = {cx + 9, 71};
    F.erx = 4.4f, F.ery = 5.5f;
    F.iris = {rgb(60, 30, 15), rgb(120, 72, 35), rgb(195, 145, 90)};
    F.irisR = 3.1f;
    F.line = ink;
    F.skin = skinP;
    F.brow = hair.base;
    F.browR = 1.35f, F.browGap = 2.4f;
    F.mouth = {cx, 91.5f}, F.mw = 6.8f;
    F.cheek[0] = {cx - 14.5f, 82}, F.cheek[1] = {cx + 14.5f, 82};
    F.blush = rgb(240, 100, 90);
    drawBlush(cv, F, e);
    drawEyes(cv, F, e);
    drawBrows(cv, F, e);
    drawMouth(cv, F, e);
    // Moustache: two curls, lifted when he smiles and droops when cross.
    float lift = (e == kLaugh || e == kSmile) ? -1.3f : (e == kCross ? 0.8f : (e == kSurprised ? -0.8f : 0.f));
    for (int k = 0; k < 2; k++) {
        float s = sideSign(k);
        auto pts = cubic({cx + s * 0.3f, 85}, {cx + s * 5, 89}, {cx + s * 11, 88.f + lift},
                         {cx + s * 13, 83.5f + lift * 1.5f});
        // Continues from the tip with a short hook back inwards. pts is copied into join and
        // replaced afterwards, so reading pts.back() in the same call is well defined.
        pts = join(pts, bend(pts.back(), {cx + s * 11.8f, 81.3f + lift * 1.5f}, {cx + s * 10.6f, 83 + lift * 1.4f}, 8));
        std::vector<float> r(pts.size());
        for (size_t i = 0; i < pts.size(); i++) {
            float t = float(i) / float(pts.size() - 1);
            r[i] = 2.3f * (1 - t) + 0.45f * t;
        }
        Shape m = stroke(pts, r);
        cv.fill(grow(m, 0.6f), solid(ink));
        cv.fill(m, shade(hair, {cx + s * 4, 84}, 8, 4, 0.5f));
    }
    // Comes after the moustache so that the nose overlaps the place where the two halves meet.
    drawNose(cv, {cx, 80.5f}, 4.8f, 4.0f, {rgb(205, 105, 80), rgb(245, 160, 130), rgb(255, 210, 180)}, ink);
}

// An orange tabby cat.
void drawCat(Canvas& cv, int e) {
    const float cx = 38.5f;
    const Col ink = rgb(100, 46, 24);
    const Ramp fur{rgb(190, 88, 30), rgb(246, 152, 62), rgb(255, 208, 135)};
    const Ramp cream{rgb(205, 185, 180), rgb(250, 244, 236), rgb(255, 255, 255)};
    const Ramp pink{rgb(205, 95, 115), rgb(246, 152, 168), rgb(255, 205, 214)};
    const Col stripe = rgb(192, 92, 32);

    Shape body = ellipse({cx, 113}, 28, 35) & above(102.6f);
    cv.part(body, shade(fur, {cx - 5, 92}, 30, 22), ink);
    cv.fill(body & ellipse({cx, 101}, 11.5f, 17), shade(cream, {cx - 2, 92}, 12, 16), 1.f, 0.8f);

    // Ears prick up when surprised and fold outward when cross.
    V2 tipL{cx - 24.5f, 9}, outL{cx - 29.5f, 40}, inL{cx - 8, 29};
    if (e == kSurprised) tipL = {cx - 25, 5};
    if (e == kCross) tipL = {cx - 32.5f, 16}, inL = {cx - 10, 31};
    for (int k = 0; k < 2; k++) {
        auto side = [&](V2 p) { return k == 0 ? p : V2{2 * cx - p.x, p.y}; };
        V2 t = side(tipL), o = side(outL), i = side(inL);
        cv.part(grow(polygon({t, o, i}), 1.2f), shade(fur, side({cx - 22, 18}), 10, 14), ink);
        V2 g = (t + o + i) * (1.f / 3);
        V2 g2 = g + V2{0, 2.f};
        // The inner ear is the same triangle drawn in to 62 percent around a point slightly below
        // its centre, which leaves a wider fur edge at the top.
        cv.fill(polygon({lerp(g2, t, 0.62f), lerp(g2, o, 0.62f), lerp(g2, i, 0.62f)}), shade(pink, g, 6, 9));
        cv.fill(stroke(bend(lerp(g2, o, 0.4f), lerp(g2, t, 0.1f), lerp(g2, t, 0.5f), 8), 0.35f), solid(cream.light));
    }

    // Head with fluffy cheek tufts.
    Shape head = ellipse({cx, 55.5f}, 30.5f, 26.5f);
    for (int k = 0; k < 2; k++) {
        std::vector<V2> t = {{cx - 26, 50},       {cx - 34.8f, 60}, {cx - 29.5f, 62.5f},
                             {cx - 33.8f, 69.5f}, {cx - 26, 70},    {cx - 20, 60}};
        // The tufts become part of the head's outline before it is painted, so the ink runs around
        // the points and not between them and the head.
        head = head | polygon(k == 0 ? t : mirrorX(t, cx));
    }
    Paint furP = shade(fur, {cx - 4, 50}, 34, 30, 0.15f);
    cv.part(head, furP, ink);
    // Stripes on the forehead and cheeks.
    for (float x : {-7.f, 0.f, 7.f})
        cv.fill(head & taper({{cx + x * 1.1f, 29.5f}, {cx + x, 34}, {cx + x * 0.85f, 38.5f}}, 1.6f, 0.3f),
                solid(stripe));
    for (int k = 0; k < 2; k++) {
        float s = sideSign(k);
        for (float y : {57.f, 63.f})
            cv.fill(head & taper({{cx + s * 31, y}, {cx + s * 27, y + 0.3f}, {cx + s * 23, y + 0.8f}}, 1.3f, 0.3f),
                    solid(stripe));
    }
    // Muzzle.
    Shape muzzle = ellipse({cx - 5.6f, 66.5f}, 7.6f, 5.6f) | ellipse({cx + 5.6f, 66.5f}, 7.6f, 5.6f) |
                   ellipse({cx, 71}, 6.5f, 4.8f);
    cv.fill(muzzle, shade(cream, {cx - 2, 64}, 13, 9), 1.f, 1.0f);
    for (int k = 0; k < 2; k++) {
        float s = sideSign(k);
        for (V2 d : {V2{4.f, 65.5f}, V2{6.5f, 67.f}, V2{4.5f, 68.5f}})
            cv.fill(circle({cx + s * d.x, d.y}, 0.45f), solid(mix(fur.dark, cream.dark, 0.4f)));
    }

    Features F;
    F.eye[0] = {cx - 12.5f, 52}, F.eye[1] = {cx + 12.5f, 52};
    F.erx = 6.6f, F.ery = 7.4f;
    F.iris = {rgb(40, 110, 30), rgb(115, 192, 58), rgb(215, 245, 125)};
    F.irisR = 5.6f;
    F.slit = true;
    F.sclera = rgb(255, 252, 225), F.scleraShade = rgb(215, 205, 165);
    F.line = ink;
    F.skin = furP;
    F.brow = rgb(150, 62, 22);
    F.browR = 1.3f, F.browGap = 1.8f, F.browLen = 0.8f;
    F.mouth = {cx, 67}, F.mw = 7;
    F.cheek[0] = {cx - 21, 62}, F.cheek[1] = {cx + 21, 62};
    F.blush = rgb(255, 110, 120);
    drawBlush(cv, F, e);
    drawEyes(cv, F, e);
    drawBrows(cv, F, e);

    // Cat mouths are their own thing: a little "w" under the nose.
    V2 n{cx, 61};
    // Draws the two halves from one point below the nose. spread is how far the ends go sideways,
    // and a larger lift raises them into a smile.
    auto omega = [&](float spread, float lift) {
        for (int k = 0; k < 2; k++) {
            float s = sideSign(k);
            cv.fill(
                stroke(quad(n + V2{0, 2.6f}, n + V2{s * 0.3f, 7.2f}, n + V2{s * spread, 4.6f - lift}, 12), 0.4f, 0.7f),
                solid(ink));
        }
    };
    switch (e) {
        case kCalm: omega(5.5f, 0); break;
        case kSmile: omega(7.f, 1.4f); break;
        case kLaugh: {
            V2 l{cx - 7.5f, 65.5f}, r{cx + 7.5f, 65.5f};
            auto pts = join(bend(l, {cx, 64.6f}, r), bend(r, {cx, 77}, l));
            Shape in = polygon(pts);
            openMouth(cv, F, in, 65, 77, 7, {cx, 75.5f}, false);
            for (int k = 0; k < 2; k++) {
                float s = sideSign(k);
                // Two fangs, cut off by the mouth opening so that they seem to hang from the upper
                // lip.
                cv.fill(in & polygon({{cx + s * 3.2f, 64}, {cx + s * 6.2f, 64}, {cx + s * 4.6f, 69}}),
                        solid(rgb(255, 255, 250)));
            }
            omega(4.f, 0.8f);
            break;
        }
        case kSurprised:
            openMouth(cv, F, ellipse({cx, 69.5f}, 2.6f, 3.4f), 66, 73, 3.4f, {cx, 72.2f}, false);
            cv.fill(stroke({n + V2{0, 2.5f}, n + V2{0, 4.6f}}, 0.4f), solid(ink));
            break;
        case kWink: {
            // The straight cut at 66 is where the tongue meets the lip; omega is drawn afterwards
            // and runs over that edge.
            Shape tongue = ellipse({cx + 1.8f, 69.2f}, 2.6f, 3.2f, -10) & below(66);
            cv.part(tongue, shade(pink, {cx + 1, 68}, 3, 3.5f), ink, 0.6f);
            cv.fill(stroke({{cx + 1.9f, 67}, {cx + 1.7f, 70.5f}}, 0.25f), solid(pink.dark));
            omega(6.5f, 1.0f);
            break;
        }
        case kCross:
            cv.fill(stroke({n + V2{0, 2.5f}, n + V2{0, 5.2f}}, 0.4f), solid(ink));
            cv.fill(stroke(bend({cx - 5.5f, 68.5f}, {cx, 65.2f}, {cx + 5.5f, 68.5f}), 0.45f, 0.75f), solid(ink));
            break;
    }
    // Pink nose.
    Shape nose = grow(polygon({{cx - 2.8f, 59.6f}, {cx + 2.8f, 59.6f}, {cx, 62.4f}}), 0.8f);
    // Painted after the mouth, so it covers the upper end of the lines below it.
    cv.part(nose, shade(pink, {cx - 1, 59.5f}, 4, 3, 0.6f), ink, 0.6f);

    // Whiskers, drawn last so they cross the cheek tufts.
    for (int k = 0; k < 2; k++) {
        float s = sideSign(k);
        for (int i = 0; i < 3; i++) {
            float dy = float(i - 1);
            V2 a{cx + s * 9, 66.5f + dy * 1.8f}, b{cx + s * 35.5f, 63.f + dy * 7.f};
            // The middle point is raised a little above the straight line, so that each whisker
            // arches.
            V2 m = lerp(a, b, 0.5f) + V2{0, -1.6f + dy * 0.3f};
            cv.fill(taper(bend(a, m, b, 14), 0.62f, 0.4f), solid(rgb(255, 246, 225)));
        }
    }
}

// A bald grandfather with round glasses and a bushy white moustache.
void drawGrandpa(Canvas& cv, int e) {
    const float cx = 36.5f;
    const Col ink = rgb(88, 46, 42);
    const Ramp skin{rgb(212, 128, 118), rgb(250, 196, 178), rgb(255, 234, 224)};
    const Ramp white{rgb(150, 152, 170), rgb(228, 228, 236), rgb(255, 255, 255)};
    const Ramp jacket{rgb(52, 78, 48), rgb(96, 132, 80), rgb(155, 185, 125)};
    const Ramp tie{rgb(130, 20, 32), rgb(205, 42, 55), rgb(255, 115, 115)};
    const Col frame = rgb(120, 78, 40);

    Shape neck = box({cx - 8, 70}, {cx + 8, 90}, 3);
    cv.part(neck, vgrad(skin.dark, skin.base, 74, 86), ink);
    Shape body = ellipse({cx, 111}, 34, 30) & above(97.6f);
    cv.part(body - ellipse({cx, 82}, 9, 5), shade(jacket, {cx - 6, 88}, 38, 18), ink);
    // Shirt front and lapels.
    cv.part(polygon({{cx - 8.5f, 83}, {cx + 8.5f, 83}, {cx + 1.5f, 97.6f}, {cx - 1.5f, 97.6f}}),
            shade(white, {cx - 2, 86}, 10, 10), ink, 0.8f);
    for (int k = 0; k < 2; k++) {
        float s = sideSign(k);
        cv.part(polygon({{cx + s * 8.5f, 82}, {cx + s * 2.2f, 97.6f}, {cx + s * 13, 97.6f}, {cx + s * 15, 90}}),
                shade(jacket, {cx - 6, 88}, 38, 18), ink, 0.8f);
    }
    Paint tp = shade(tie, {cx - 1, 85}, 6, 4, 0.4f);
    cv.part(polygon({{cx, 86}, {cx - 6.5f, 82.5f}, {cx - 6.5f, 89.5f}}), tp, ink, 0.7f);
    cv.part(polygon({{cx, 86}, {cx + 6.5f, 82.5f}, {cx + 6.5f, 89.5f}}), tp, ink, 0.7f);
    cv.part(circle({cx, 86}, 1.7f), tp, ink, 0.7f);

    for (int k = 0; k < 2; k++) {
        float s = sideSign(k);
        V2 c{cx + s * 26.8f, 50};
        cv.part(ellipse(c, 5.6f, 8.2f, s * 12), shade(skin, c + V2{-1, -1}, 6, 8), ink);
        cv.fill(stroke(arc(c, 2.8f, 4.8f, s < 0 ? 100.f : -100.f, s < 0 ? 260.f : 80.f, 12), 0.4f, 0.7f),
                solid(skin.dark));
    }
    Shape head = ellipse({cx, 46}, 26, 30.5f);
    Paint skinP = shade(skin, {cx - 4, 40}, 29, 34, 0.2f);
    cv.part(head, skinP, ink);
    // Shine on the bald top.
    cv.fill(ellipse({cx - 9, 25}, 6.5f, 3.2f, -28), solid(rgb(255, 250, 245)), 0.75f, 2.f);
    // Forehead lines: more when surprised, a frown crease when cross.
    Col crease = mix(skin.dark, ink, 0.2f);
    if (e == kSurprised) {
        for (float y : {23.5f, 27.5f, 31.5f})
            cv.fill(stroke(arc({cx, y + 5}, 10, 3.5f, 205, 335), 0.3f, 0.55f), solid(crease));
    } else if (e == kCross) {
        cv.fill(stroke(bend({cx - 1.6f, 33}, {cx - 1.9f, 35.5f}, {cx - 1.4f, 38}), 0.3f, 0.55f), solid(crease));
        cv.fill(stroke(bend({cx + 1.6f, 33}, {cx + 1.9f, 35.5f}, {cx + 1.4f, 38}), 0.3f, 0.55f), solid(crease));
        cv.fill(stroke(arc({cx, 31}, 8, 2.5f, 215, 325), 0.3f, 0.5f), solid(crease));
    } else {
        for (float y : {28.f, 32.f}) cv.fill(stroke(arc({cx, y + 5}, 9, 3.f, 215, 325), 0.3f, 0.5f), solid(crease));
    }
    // Fluffy white hair left over the ears.
    Paint hp = shade(white, {cx - 20, 30}, 30, 20, 0.2f);
    for (int k = 0; k < 2; k++) {
        float s = sideSign(k);
        for (auto c : {std::array<float, 3>{21.5f, 28, 3.6f}, std::array<float, 3>{24.5f, 33, 4.4f},
                       std::array<float, 3>{26.5f, 39, 4.8f}, std::array<float, 3>{25.5f, 44.5f, 4.0f}})
            cv.part(circle({cx + s * c[0], c[1]}, c[2]), hp, ink, 0.8f);
    }

    Features F;
    F.eye[0] = {cx - 9.6f, 48}, F.eye[1] = {cx + 9.6f, 48};
    F.erx = 3.8f, F.ery = 4.4f;
    F.iris = {rgb(40, 70, 100), rgb(80, 130, 170), rgb(170, 210, 235)};
    F.irisR = 2.7f;
    F.line = ink;
    F.skin = skinP;
    F.brow = rgb(238, 238, 244);
    F.browR = 1.6f, F.browGap = 3.4f, F.browOutline = true, F.browLift = 0.9f;
    F.mouth = {cx, 71}, F.mw = 5.6f;
    F.cheek[0] = {cx - 15, 58}, F.cheek[1] = {cx + 15, 58};
    F.cheekRx = 4.5f;
    F.blush = rgb(245, 110, 110);
    drawBlush(cv, F, e);
    drawEyes(cv, F, e);
    // Round glasses.
    for (int k = 0; k < 2; k++) {
        float s = sideSign(k);
        V2 c = F.eye[k];
        Shape lens = circle(c, 7.2f);
        // The wider ink ring is partly covered by the narrower frame colour, leaving 0.55 of ink
        // on either side of it. The glasses follow the eyes and precede the brows, so the brows
        // lie over the rims.
        cv.fill(ring(lens, 1.1f), solid(ink));
        cv.fill(ring(lens, 0.55f), solid(frame));
        cv.fill(stroke({c + V2{-3.5f, -1.2f}, c + V2{-1.2f, -3.6f}}, 0.55f), solid(rgb(255, 255, 255)), 0.55f);
        cv.fill(stroke({{cx + s * 16.8f, 47}, {cx + s * 21.5f, 45.5f}}, 0.55f), solid(frame));
    }
    cv.fill(stroke(bend({cx - 2.6f, 47.5f}, {cx, 45.3f}, {cx + 2.6f, 47.5f}, 8), 0.55f), solid(frame));
    drawBrows(cv, F, e);
    drawMouth(cv, F, e);
    // Moustache: two bushy halves, lifted by a laugh.
    float lift = (e == kLaugh) ? -1.2f : (e == kSmile || e == kWink ? -0.6f : (e == kCross ? 0.6f : 0.f));
    Paint mp = shade(white, {cx - 4, 62}, 16, 6, 0.3f);
    for (int k = 0; k < 2; k++) {
        float s = sideSign(k);
        // The two ellipses are united first, which gives each half one outline.
        Shape half = ellipse({cx + s * 6.2f, 64.2f + lift}, 7.8f, 4.2f, -s * 14) |
                     ellipse({cx + s * 12.2f, 66.8f + lift * 0.5f}, 3.8f, 3.0f, -s * 30);
        cv.part(half, mp, ink, 0.8f);
        for (float d : {2.5f, 5.5f, 8.5f})
            cv.fill(
                stroke({{cx + s * d, 64.5f + lift + d * 0.1f}, {cx + s * (d + 1.2f), 67.2f + lift + d * 0.15f}}, 0.28f),
                solid(white.dark));
    }
    drawNose(cv, {cx, 58}, 5.8f, 5.0f, {rgb(210, 105, 100), rgb(248, 160, 150), rgb(255, 215, 205)}, ink);
}

// A lady with a big cloud of auburn curls, a flower and gold hoops.
void drawLady(Canvas& cv, int e) {
    const float cx = 33;
    const Col ink = rgb(64, 30, 24);
    const Ramp skin{rgb(122, 70, 46), rgb(182, 120, 84), rgb(226, 172, 132)};
    const Ramp hair{rgb(78, 26, 22), rgb(142, 52, 38), rgb(205, 105, 78)};
    const Ramp top{rgb(15, 92, 102), rgb(35, 160, 165), rgb(125, 222, 212)};
    const Ramp gold{rgb(160, 110, 20), rgb(236, 186, 60), rgb(255, 242, 165)};
    const Ramp petal{rgb(175, 28, 78), rgb(245, 82, 132), rgb(255, 175, 205)};

    // Curls behind the head: a ring of shaded balls, each with its own rim,
    // so the outline itself draws the curls.
    auto curl = [&](V2 c, float r) {
        // The highlight centre and radii follow r, so curls of different sizes look alike. Each
        // call covers what was painted before, so the order of the calls decides which curl lies
        // in front.
        cv.part(circle(c, r), shade(hair, c + V2{-r * 0.3f, -r * 0.35f}, r, r, 0.15f), ink, 0.9f);
        cv.fill(stroke(arc(c + V2{r * 0.1f, r * 0.05f}, r * 0.55f, r * 0.5f, 160, 300, 10), 0.25f, 0.45f),
                solid(hair.light), 0.7f);
    };
    Shape backMass = ellipse({cx, 50}, 24, 33);
    cv.part(backMass, shade(hair, {cx - 4, 40}, 26, 34), ink);
    const int n = 20;
    for (int i = 0; i < n; i++) {
        // Starts at the top and goes round in steps of 18 degrees.
        float a = (-90.f + 360.f * float(i) / float(n)) * kPi / 180.f;
        float ca = std::cos(a), sa = std::sin(a);
        if (sa > 0.55f) continue;  // no curls under the chin
        // Multiplying by 7 and taking the remainder of 5 scatters the sizes in a repeating
        // pattern: 6.6, 7.3, 8.0, 6.95, 7.65. It looks irregular, yet the picture is the same on
        // each run.
        float r = 6.6f + 1.4f * float((i * 7) % 5) / 4.f;
        // Subtracting r from the radius keeps the outer edges on one ellipse whatever the size of
        // the curl. At the widest place this is 30.5 from the centre, which leaves room for the
        // ink and the empty border column.
        V2 c{cx + (30.5f - r) * ca, 47.f + (39.5f - r) * sa};
        if (sa > 0.2f) c.y += 6;  // side hair falls to the shoulders
        curl(c, r);
    }
    for (int k = 0; k < 2; k++) {
        float s = sideSign(k);
        for (float y : {62.f, 72.f, 81.f}) {
            V2 c{cx + s * (22.5f - (y - 62) * 0.08f), y};
            curl(c, y > 75 ? 5.8f : 6.6f);
        }
    }

    Shape neck = box({cx - 7, 74}, {cx + 7, 98}, 3.5f);
    cv.part(neck, vgrad(skin.dark, skin.base, 78, 96), ink);
    Shape body = ellipse({cx, 123}, 31, 31) & above(115.6f);
    Shape vneck = polygon({{cx - 7.5f, 91}, {cx + 7.5f, 91}, {cx, 102}});
    // The V is cut from the top before painting, so the neck shows through and the edge gets a
    // rim.
    cv.part(body - vneck, shade(top, {cx - 5, 100}, 32, 18, 0.2f), ink);
    // Pearl necklace.
    for (V2 p : arc({cx, 88.5f}, 7.4f, 7.f, 25, 155, 8))
        cv.part(circle(p, 1.05f),
                shade({rgb(190, 185, 200), rgb(245, 242, 240), rgb(255, 255, 255)}, p, 1.2f, 1.2f, 0.6f), ink, 0.4f);

    Shape face = ellipse({cx, 56}, 18.5f, 23);
    Paint skinP = shade(skin, {cx - 3, 51}, 21, 26);
    cv.part(face, skinP, ink);
    // Gold hoops hang just below the curls.
    for (int k = 0; k < 2; k++) {
        float s = sideSign(k);
        Shape hoop = ring(circle({cx + s * 18.6f, 71.5f}, 3.4f), 0.65f);
        cv.part(hoop, shade(gold, {cx + s * 18.6f - 1, 70}, 4, 4, 0.5f), ink, 0.45f);
    }
    // Curls over the forehead.
    for (auto c : {std::array<float, 3>{-13.5f, 37.5f, 5.2f}, std::array<float, 3>{13.5f, 37.5f, 5.2f},
                   std::array<float, 3>{-8, 34, 5.8f}, std::array<float, 3>{8, 34, 5.8f},
                   std::array<float, 3>{0, 32.5f, 6.2f}}) {
        curl({cx + c[0], c[1]}, c[2]);
    }
    // Flower tucked into the curls.
    V2 fc{cx + 17, 24};
    for (int i = 0; i < 5; i++) {
        float a = (-90.f + 72.f * float(i)) * kPi / 180.f;
        V2 p = fc + V2{std::cos(a), std::sin(a)} * 3.6f;
        cv.part(circle(p, 3.1f), shade(petal, p + V2{-1, -1}, 3.5f, 3.5f, 0.3f), ink, 0.6f);
    }
    cv.part(circle(fc, 1.9f), shade(gold, fc + V2{-0.5f, -0.5f}, 2, 2, 0.6f), ink, 0.5f);

    Features F;
    F.eye[0] = {cx - 7.6f, 55}, F.eye[1] = {cx + 7.6f, 55};
    F.erx = 4.3f, F.ery = 5.4f;
    F.iris = {rgb(45, 22, 12), rgb(100, 58, 30), rgb(180, 128, 75)};
    F.irisR = 3.2f;
    F.line = ink;
    F.skin = skinP;
    F.brow = rgb(70, 30, 22);
    F.browR = 0.9f, F.browGap = 2.0f;
    F.lashes = true;
    F.lipstick = true;
    F.lip = rgb(205, 45, 80);
    F.mouth = {cx, 69.5f}, F.mw = 5.8f;
    F.cheek[0] = {cx - 11, 64}, F.cheek[1] = {cx + 11, 64};
    F.cheekRx = 3.8f;
    F.blush = rgb(235, 95, 105);
    drawBlush(cv, F, e);
    drawEyes(cv, F, e);
    drawBrows(cv, F, e);
    drawNose(cv, {cx, 62.5f}, 2.7f, 2.2f, skin, ink);
    drawMouth(cv, F, e);
}

// The position in this table is the picture number divided by 6, so exchanging two rows renumbers
// the files. Each size belongs to the coordinates used in its drawing function.
const Group kGroups[6] = {
    {65, 121, drawBoy}, {67, 103, drawGirl},    {70, 124, drawChef},
    {77, 105, drawCat}, {73, 100, drawGrandpa}, {66, 118, drawLady},
};

// The icon is the boy from group 0, simplified so it still reads at 32x32:
// bigger eyes, a laughing mouth, flat colours.
Picture drawIcon() {
    // Uses 8 x 8 samples, more than the heads, as a single pixel matters more at this size. It
    // goes through resolve like the heads, so its edges follow the same half-covered rule.
    Canvas cv(32, 32, 8);
    const float cx = 16;
    const Col ink = rgb(72, 38, 32);
    const Ramp skin{rgb(226, 150, 118), rgb(252, 202, 168), rgb(255, 230, 206)};
    const Ramp cap{rgb(140, 20, 30), rgb(215, 40, 48), rgb(250, 104, 96)};
    for (int k = 0; k < 2; k++) {
        V2 c{cx + sideSign(k) * 11.6f, 19.5f};
        cv.part(ellipse(c, 2.2f, 3.0f), solid(skin.base), ink, 0.8f);
    }
    Shape face = ellipse({cx, 19}, 11.2f, 11);
    cv.part(face, shade(skin, {cx - 2, 17}, 12, 12, 0, 0.4f), ink, 0.9f);
    cv.part(ellipse({cx, 12.5f}, 12.6f, 11) & above(12.5f), shade(cap, {cx - 3, 7}, 13, 10, 0, 0.5f), ink, 0.9f);
    cv.part(ellipse({cx, 12.3f}, 13.6f, 2.9f) & below(12.1f), solid(cap.base), ink, 0.9f);
    cv.fill(ellipse({cx, 12.3f}, 13.6f, 2.9f) & below(13.6f), solid(cap.dark));
    cv.part(circle({cx, 7.4f}, 2.3f), solid(rgb(255, 255, 255)), ink, 0.5f);
    cv.fill(circle({cx, 7.4f}, 1.0f), solid(rgb(45, 100, 200)));
    for (int k = 0; k < 2; k++) {
        // Centred on pixel centres so both eyes land on the grid the same way.
        V2 c{cx + sideSign(k) * 4.5f, 19.5f};
        Shape white = ellipse(c, 2.9f, 3.4f);
        cv.part(white, solid(rgb(255, 255, 255)), ink, 0.55f);
        cv.fill(circle(c + V2{0, 0.5f}, 1.95f) & white, solid(rgb(45, 100, 200)));
        cv.fill(circle(c + V2{0, 0.5f}, 1.0f) & white, solid(rgb(40, 30, 50)));
        cv.fill(circle(c + V2{-0.7f, -0.5f}, 0.6f), solid(rgb(255, 255, 255)));
        cv.fill(circle({cx + sideSign(k) * 8.6f, 24.4f}, 1.7f), solid(rgb(245, 150, 140)), 0.9f);
    }
    Shape mouth = polygon(join(bend({cx - 4.6f, 24.4f}, {cx, 24.9f}, {cx + 4.6f, 24.4f}),
                               bend({cx + 4.6f, 24.4f}, {cx, 28.9f}, {cx - 4.6f, 24.4f})));
    cv.part(mouth, solid(rgb(175, 40, 52)), ink, 0.6f);
    return resolve(cv);
}

// Sixteen colours picked by hand for the icon: a median cut would spend them
// on the big skin and cap areas and lose the eyes.
Indexed iconColours(const Picture& pic) {
    // Index 0 has to stay black, since dibBody takes it as transparent. The remaining entries can
    // be changed, but there must be 16, as the icon is written with 4 bits per pixel.
    const Rgb8 pal[16] = {{0, 0, 0},       {72, 38, 32},    {252, 202, 168}, {226, 150, 118},
                          {255, 230, 206}, {215, 40, 48},   {250, 104, 96},  {140, 20, 30},
                          {255, 255, 255}, {45, 100, 200},  {40, 30, 50},    {175, 40, 52},
                          {245, 160, 145}, {205, 208, 225}, {160, 98, 78},   {106, 30, 32}};
    Indexed out;
    out.w = pic.w, out.h = pic.h;
    out.pal.assign(pal, pal + 16);
    out.idx.assign(pic.px.size(), 0);
    for (size_t i = 0; i < pic.px.size(); i++) {
        if (!pic.drawn[i]) continue;
        // The search leaves out entry 0, so a drawn pixel cannot turn transparent in the icon.
        int best = 1, bd = 1 << 30;
        for (int k = 1; k < 16; k++) {
            int d = colourDist(pic.px[i].r, pic.px[i].g, pic.px[i].b, pal[k].r, pal[k].g, pal[k].b);
            if (d < bd) bd = d, best = k;
        }
        out.idx[i] = uint8_t(best);
    }
    return out;
}

std::string pictureName(int n) {
    char buf[32];
    // Two digits with a leading zero: 7 becomes Image1_07.bmp. main and check both take their
    // names from here.
    std::snprintf(buf, sizeof buf, "Image1_%02d.bmp", n);
    return buf;
}

// ---------------------------------------------------------------- check

uint32_t rd16(const std::vector<uint8_t>& b, size_t o) { return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8; }
// Joins two 16-bit halves, low half first, mirroring put32. Neither reader checks the length, so
// callers have to make sure that the bytes exist.
uint32_t rd32(const std::vector<uint8_t>& b, size_t o) { return rd16(b, o) | rd16(b, o + 2) << 16; }

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    // Reads raw bytes; this kind of iterator does not skip white space. An empty file counts as
    // read and gives an empty vector, so callers test the size as well.
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// Decodes an indexed DIB (header at offset o) to RGB; returns false on any
// format problem.  The pixels come back top row first.
bool decodeDib(const std::vector<uint8_t>& b, size_t o, size_t pixOff, int w, int h, int bpp, std::vector<Rgb8>& rgbOut,
               std::vector<uint8_t>& idxOut) {
    // Takes width, height and depth from the caller, who has to compare them with the header
    // first. The palette must lie within b too; the length test below covers the pixels.
    size_t pal = o + 40;
    uint32_t stride = uint32_t(((w * bpp + 31) / 32) * 4);
    if (pixOff + size_t(stride) * size_t(h) > b.size()) return false;
    rgbOut.assign(size_t(w) * size_t(h), Rgb8{});
    idxOut.assign(rgbOut.size(), 0);
    for (int y = 0; y < h; y++) {
        // The last row of the picture is stored first, so row y is found h - 1 - y rows into the
        // data.
        size_t row = pixOff + size_t(h - 1 - y) * stride;
        for (int x = 0; x < w; x++) {
            uint8_t v = bpp == 8 ? b[row + size_t(x)]
                                 : uint8_t(x % 2 == 0 ? b[row + size_t(x / 2)] >> 4 : b[row + size_t(x / 2)] & 15);
            // A palette entry takes four bytes in the order blue, green, red, zero, which is why
            // the reads below run backwards.
            size_t pe = pal + size_t(v) * 4;
            idxOut[size_t(y) * size_t(w) + size_t(x)] = v;
            rgbOut[size_t(y) * size_t(w) + size_t(x)] = {b[pe + 2], b[pe + 1], b[pe]};
        }
    }
    return true;
}

// Reads the written files back and tests them against the same table that main draws from. A
// failed test is printed and counted, and the run goes on; the result is the exit code, 0 when
// nothing failed.
int check(const std::string& dir) {
    int failures = 0, passes = 0;
    auto expect = [&](bool ok, const std::string& what) {
        if (ok)
            passes++;
        else {
            failures++;
            std::printf("FAIL: %s\n", what.c_str());
        }
    };
    std::vector<std::vector<Rgb8>> pics;
    for (int n = 0; n < 36; n++) {
        const Group& g = kGroups[n / 6];
        std::string name = pictureName(n);
        std::vector<uint8_t> b;
        // 54 bytes of headers plus 1024 of palette. Smaller files are refused here because the
        // tests below read at set offsets within that range.
        if (!readFile(dir + "/" + name, b) || b.size() < 54 + 1024) {
            expect(false, name + " missing or short");
            continue;
        }
        bool hdr = b[0] == 'B' && b[1] == 'M' && rd32(b, 2) == b.size() && rd32(b, 14) == 40 &&
                   int32_t(rd32(b, 18)) == g.w && int32_t(rd32(b, 22)) == g.h && rd16(b, 26) == 1 && rd16(b, 28) == 8 &&
                   rd32(b, 30) == 0 && rd32(b, 10) == 54 + 1024;
        expect(hdr, name + " header (size, 8 bpp, BI_RGB, bottom-up)");
        // The pixel tests depend on the size and offsets just verified, so they are left out when
        // the header is wrong.
        if (!hdr) continue;
        expect(b[54] == 0 && b[55] == 0 && b[56] == 0, name + " palette index 0 is black");
        std::vector<Rgb8> px;
        std::vector<uint8_t> idx;
        expect(decodeDib(b, 14, 54 + 1024, g.w, g.h, 8, px, idx), name + " pixel data complete");
        bool border = true, noDark = true, onlyZeroBlack = true;
        int drawn = 0;
        for (int y = 0; y < g.h; y++)
            for (int x = 0; x < g.w; x++) {
                size_t i = size_t(y) * size_t(g.w) + size_t(x);
                Rgb8 c = px[i];
                bool black = c.r == 0 && c.g == 0 && c.b == 0;
                // Tests the index and not the colour, as index 0 is what marks background.
                if ((x == 0 || y == 0 || x == g.w - 1 || y == g.h - 1) && idx[i] != 0) border = false;
                if (idx[i] != 0) {
                    drawn++;
                    if (std::max({c.r, c.g, c.b}) < kMinDrawn) noDark = false;
                }
                // Fails in both directions: for a background index that is not black and for a
                // drawn index that is.
                if (black != (idx[i] == 0)) onlyZeroBlack = false;
            }
        expect(border, name + " one-pixel black margin (corners included)");
        expect(noDark, name + " no near-black drawn pixels");
        expect(onlyZeroBlack, name + " black only as index 0");
        expect(drawn * 2 > g.w * g.h, name + " head fills most of the picture");
        pics.push_back(px);
    }
    // Pictures that were skipped above are missing from the list, so an incomplete set fails here
    // too. The numbers printed below are positions in that list and match the file numbers only
    // when none was skipped.
    bool distinct = pics.size() == 36;
    for (size_t i = 0; i < pics.size(); i++)
        for (size_t j = i + 1; j < pics.size(); j++)
            if (pics[i].size() == pics[j].size() && pics[i] == pics[j]) {
                distinct = false;
                std::printf("pictures %zu and %zu are identical\n", i, j);
            }
    expect(distinct, "all 36 pictures differ");

    std::vector<uint8_t> ico;
    // 22 bytes of directory, 40 of header and 64 of palette have to be present before the fields
    // are read.
    if (readFile(dir + "/gribolin.ico", ico) && ico.size() > 22 + 40 + 64) {
        bool dirOk = rd16(ico, 0) == 0 && rd16(ico, 2) == 1 && rd16(ico, 4) == 1 && ico[6] == 32 && ico[7] == 32 &&
                     ico[8] == 16 && rd16(ico, 12) == 4 && rd32(ico, 18) == 22 && 22 + rd32(ico, 14) == ico.size();
        expect(dirOk, "gribolin.ico directory entry");
        // The height is 64 for a picture of 32, as it counts the colour rows and the mask rows
        // together.
        bool dib = rd32(ico, 22) == 40 && rd32(ico, 26) == 32 && rd32(ico, 30) == 64 && rd16(ico, 36) == 4 &&
                   rd32(ico, 38) == 0;
        expect(dib, "gribolin.ico bitmap header (32x64, 4 bpp)");
        expect(ico.size() == 22 + 40 + 64 + 512 + 128, "gribolin.ico size");
        std::vector<Rgb8> px;
        std::vector<uint8_t> idx;
        bool ok = dib && decodeDib(ico, 22, 22 + 40 + 64, 32, 32, 4, px, idx);
        bool mask = ok;
        int drawn = 0;
        for (int y = 0; ok && y < 32; y++)
            for (int x = 0; x < 32; x++) {
                // The mask follows 32 colour rows of 16 bytes, 512 in all. Its own rows take 4
                // bytes each and are also stored from the bottom up.
                size_t row = 22 + 40 + 64 + 512 + size_t(31 - y) * 4;
                bool clear = (ico[row + size_t(x / 8)] >> (7 - x % 8)) & 1;
                // A set mask bit has to fall exactly on the background index. The count of more
                // than 300 out of 1024 pixels catches an icon that is consistent but nearly empty.
                if (clear != (idx[size_t(y) * 32 + size_t(x)] == 0)) mask = false;
                if (!clear) drawn++;
            }
        expect(mask && drawn > 300, "gribolin.ico AND mask matches the picture");
    } else {
        expect(false, "gribolin.ico missing");
    }
    std::vector<uint8_t> ib;
    if (readFile(dir + "/gribolin_icon.bmp", ib) && ib.size() > 54) {
        expect(ib[0] == 'B' && ib[1] == 'M' && rd32(ib, 18) == 32 && rd32(ib, 22) == 32 && rd16(ib, 28) == 4 &&
                   rd32(ib, 30) == 0 && rd32(ib, 10) == 54 + 64 && ib.size() == 54 + 64 + 512,
               "gribolin_icon.bmp header (32x32, 4 bpp)");
    } else {
        expect(false, "gribolin_icon.bmp missing");
    }
    std::printf("%d passed, %d failed\n", passes, failures);
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--check") == 0) return check(argc > 2 ? argv[2] : ".");
    // The folder must exist, as the files are simply opened inside it. Without an argument the
    // current one is used.
    std::string dir = argc > 1 ? argv[1] : ".";
    int written = 0;
    for (int n = 0; n < 36; n++) {
        const Group& g = kGroups[n / 6];
        Canvas cv(g.w, g.h, kSuper);
        // The picture number splits into character and expression: 20 gives group 3, the cat, and
        // expression 2, the laugh. The order of Expr therefore decides which file shows which
        // face.
        g.draw(cv, n % 6);
        // Each head is drawn on a fresh canvas and gets a palette of its own, so the files do not
        // depend on each other.
        Indexed im = quantize(resolve(cv), 256);
        if (!writeFile(dir + "/" + pictureName(n), bmpFile(im, 8))) {
            std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), pictureName(n).c_str());
            // Stops at the first failure and leaves the files written so far in place.
            return 1;
        }
        written++;
    }
    Indexed icon = iconColours(drawIcon());
    // Both files are made from the same indexed picture, so they show the same icon. The second is
    // not attempted if the first fails.
    if (!writeFile(dir + "/gribolin.ico", icoFile(icon)) || !writeFile(dir + "/gribolin_icon.bmp", bmpFile(icon, 4))) {
        std::fprintf(stderr, "cannot write the icon into %s\n", dir.c_str());
        return 1;
    }
    std::printf("wrote %d pictures and the icon into %s\n", written, dir.c_str());
    return 0;
}
