#include "entities/Collision.h"

#include <cmath>

namespace towerloom {

namespace {

// Nearest point of the segment a -> b to h.
Vector3d nearestOnSegment(const Vector3d& a, const Vector3d& b, const Vector3d& h) {
    const Vector3d edge = subtract(b, a);
    const float edgeLength = length(edge);
    const Vector3d u = normalise(edge);
    const float along = dot(subtract(h, a), u);
    if (along < 0.0f) return a;
    if (along > edgeLength) return b;
    return add(a, scale(u, along));
}

// Nearest point of the quad's outline to h; the earlier edge wins a tie.
Vector3d nearestOnOutline(const CollisionShape& shape, const Vector3d& h) {
    const auto& c = shape.corners;
    Vector3d best;
    float bestDistance = 0.0f;
    for (int e = 0; e < 4; ++e) {
        const Vector3d p = nearestOnSegment(c[e], c[(e + 1) % 4], h);
        const float d = length(subtract(p, h));
        if (e == 0 || d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

struct Contact {
    float distance =
        0.0f;            // along the motion: |t| for a face; s for an edge point (negative when already overlapping it)
    Vector3d toContact;  // motion from the start to the touching position
    Vector3d normal;     // plane normal, or from the touched outline point to the sphere centre
};

// Where the sphere starting at s and moving along unit vn (path length pathLength) first touches
// the shape's front; false when it does not within the path.
bool touch(const CollisionShape& shape, const Vector3d& s, const Vector3d& d, const Vector3d& vn, float pathLength,
           Contact& out) {
    const float reach = shape.boundsRadius + kCharacterRadius;
    if (!(length(subtract(shape.boundsCentre, s)) < reach) && !(length(subtract(shape.boundsCentre, d)) < reach))
        return false;

    const Vector3d& n = shape.normal;
    const float dn = dot(n, vn);
    // Parallel motion never collides, and only the front face blocks.
    if (std::fabs(dn) < kCollisionEpsilon || dn > 0.0f) return false;

    const Vector3d p0 = subtract(s, scale(n, kCharacterRadius));  // sphere point nearest the plane
    const float t = -(dot(n, p0) + shape.planeD) / dn;
    if (!(std::fabs(t) < pathLength)) return false;

    const Vector3d h = add(p0, scale(vn, t));
    const auto& c = shape.corners;
    const Vector3d w = subtract(h, c[0]);
    const Vector3d e1 = subtract(c[1], c[0]);
    const Vector3d e3 = subtract(c[3], c[0]);
    const float u = dot(w, e1);
    const float v = dot(w, e3);
    if (u >= 0.0f && u <= dot(e1, e1) && v >= 0.0f && v <= dot(e3, e3)) {
        out.toContact = scale(vn, t);
        out.distance = length(out.toContact);
        out.normal = n;
        return true;
    }

    // The plane is met outside the quad: the sphere may still catch an edge or a corner.
    const Vector3d nearest = nearestOnOutline(shape, h);
    const Vector3d toNearest = subtract(nearest, s);
    const float b = dot(toNearest, negate(vn));
    const float cc = dot(toNearest, toNearest) - kCharacterRadiusSq;
    const float disc = b * b - cc;
    if (disc < 0.0f) return false;
    const float along = -b - std::sqrt(disc);
    if (!(along - pathLength < kCollisionEpsilon)) return false;
    out.distance = along;
    out.toContact = scale(vn, along);
    out.normal = normalise(subtract(add(s, out.toContact), nearest));
    return true;
}

}  // namespace

void sweep(const ShapeList& list, Vector3d& position, const Vector3d& motion) {
    // Every pass sweeps from the same start s; a contact only replaces the destination, so the
    // next pass checks the whole slid path again and a second wall can cut the slide short.
    const Vector3d s = position;
    Vector3d destination = add(s, motion);
    Vector3d previous = destination;
    for (int pass = 0; pass < kMaxSweepPasses; ++pass) {
        if (pass > 0 && length(subtract(previous, destination)) <= kCollisionEpsilon) break;
        const Vector3d v = subtract(destination, s);
        const Vector3d vn = normalise(v);
        const float pathLength = length(v);

        bool found = false;
        Contact nearest;
        for (int k = 0; k < list.count; ++k) {
            Contact contact;
            if (!touch(*list.items[k], s, destination, vn, pathLength, contact)) continue;
            if (!found || contact.distance < nearest.distance) {
                nearest = contact;
                found = true;
            }
        }

        previous = destination;
        if (!found) continue;
        const Vector3d rest = subtract(v, nearest.toContact);
        const Vector3d slide = subtract(rest, scale(nearest.normal, dot(rest, nearest.normal)));
        destination = add(add(s, slide), nearest.toContact);
    }
    position = destination;
}

void collideMove(const ShapeQuery& world, Vector3d& position, const Vector3d& motion) {
    ShapeList list;
    world.shapesAround(position, list);
    sweep(list, position, motion);
}

}  // namespace towerloom
