// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>

namespace mk {

// Plain float geometry for layout and drawing: points, sizes, upright rectangles and affine
// transforms. A rectangle is stored as its lowest corner and its extent, and its edges are
// computed on demand. A transform carries a rectangle over by its corners and gives back the
// upright box around them. Equality compares floats exactly, so two results that differ only by
// rounding are unequal.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
};
using Point = Vec2;

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr bool operator==(const Size&) const = default;
};

// Sizes are expected to be non-negative: with x 0 and width -10, maxX() is -10 and containsPoint()
// holds for no point.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr float minX() const { return origin.x; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width / 2; }
    constexpr float midY() const { return origin.y + size.height / 2; }
    // Edges included, as a touch exactly on a button's border still hits it.
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    Rect unionWith(const Rect& r) const;
    constexpr bool operator==(const Rect&) const = default;
};

// 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    // The defaults are the identity. (a, b) is where the x direction goes, (c, d) where the y
    // direction goes, and (tx, ty) where the origin lands.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    constexpr bool operator==(const AffineTransform&) const = default;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Clockwise for positive degrees, as on screen with y up.
    static AffineTransform rotation(float degrees);

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this applied after other: (this * other)(p) = this(other(p)).
    constexpr AffineTransform operator*(const AffineTransform& o) const {
        // The order matters: scale(2, 2) * translation(3, 0) moves the origin to (6, 0), the
        // reverse order moves it to (3, 0).
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    AffineTransform inverted() const;
    Rect applyToRect(const Rect& r) const;
};

// An empty rectangle still counts by its origin: joining (10, 10, 5, 5) with a default Rect gives
// (0, 0, 15, 15).
inline Rect Rect::unionWith(const Rect& r) const {
    float x0 = std::fmin(minX(), r.minX()), y0 = std::fmin(minY(), r.minY());
    float x1 = std::fmax(maxX(), r.maxX()), y1 = std::fmax(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

inline AffineTransform AffineTransform::rotation(float degrees) {
    // Negated because the matrix below turns counterclockwise for a positive angle: 90 degrees
    // sends (1, 0) to about (0, -1).
    float r = -degrees * 3.14159265358979323846f / 180.0f;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
}

inline AffineTransform AffineTransform::inverted() const {
    float det = a * d - b * c;
    // A transform that flattens the plane, such as a zero scale, has no inverse; returning early
    // avoids dividing by zero.
    if (det == 0)
        return identity();
    float id = 1.0f / det;
    // The translation is the old one taken back through the inverted linear part: scale 2 with tx
    // 6 becomes scale 0.5 with tx -3.
    return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
}

inline Rect AffineTransform::applyToRect(const Rect& r) const {
    // Rotation can bring any corner to an extreme, so all four are needed: a 10 by 20 rectangle
    // turned by 90 degrees gives a 20 by 10 box.
    Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                 apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
    // Seeded from a corner, since starting at zero would stretch the box to the origin.
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::fmin(x0, q.x);
        x1 = std::fmax(x1, q.x);
        y0 = std::fmin(y0, q.y);
        y1 = std::fmax(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace mk
