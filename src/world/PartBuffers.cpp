#include "world/PartBuffers.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include "world/GlSink.h"

namespace towerloom {

namespace {

void bindVertices(unsigned buffer, unsigned indexBuffer) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glInterleavedArrays(GL_T2F_N3F_V3F, 0, nullptr);
}

// The solids draw from arrays of their own (GLUT's) or one vertex at a time; neither may see
// this part's buffer or its texture coordinate array.
void releaseVertices() {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

bool filling() {
    GLint modes[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    return modes[0] == GL_FILL && modes[1] == GL_FILL;
}

}  // namespace

void PartBuffers::upload(unsigned name, const PartRecording& recording) {
    Part& part = parts_[name];
    part.ops = recording.ops;
    part.boxes = partBoxes(recording);
    if (recording.vertices.empty()) return;
    if (part.buffer == 0) glGenBuffers(1, &part.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, part.buffer);
    // The storage is kept from storey to storey and only grows (with room to spare): new storage
    // costs GL an allocation and fresh pages on every rebuild.
    const std::size_t bytes = recording.vertices.size() * sizeof(PartVertex);
    if (bytes > part.capacity) {
        part.capacity = bytes + bytes / 4;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(part.capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), recording.vertices.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Filled quads are drawn as the two triangles (0, 1, 3) and (1, 2, 3) each, the split GL
    // applies to quads replayed from a display list (the GL tests' reference picture);
    // glDrawArrays(GL_QUADS) would split them along the other diagonal and move a few pixels
    // where faces meet or overlap. Every run's quads index the shared pattern from its first
    // vertex on (the base vertex).
    std::size_t longest = 0;
    for (const PartOp& op : part.ops)
        if (op.kind == PartOp::kQuads) longest = std::max(longest, static_cast<std::size_t>(op.count));
    quadIndices_.reserveQuads(longest / 4);
}

void PartBuffers::QuadIndices::reserveQuads(std::size_t quads) {
    if (quads <= this->quads) return;
    std::vector<GLuint> indices;
    indices.reserve(quads * 6);
    for (std::size_t q = 0; q < quads; ++q)
        for (int corner : {0, 1, 3, 1, 2, 3}) indices.push_back(static_cast<GLuint>(4 * q + corner));
    if (buffer == 0) glGenBuffers(1, &buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    this->quads = quads;
}

void PartBuffers::draw(unsigned name) const {
    const auto found = parts_.find(name);
    if (found == parts_.end()) return;
    const Part& part = found->second;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    // Outlines keep GL_QUADS: their edges are the quads' four sides, never a diagonal.
    const bool fill = filling();
    bool bound = false;
    float modelView[16];
    float projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    PartCuller culler(modelView, projection);
    for (std::size_t k = 0; k < part.ops.size(); ++k) {
        const PartOp& op = part.ops[k];
        culler.apply(op);
        if (culler.culled(part.boxes[k])) continue;
        switch (op.kind) {
            case PartOp::kLoadIdentity: glLoadIdentity(); break;
            case PartOp::kTranslate: glTranslatef(op.a[0], op.a[1], op.a[2]); break;
            case PartOp::kRotate: glRotatef(op.a[0], op.a[1], op.a[2], op.a[3]); break;
            case PartOp::kScale: glScalef(op.a[0], op.a[1], op.a[2]); break;
            case PartOp::kPush: glPushMatrix(); break;
            case PartOp::kPop: glPopMatrix(); break;
            case PartOp::kQuads:
            case PartOp::kTriangles:
                if (!bound) bindVertices(part.buffer, quadIndices_.buffer);
                bound = true;
                if (op.kind == PartOp::kTriangles)
                    glDrawArrays(GL_TRIANGLES, op.first, op.count);
                else if (fill)
                    glDrawElementsBaseVertex(GL_TRIANGLES, op.count / 4 * 6, GL_UNSIGNED_INT, nullptr, op.first);
                else
                    glDrawArrays(GL_QUADS, op.first, op.count);
                break;
            case PartOp::kSolidCube:
            case PartOp::kSolidCylinder:
            case PartOp::kSolidCone:
                if (bound) releaseVertices();
                bound = false;
                drawSolid(op);
                break;
        }
    }
    if (bound) releaseVertices();
    glPopClientAttrib();
}

void PartBuffers::drawSolid(const PartOp& op) {
    // The solids' own hooks would mirror nothing here: they make no matrix calls.
    GlSink solids;
    if (op.kind == PartOp::kSolidCube)
        solids.solidCube(op.a[0]);
    else if (op.kind == PartOp::kSolidCylinder)
        solids.solidCylinder(op.a[0], op.a[1], op.first, op.count);
    else
        solids.solidCone(op.a[0], op.a[1], op.first, op.count);
}

GeometrySink& BufferedDisplay::beginPart(unsigned part) {
    part_ = part;
    PartRecording& recording = buffers_.scratch();
    recording.clear();
    return recorder_.emplace(recording);
}

void BufferedDisplay::endPart() {
    buffers_.upload(part_, buffers_.scratch());
    recorder_.reset();
}

void BufferedDisplay::bindTexture(unsigned texture) { glBindTexture(GL_TEXTURE_2D, texture); }

void BufferedDisplay::drawPart(unsigned part) { buffers_.draw(part); }

// Only the cars are drawn at once: a rider inside one sees its walls from their back.
GeometrySink& BufferedDisplay::immediate() { return immediate_.emplace(GlSink::Sides::TwoSided); }

}  // namespace towerloom
