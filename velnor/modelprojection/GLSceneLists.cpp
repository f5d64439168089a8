// What the seven display lists of a part hold.

#include <GL/glew.h>

#include <algorithm>

#include <velnor/modelprojection/GLScene.h>

namespace velnor::modelprojection {

using core::cvdata::ShapeAppearance;
using math::Vector4;
using Edge = ShapeAppearance::Edge;
using Face = ShapeAppearance::Face;
using Point = ShapeAppearance::Point;

namespace {

// Passes all four homogeneous coordinates, so the position's last component takes part in the
// transform.
void vertex(const Point& point) {
    glVertex4dv(point.mPosition.data());
}

/// One primitive of all points or edges of a part, each in its colour if every item has one.
template <typename Item, typename Emit>
GLuint compileItems(GLenum primitive, const std::vector<Item*>& items, int link,
                    const std::vector<double*>& colours, Emit emit) {
    // The whole part goes into a single glBegin/glEnd pair. A part without items still gets a
    // list, an empty one, so that every mode has a valid name to call.
    const auto draw = [&] {
        glBegin(primitive);
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i]->mPart != link) {
                continue;
            }
            // The index counts the items of all parts, so colours are looked up by position in the
            // full list, not within the part. The colour has to precede the vertex, which takes
            // the current one; a value of 51 becomes 0.2.
            if (colours.size() == items.size()) {
                glColor3d(colours[i][0] / 255.0, colours[i][1] / 255.0, colours[i][2] / 255.0);
            }
            emit(*items[i]);
        }
        glEnd();
    };
    // release() hands the name over to the caller, who then has to delete the list.
    return core::gl::compileList(draw).release();
}

/// Calls `emit(face, index)` for the faces of a part; the index counts the faces of all parts.
template <typename Emit>
GLuint compileFaces(const ShapeAppearance& shape, int link, Emit emit) {
    const auto draw = [&] {
        for (std::size_t index = 0; index < shape.mFaces.size(); ++index) {
            if (shape.mFaces[index]->mPart == link) {
                emit(*shape.mFaces[index], index);
            }
        }
    };
    return core::gl::compileList(draw).release();
}

// OpenGL has no double version of this call, so the four components are narrowed to float first.
void materialColour(GLenum name, const Vector4& colour) {
    GLfloat values[4];
    std::copy_n(colour.data(), 4, values);
    glMaterialfv(GL_FRONT, name, values);
}

// glMaterialfv is one of the few calls allowed between glBegin and glEnd, so the callers may use
// this inside a polygon.
void materialOf(const Face& face) {
    if (face.mMaterial) {
        materialColour(GL_AMBIENT, face.mMaterial->mAmbient);
        materialColour(GL_DIFFUSE, face.mMaterial->mDiffuse);
    }
}

// Each edge contributes only its start, because its end is the start of the next one. This relies
// on mFaceEdges running round the face in order. One normal serves all corners, so the face is lit
// flat.
void normalAndCorners(const Face& face) {
    glNormal3dv(face.mNormal.data());
    for (const Edge* edge : face.mFaceEdges) {
        vertex(*edge->mStart);
    }
}

/// The entry `offset` places after `position` on the way round a face.
const Edge& around(const Face& face, int position, int offset) {
    const int count = static_cast<int>(face.mFaceEdges.size());
    // Adding count keeps the remainder from going negative: in a triangle, position 0 with offset
    // -1 gives 2, and position 2 with offset 1 gives 0.
    return *face.mFaceEdges[(position + offset + count) % count];
}

/// Emits the two vertices of a feature edge; shaders/featureEdge.glsl reads them.
void featureEdge(const ShapeAppearance& shape, std::size_t index) {
    const auto& faces = shape.mEdgeFaces[index];
    const auto [firstIndex, position] = faces.front();
    const Face& first = *shape.mFaces[firstIndex];
    // Taken from the first face's own ring, so that its start and end agree with the neighbouring
    // edges that around() finds in that face.
    const Edge& edge = around(first, position, 0);

    // These values stand for a boundary edge: the far corner coincides with the edge's start and
    // the second normal is zero.
    Vector4 beyond = edge.mStart->mPosition;
    Vector4 secondNormal(0, 0, 0, 0);
    // Looks for the first entry of a different face. With the entries (4, 0), (4, 2) and (7, 1) it
    // skips the repeated face 4 and takes face 7; further faces on the same edge are ignored.
    const auto neighbour = std::find_if(
        faces.begin(), faces.end(), [&](const auto& entry) { return entry.first != faces.front().first; });
    if (neighbour != faces.end()) {
        const Face& second = *shape.mFaces[neighbour->first];
        beyond = around(second, neighbour->second, 1).mEnd->mPosition;
        secondNormal = second.mNormal;
    }

    // Both vertices carry the same position and attributes and differ only in `end`, which tells
    // the shader which of the two it has. The other end of the edge travels in texture unit 1. The
    // attributes must be set before vertex(), which emits with the current values.
    for (int end = 0; end < 2; ++end) {
        glMultiTexCoord4dv(GL_TEXTURE1, edge.mEnd->mPosition.data());
        glMultiTexCoord4dv(GL_TEXTURE2, around(first, position, -1).mStart->mPosition.data());
        glMultiTexCoord4dv(GL_TEXTURE3, beyond.data());
        glMultiTexCoord4dv(GL_TEXTURE4, first.mNormal.data());
        glMultiTexCoord4dv(GL_TEXTURE5, secondNormal.data());
        // Numbering from 1 keeps 0 free: the edge at index 0 is sent as 1.
        glMultiTexCoord2i(GL_TEXTURE7, end, static_cast<GLint>(index) + 1);
        vertex(*edge.mStart);
    }
}

}  // namespace

void GLScene::preparePointList(const std::vector<Point*>& points, int link, unsigned int& list,
                               const std::vector<double*>& colours) {
    list = compileItems(GL_POINTS, points, link, colours, vertex);
}

void GLScene::prepareEdgeList(const std::vector<Edge*>& edges, int link, unsigned int& list,
                              const std::vector<double*>& colours) {
    list = compileItems(GL_LINES, edges, link, colours, [](const Edge& edge) {
        vertex(*edge.mStart);
        vertex(*edge.mEnd);
    });
}

void GLScene::prepareFaceList(const ShapeAppearance& shape, int link, unsigned int& list, bool withMaterial) {
    list = compileFaces(shape, link, [&](const Face& face, std::size_t) {
        glBegin(GL_POLYGON);
        if (withMaterial) {
            materialOf(face);
        }
        normalAndCorners(face);
        glEnd();
    });
}

void GLScene::prepareFaceCodedNormalsList(const ShapeAppearance& shape, int link, unsigned int& list) {
    list = compileFaces(shape, link, [](const Face& face, std::size_t index) {
        glBegin(GL_POLYGON);
        // The index runs over the faces of all parts, so a code means the same face whichever
        // part's list drew it. Face 300 becomes red 44 and green 1, and two bytes tell 65536 faces
        // apart.
        glColor4ub(index & 255, (index >> 8) & 255, 0, 0);
        normalAndCorners(face);
        glEnd();
    });
}

void GLScene::prepareTextureList(const ShapeAppearance& shape, int link, unsigned int& list,
                                 std::vector<unsigned int>&) {
    // Starts as null because the texture bound when the list is called is unknown here, so the
    // first face with a material always binds its own.
    const ShapeAppearance::Material* bound = nullptr;
    list = compileFaces(shape, link, [&](const Face& face, std::size_t) {
        // Only when the material changes: a bind between two faces splits the driver's batch.
        if (face.mMaterial && face.mMaterial != bound) {
            bound = face.mMaterial;
            // Must stay outside glBegin and glEnd, where binding is an error. The list records the
            // name as it is now, so the textures have to be uploaded before the lists are
            // compiled.
            glBindTexture(GL_TEXTURE_2D, bound->mTexName);
        }
        glBegin(GL_POLYGON);
        glNormal3dv(face.mNormal.data());
        materialOf(face);
        for (const Edge* edge : face.mFaceEdges) {
            glTexCoord2d(edge->mStart->mU, edge->mStart->mV);
            vertex(*edge->mStart);
        }
        glEnd();
    });
}

void GLScene::prepareEdgeFeatureList(const ShapeAppearance& shape, int link, unsigned int& list) {
    const auto draw = [&] {
        glBegin(GL_LINES);
        for (std::size_t index = 0; index < shape.mEdges.size(); ++index) {
            // An edge belongs to the part of its first face. front() is evaluated before the
            // feature flag, so every edge, even one that is left out, needs at least one entry in
            // mEdgeFaces.
            if (shape.mFaces[shape.mEdgeFaces[index].front().first]->mPart == link &&
                !shape.mEdges[index]->mNonFeature) {
                featureEdge(shape, index);
            }
        }
        glEnd();
    };
    list = core::gl::compileList(draw).release();
}

}  // namespace velnor::modelprojection
